#include "charts/ui/chart_layer.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPaintEngine>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Series items of the chart library stand at this height over the plot area.
constexpr double kSeriesZ = 5;

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Places already taken, in cells of a few pixels: where a mark may still go.
class Taken {
 public:
  Taken(const QRectF& area, double cell) : area_(area), cell_(cell) {
    cols_ = std::max(1, static_cast<int>(std::ceil(area.width() / cell)) + 1);
    rows_ = std::max(1, static_cast<int>(std::ceil(area.height() / cell)) + 1);
    cells_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
  }
  bool free(const QRectF& r) const {
    int c0, c1, r0, r1;
    span(r, c0, c1, r0, r1);
    for (int y = r0; y <= r1; ++y)
      for (int x = c0; x <= c1; ++x)
        if (cells_[static_cast<size_t>(y) * cols_ + x]) return false;
    return true;
  }
  void take(const QRectF& r) {
    int c0, c1, r0, r1;
    span(r, c0, c1, r0, r1);
    for (int y = r0; y <= r1; ++y)
      for (int x = c0; x <= c1; ++x) cells_[static_cast<size_t>(y) * cols_ + x] = 1;
  }

 private:
  void span(const QRectF& r, int& c0, int& c1, int& r0, int& r1) const {
    c0 = std::clamp(static_cast<int>(std::floor((r.left() - area_.left()) / cell_)), 0, cols_ - 1);
    c1 = std::clamp(static_cast<int>(std::floor((r.right() - area_.left()) / cell_)), 0, cols_ - 1);
    r0 = std::clamp(static_cast<int>(std::floor((r.top() - area_.top()) / cell_)), 0, rows_ - 1);
    r1 = std::clamp(static_cast<int>(std::floor((r.bottom() - area_.top()) / cell_)), 0, rows_ - 1);
  }
  QRectF area_;
  double cell_;
  int cols_ = 1, rows_ = 1;
  std::vector<char> cells_;
};

// Marks each pixel once: a symbol drawn again where one already stands
// changes nothing.
class Seen {
 public:
  explicit Seen(const QRectF& area)
      : x0_(static_cast<int>(std::floor(area.left())) - 64),
        y0_(static_cast<int>(std::floor(area.top())) - 64),
        w_(static_cast<int>(std::ceil(area.width())) + 129),
        h_(static_cast<int>(std::ceil(area.height())) + 129),
        bits_(static_cast<size_t>(w_) * static_cast<size_t>(h_), false) {}
  // True the first time a point falls in its pixel; points far outside are
  // never drawn.
  bool first(const QPointF& p) {
    const int x = static_cast<int>(std::floor(p.x())) - x0_;
    const int y = static_cast<int>(std::floor(p.y())) - y0_;
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
    auto bit = bits_[static_cast<size_t>(y) * w_ + x];
    if (bit) return false;
    bit = true;
    return true;
  }

 private:
  int x0_, y0_, w_, h_;
  std::vector<bool> bits_;
};

// The pixel columns each bar of a series is drawn in: bar i spans from
// `xFrom + i * step` to `xTo + i * step` (pixels), and f(i, value, c0, c1)
// gets its columns c0..c1 counted from `left`, cut to 0..cols-1; bars of 0
// (or no number) and bars outside are skipped.
template <class F>
void eachBarsColumns(const std::vector<double>& values, double xFrom, double xTo, double step, int left,
                     int cols, F&& f) {
  // counted from a start left of every column, so that truncation is floor
  const double start = xFrom - left;
  const int offset = 1 + static_cast<int>(std::max(0.0, -start));
  const double from = start + offset, to = xTo - left + offset;
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (!(v != 0) || !std::isfinite(v)) continue;
    const double at = static_cast<double>(i) * step;
    int c0 = static_cast<int>(from + at) - offset;
    const double right = to + at;
    int c1 = static_cast<int>(right) - offset;
    if (c1 + offset == right) --c1;   // a bar ending on a pixel's edge
    c1 = std::max(c0, c1);
    if (c1 < 0 || c0 >= cols) continue;
    f(i, v, std::max(c0, 0), std::min(c1, cols - 1));
  }
}

