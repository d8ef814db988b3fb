#include "charts/ui/chart_layer.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QImage>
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

// A filled circle of the diameter, as stamped at each point.
QImage disc(double d, const QColor& colour, bool smooth) {
  const int px = std::max(1, static_cast<int>(std::ceil(d)));
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(0, 0, d, d));
  p.end();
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
  lines_.clear();
  dots_.clear();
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
  return n;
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
    p->setPen(Qt::NoPen);
    p->setBrush(b.colour);
    const double wide = (b.to - b.from) * m.sx;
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
    std::vector<double> lo(static_cast<size_t>(cols), 0), hi(static_cast<size_t>(cols), 0);
    std::vector<char> used(static_cast<size_t>(cols), 0);
    for (size_t i = 0; i < b.values.size(); ++i) {
      const double v = b.values[i];
      if (!std::isfinite(v) || v == 0) continue;
      const double x0 = m.x(static_cast<double>(i) + b.from), x1 = m.x(static_cast<double>(i) + b.to);
      int c0 = static_cast<int>(std::floor(x0)) - left;
      int c1 = std::max(c0, static_cast<int>(std::ceil(x1)) - 1 - left);
      if (c1 < 0 || c0 >= cols) continue;
      c0 = std::max(c0, 0);
      c1 = std::min(c1, cols - 1);
      for (int c = c0; c <= c1; ++c) {
        lo[c] = std::min(lo[c], v);
        hi[c] = std::max(hi[c], v);
        used[c] = 1;
      }
    }
    for (int c = 0; c < cols; ++c) {
      if (!used[c]) continue;
      const double top = m.y(hi[c]), bottom = m.y(lo[c]);
      p->drawRect(QRectF(left + c, top, 1, std::max(bottom - top, 1.0)));
    }
  }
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

  // the point symbols: one circle of the marker's radius per pixel
  const double r = l.symbolRadius;
  if (l.symbols) {
    Seen seen(m.plot);
    p->setPen(Qt::NoPen);
    p->setBrush(l.pen.color());
    const bool vec = vectorOutput(p);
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

void DenseLayer::paintDots(QPainter* p, const Map& m, const Dots& d) const {
  const double dia = diameter(d.radius, m.plot.width() / m.sx, m.plot.width(), m.plot.height());
  Seen seen(m.plot);
  const bool vec = vectorOutput(p);
  p->setPen(Qt::NoPen);
  p->setBrush(d.colour);
  const QImage img = vec ? QImage() : disc(dia, d.colour, true);
  const int half = img.width() / 2;
  for (const QPointF& raw : d.points) {
    if (!finite(raw)) continue;
    const QPointF q = m.at(raw);
    if (!seen.first(q)) continue;
    if (vec) p->drawEllipse(q, dia / 2, dia / 2);
    else p->drawImage(QPointF(q.x() - half, q.y() - half), img);
  }
}