// A filled circle of the diameter, with its outline, as stamped at each
// point; `margin` is where the circle's box starts in the picture.
QImage disc(double d, const QColor& colour, bool smooth, const QPen& outline = Qt::NoPen,
            double* margin = nullptr) {
  const double pen = outline.style() == Qt::NoPen ? 0 : std::max(1.0, outline.widthF());
  const double at = pen > 0 ? pen / 2 + 1 : 0;
  const int px = std::max(1, static_cast<int>(std::ceil(d + 2 * at)));
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.setPen(outline);
  p.setBrush(colour);
  p.drawEllipse(QRectF(at, at, d, d));
  p.end();
  if (margin) *margin = at;
  return img;
}

// Vector output (a saved SVG) gets circles; pixels get stamped pictures.
bool vectorOutput(QPainter* p) {
  const QPaintEngine* e = p->paintEngine();
  return e && (e->type() == QPaintEngine::SVG || e->type() == QPaintEngine::Pdf ||
               e->type() == QPaintEngine::Picture);
}

}  // namespace

struct DenseLayer::Map {
  QRectF plot;
  double x0 = 0, y0 = 0, sx = 1, sy = 1;
  double x(double v) const { return plot.left() + (v - x0) * sx; }
  double y(double v) const { return plot.bottom() - (v - y0) * sy; }
  QPointF at(const QPointF& p) const { return {x(p.x()), y(p.y())}; }
};

DenseLayer::DenseLayer(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
  setZValue(kSeriesZ);
  setFlag(ItemHasNoContents, false);
  setAcceptedMouseButtons(Qt::NoButton);
  bounds_ = chart->rect();
}

void DenseLayer::clear() {
  bars_.clear();
  reachFor_ = {};
  lines_.clear();
  dots_.clear();
  pie_ = Pie{};
  pieMarks_ = 0;
  x_ = y_ = nullptr;
  slots_ = 0;
  update();
}

void DenseLayer::setAxes(QAbstractAxis* x, QAbstractAxis* y, size_t slotCount) {
  x_ = x;
  y_ = y;
  slots_ = slotCount;
  chartResized();
}

size_t DenseLayer::count() const {
  size_t n = 0;
  for (const Bars& b : bars_) n += b.values.size();
  for (const Line& l : lines_)
    for (const QPointF& p : l.points) n += finite(p);
  for (const Dots& d : dots_) n += d.points.size();
  return n + pie_.slices.size();
}

double DenseLayer::diameter(double radius, double span, double plotWidth, double plotHeight) {
  if (!(span > 0) || plotWidth <= 0) return 6;
  const double d = 2 * radius * plotWidth / span;
  return std::clamp(d, 3.0, 4 * std::max(plotWidth, plotHeight));
}

void DenseLayer::chartResized() {
  prepareGeometryChange();
  bounds_ = chart_->rect();
  update();
}

QRectF DenseLayer::boundingRect() const { return bounds_; }

bool DenseLayer::mapping(Map& m) const {
  auto range = [this](QAbstractAxis* a, double& lo, double& hi) {
    if (auto* v = qobject_cast<QValueAxis*>(a)) {
      lo = v->min();
      hi = v->max();
    } else if (qobject_cast<QBarCategoryAxis*>(a)) {
      lo = -0.5;
      hi = static_cast<double>(slots_) - 0.5;
    } else {
      return false;
    }
    return hi > lo;
  };
  double x0, x1, y0, y1;
  if (!x_ || !y_ || !range(x_, x0, x1) || !range(y_, y0, y1)) return false;
  m.plot = chart_->plotArea();
  if (m.plot.width() <= 0 || m.plot.height() <= 0) return false;
  m.x0 = x0;
  m.y0 = y0;
  m.sx = m.plot.width() / (x1 - x0);
  m.sy = m.plot.height() / (y1 - y0);
  return true;
}

void DenseLayer::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!pie_.slices.empty()) paintPie(p);
  Map m;
  if (empty() || !mapping(m)) return;
  p->save();
  p->setClipRect(m.plot);
  paintBars(p, m);
  for (const Dots& d : dots_) paintDots(p, m, d);
  for (const Line& l : lines_) paintLine(p, m, l);
  p->restore();
}

void DenseLayer::paintBars(QPainter* p, const Map& m) const {
  const int left = static_cast<int>(std::floor(m.plot.left()));
  const int cols = static_cast<int>(std::ceil(m.plot.right())) - left + 1;
  for (const Bars& b : bars_) {
    p->setBrush(b.colour);
    const double wide = (b.to - b.from) * m.sx;
    p->setPen(wide >= kOutlineMinWidth ? b.outline : QPen(Qt::NoPen));
    if (wide >= 3) {
      for (size_t i = 0; i < b.values.size(); ++i) {
        const double v = b.values[i];
        if (!std::isfinite(v) || v == 0) continue;
        const double x0 = m.x(static_cast<double>(i) + b.from), x1 = m.x(static_cast<double>(i) + b.to);
        if (x1 < m.plot.left() || x0 > m.plot.right()) continue;
        p->drawRect(QRectF(QPointF(x0, m.y(v)), QPointF(x1, m.y(0))).normalized());
      }
      continue;
    }
    // Each pixel column reaches from the lowest to the highest bar in it
    // (the bars stand on 0).
    p->setPen(Qt::NoPen);
    std::vector<double> lo(static_cast<size_t>(cols), 0), hi(static_cast<size_t>(cols), 0);
    std::vector<char> used(static_cast<size_t>(cols), 0);
    eachBarsColumns(b.values, m.x(b.from), m.x(b.to), m.sx, left, cols, [&](size_t, double v, int c0, int c1) {
      for (int c = c0; c <= c1; ++c) {
        if (v < lo[c]) lo[c] = v;
        if (v > hi[c]) hi[c] = v;
        used[c] = 1;
      }
    });
    for (int c = 0; c < cols; ++c) {
      if (!used[c]) continue;
      const double top = m.y(hi[c]), bottom = m.y(lo[c]);
      p->drawRect(QRectF(left + c, top, 1, std::max(bottom - top, 1.0)));
    }
  }
}

const DenseLayer::Reach* DenseLayer::barReach() const {
  Map m;
  if (bars_.empty() || !mapping(m)) return nullptr;
  const std::array<double, 8> key = {m.plot.left(), m.plot.top(), m.plot.width(), m.plot.height(),
                                     m.x0, m.y0, m.sx, m.sy};
  if (key == reachFor_) return &reach_;
  Reach& out = reach_;
  out.left = static_cast<int>(std::floor(m.plot.left()));
  const int cols = static_cast<int>(std::ceil(m.plot.right())) - out.left + 1;
  // in axis units first, in rows at the end
  std::vector<double> hi(static_cast<size_t>(cols), 0), lo(static_cast<size_t>(cols), 0);
  std::vector<char> used(static_cast<size_t>(cols), 0);
  out.high.assign(static_cast<size_t>(cols), {});
  out.low.assign(static_cast<size_t>(cols), {});
  std::vector<double> highest(static_cast<size_t>(cols), 0), lowest(static_cast<size_t>(cols), 0);
  for (size_t k = 0; k < bars_.size(); ++k) {
    const Bars& b = bars_[k];
    eachBarsColumns(b.values, m.x(b.from), m.x(b.to), m.sx, out.left, cols,
                    [&](size_t i, double v, int c0, int c1) {
                      for (int c = c0; c <= c1; ++c) {
                        if (v > hi[c]) hi[c] = v;
                        if (v < lo[c]) lo[c] = v;
                        used[c] = 1;
                      }
                      const int mid = (c0 + c1) / 2;   // where the bar's middle is
                      if (v > 0) {
                        if (out.high[mid].set < 0 || v > highest[mid]) {
                          highest[mid] = v;
                          out.high[mid] = {static_cast<int>(k), i};
                        }
                      } else if (out.low[mid].set < 0 || v < lowest[mid]) {
                        lowest[mid] = v;
                        out.low[mid] = {static_cast<int>(k), i};
                      }
                    });
  }
  out.top.assign(static_cast<size_t>(cols), std::numeric_limits<double>::infinity());
  out.bottom.assign(static_cast<size_t>(cols), -std::numeric_limits<double>::infinity());
  for (int c = 0; c < cols; ++c)
    if (used[c]) {
      out.top[c] = m.y(hi[c]);
      out.bottom[c] = m.y(lo[c]);
    }
  reachFor_ = key;
  return &reach_;
}

bool DenseLayer::Reach::clear(const QRectF& r) const {
  const int cols = static_cast<int>(top.size());
  const int c0 = std::max(0, static_cast<int>(std::floor(r.left())) - left);
  const int c1 = std::min(cols - 1, static_cast<int>(std::ceil(r.right())) - 1 - left);
  for (int c = c0; c <= c1; ++c)
    if (top[c] <= bottom[c] && r.bottom() > top[c] && r.top() < bottom[c]) return false;
  return true;
}

void DenseLayer::paintLine(QPainter* p, const Map& m, const Line& l) const {
  // the line: the points of one pixel column merged into the first, lowest,
  // highest and last of them, in the order they come
  if (l.pen.style() != Qt::NoPen) {
    p->setPen(l.pen);
    p->setBrush(Qt::NoBrush);
    std::vector<QLineF> segments;
    std::vector<QPointF> run;   // the points of the present column
    QPointF last;
    bool have = false;
    auto put = [&](const QPointF& q) {
      if (have && q != last) segments.emplace_back(last, q);
      last = q;
      have = true;
    };
    auto flush = [&] {
      if (run.empty()) return;
      size_t lo = 0, hi = 0;
      for (size_t i = 1; i < run.size(); ++i) {
        if (run[i].y() > run[lo].y()) lo = i;
        if (run[i].y() < run[hi].y()) hi = i;
      }
      put(run.front());
      if (std::min(lo, hi) > 0) put(run[std::min(lo, hi)]);
      if (std::max(lo, hi) > 0) put(run[std::max(lo, hi)]);
      put(run.back());
      run.clear();
    };
    double col = std::numeric_limits<double>::quiet_NaN();
    for (const QPointF& raw : l.points) {
      if (!finite(raw)) {
        flush();
        have = false;
        col = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      const QPointF q = m.at(raw);
      const double c = std::floor(q.x());
      if (c != col) flush();
      col = c;
      run.push_back(q);
    }
    flush();
    if (!segments.empty()) p->drawLines(segments.data(), static_cast<int>(segments.size()));
  }

  // the point symbols: one circle of the marker's radius per pixel (a few
  // thousand are drawn as circles, more stamped as a picture of one)
  const double r = l.symbolRadius;
  if (l.symbols) {
    Seen seen(m.plot);
    p->setPen(Qt::NoPen);
    p->setBrush(l.pen.color());
    const bool vec = vectorOutput(p) || l.points.size() <= 5000;
    const QImage img = vec ? QImage() : disc(2 * r, l.pen.color(), p->testRenderHint(QPainter::Antialiasing));
    for (const QPointF& raw : l.points) {
      if (!finite(raw)) continue;
      const QPointF q = m.at(raw);
      if (!seen.first(q)) continue;
      if (vec) p->drawEllipse(q, r, r);
      else p->drawImage(QPointF(q.x() - r, q.y() - r), img);
    }
  }

}

namespace {

// A point `length` away in the direction `angle` (degrees clockwise from
// twelve o'clock).
QPointF towards(double angle, double length) {
  const double a = angle * M_PI / 180;
  return {std::sin(a) * length, -std::cos(a) * length};
}

}  // namespace

void DenseLayer::paintPie(QPainter* p) {
  pieMarks_ = 0;
  const QRectF area = chart_->plotArea();
  if (area.width() <= 0 || area.height() <= 0) return;
  const QPointF centre = area.center();
  const double radius = std::min(area.width(), area.height()) / 2 * pie_.size;
  const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  double total = 0;
  for (const Slice& s : pie_.slices) total += s.value;
  // the slices, clockwise from twelve o'clock
  std::vector<double> middle;
  middle.reserve(pie_.slices.size());
  p->save();
  double start = 0;
  for (const Slice& s : pie_.slices) {
    const double span = total > 0 ? s.value / total * 360 : 0;
    middle.push_back(start + span / 2);
    if (span > 0) {
      // a slice narrower at the rim than its white border would be all
      // border: drawn without it
      p->setPen(span * M_PI / 180 * radius >= 3 ? pie_.border : QPen(Qt::NoPen));
      QPainterPath path;
      path.moveTo(centre);
      path.arcTo(disc, -start + 90, -span);
      path.closeSubpath();
      p->setBrush(s.colour);
      p->drawPath(path);
    }
    start += span;
  }
  // the marks: an arm from the rim, the text standing on its end; a mark
  // that would cover one already drawn, or reach out of the chart, is left out
  if (pie_.marks) {
    const QFontMetricsF fm(pie_.font);
    const QRectF whole = chart_->rect();
    const double h = fm.height();
    Taken taken(whole, std::max(2.0, h / 4));
    p->setFont(pie_.font);
    p->setBrush(Qt::NoBrush);
    for (size_t i = 0; i < pie_.slices.size(); ++i) {
      double angle = std::fmod(middle[i], 360.0);
      if (angle < 0) angle += 360;
      // an arm straight down would run into its text
      if (angle < 180 && angle > 170) angle = 170;
      if (angle > 180 && angle < 190) angle = 190;
      const QPointF armStart = centre + towards(middle[i], radius + 5);
      const QPointF elbow = armStart + towards(angle, radius * 0.15);
      const QString& text = pie_.slices[i].mark;
      const double w = fm.horizontalAdvance(text);
      const QPointF end = elbow + QPointF(angle < 180 ? w : -w, 0);
      const QPointF textStart = angle < 180 ? elbow : end;
      const QRectF box(textStart.x(), textStart.y() - h, w, h);
      if (!whole.contains(box) || !taken.free(box)) continue;
      taken.take(box);
      p->setPen(QPen(pie_.markColour, 0));
      const QPointF arm[] = {armStart, elbow, end};
      p->drawPolyline(arm, 3);
      p->drawText(QPointF(box.left(), box.bottom() - fm.descent()), text);
      ++pieMarks_;
    }
  }
  p->restore();
}

void DenseLayer::paintDots(QPainter* p, const Map& m, const Dots& d) const {
  const double dia = diameter(d.radius, m.plot.width() / m.sx, m.plot.width(), m.plot.height());
  Seen seen(m.plot);
  const bool vec = vectorOutput(p);
  p->setPen(d.outline);
  p->setBrush(d.colour);
  double margin = 0;
  const bool smooth = p->testRenderHint(QPainter::Antialiasing);
  const QImage img = vec ? QImage() : disc(dia, d.colour, smooth, d.outline, &margin);
  const double shift = dia / 2 + margin;
  for (const QPointF& raw : d.points) {
    if (!finite(raw)) continue;
    const QPointF q = m.at(raw);
    if (!seen.first(q)) continue;
    if (vec) p->drawEllipse(q, dia / 2, dia / 2);
    else p->drawImage(QPointF(std::round(q.x() - shift), std::round(q.y() - shift)), img);
  }
}
