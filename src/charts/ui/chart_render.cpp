#include "charts/ui/chart_render.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QImage>
#include <QPainter>
#include <QGraphicsRectItem>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_map>

using namespace chart;

namespace {

constexpr size_t kMaxAxisLabels = 200;
// An axis naming every label (a dendrogram's) names at most this many.  The
// chart library makes a rich text item of each name and measures and sets
// every one at each layout, so beyond kLibraryNames the renderer draws all
// names but the widest itself, as simple text items placed once a layout.
constexpr size_t kMaxEveryLabels = 2000;
constexpr size_t kLibraryNames = 300;

QColor qc(const Rgb& c) { return QColor(c.r, c.g, c.b); }

QString qs(const std::string& s) { return QString::fromStdString(s); }
// a text for the chart library's titles and names
QString rich(const std::string& s) { return richFromPlain(qs(s)); }

void applyFont(const std::string& desc, const std::function<void(const QFont&)>& set) {
  if (desc.empty()) return;
  QFont f;
  if (f.fromString(qs(desc))) set(f);
}

// A value as a mark shows it: up to nine significant digits.
QString markText(double v) { return QString::number(v, 'g', 9); }

bool isFin(double v) { return std::isfinite(v); }

struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!isFin(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool empty() const { return !(lo <= hi); }
};

// The points of a long line as the layer holds them (a gap for a point not
// finite), and the ranges of the finite ones.  The layer's copy is fresh
// memory, megabytes for a survival curve of 100,000 times, and the first use
// of every page of it costs the system a fault: a long line is written by a
// few threads, each its own share, so that the faults are taken side by side.
void layerPoints(const std::vector<ChartPoint>& in, double xShift, DenseLayer::Points& out, Range& xr,
                 Range& yr) {
  const size_t n = in.size();
  out.resize(n);   // room only: every point is written below
  auto fill = [&in, &out, xShift](size_t from, size_t to, Range& x, Range& y) {
    for (size_t i = from; i < to; ++i) {
      const ChartPoint& p = in[i];
      if (!isFin(p.x) || !isFin(p.y)) {
        out[i] = QPointF(kGap, kGap);
        continue;
      }
      out[i] = QPointF(p.x + xShift, p.y);
      x.add(p.x);
      y.add(p.y);
    }
  };
  constexpr size_t kShare = 65536;
  const size_t threads =
      std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), (n + kShare - 1) / kShare});
  if (threads <= 1) {
    fill(0, n, xr, yr);
    return;
  }
  std::vector<Range> xs(threads), ys(threads);
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  const size_t share = (n + threads - 1) / threads;
  for (size_t t = 1; t < threads; ++t) {
    const size_t from = std::min(n, t * share), to = std::min(n, (t + 1) * share);
    try {
      workers.emplace_back(fill, from, to, std::ref(xs[t]), std::ref(ys[t]));
    } catch (const std::system_error&) {
      fill(from, to, xs[t], ys[t]);   // no thread to be had: this one does it
    }
  }
  fill(0, share, xs[0], ys[0]);
  for (std::thread& w : workers) w.join();
  for (size_t t = 0; t < threads; ++t) {
    if (!xs[t].empty()) {
      xr.add(xs[t].lo);
      xr.add(xs[t].hi);
    }
    if (!ys[t].empty()) {
      yr.add(ys[t].lo);
      yr.add(ys[t].hi);
    }
  }
}

// A range with some room around the data; a single value gets a unit span.
void padded(Range& r, double fraction) {
  if (r.empty()) {
    r.lo = 0;
    r.hi = 1;
    return;
  }
  if (r.hi == r.lo) {
    const double d = r.lo == 0 ? 1 : std::fabs(r.lo) * 0.5;
    r.lo -= d;
    r.hi += d;
    return;
  }
  const double d = (r.hi - r.lo) * fraction;
  r.lo -= d;
  r.hi += d;
}

void styleAxis(QAbstractAxis* a, const Axis& spec) {
  a->setGridLineVisible(spec.grid);
  a->setVisible(spec.visible);
  a->setTitleText(spec.titleVisible ? rich(spec.title) : QString());
  a->setTitleVisible(spec.titleVisible && !spec.title.empty());
  applyFont(spec.titleFont, [a](const QFont& f) { a->setTitleFont(f); });
  applyFont(spec.markFont, [a](const QFont& f) { a->setLabelsFont(f); });
}

// Labels of the list for positions on a value axis (lines, bubbles).  Given
// `own`, more than kLibraryNames of them go there instead of on the axis.
QAbstractAxis* labelledValueAxis(const ChartModel& m, double lo, double hi, size_t maxLabels = kMaxAxisLabels,
                                 std::vector<std::pair<QString, double>>* own = nullptr) {
  std::vector<std::string> texts;
  std::vector<double> xs;
  for (const AxisLabel& l : m.labels)
    if (isFin(l.x) && l.x >= lo && l.x <= hi) {
      xs.push_back(l.x);
      texts.push_back(l.text);
    }
  auto* a = new QCategoryAxis;
  a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // The names are shown whole: the axis measures its room from its own
  // labels, so none needs cutting to "...".
  a->setTruncateLabels(false);
  a->setRange(lo, hi);
  // Categories must rise: order the items by position, keeping their texts.
  std::vector<size_t> order(xs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t p, size_t q) { return xs[p] < xs[q]; });
  // An axis shows a few hundred labels at most, fewer on a narrow chart
  // (more could not be read and make the axis slow): then every k-th one.
  const size_t every = order.size() > maxLabels ? (order.size() + maxLabels - 1) / maxLabels : 1;
  std::vector<std::string> picked;
  std::vector<double> at;
  double last = -std::numeric_limits<double>::infinity();
  for (size_t j = 0; j < order.size(); j += every) {
    const double x = xs[order[j]];
    if (x <= last) continue;   // one label per position
    picked.push_back(texts[order[j]]);
    at.push_back(x);
    last = x;
  }
  const std::vector<std::string> shown = distinctAxisTexts(picked);
  if (own && shown.size() > kLibraryNames) {
    own->clear();
    own->reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) own->emplace_back(qs(shown[i]), at[i]);
    return a;
  }
  for (size_t i = 0; i < shown.size(); ++i) a->append(rich(shown[i]), at[i]);
  return a;
}

// Bars and boxes of more slots than this name every k-th slot on an axis of
// positions; fewer have a name under each.  (The library makes a text item
// per name, and thousands of names under thousands of bars cannot be read.)
constexpr size_t kSlotAxisLimit = 100;
constexpr size_t kSlotLabels = 20;   // names along an axis of many slots

// The smallest distance of two neighbouring labels of an axis of positions.
double smallestGap(QCategoryAxis* a) {
  if (!a) return 1;
  double gap = std::numeric_limits<double>::infinity();
  double last = a->startValue();
  bool first = true;
  for (const QString& l : a->categoriesLabels()) {
    const double x = a->endValue(l);
    if (!first) gap = std::min(gap, x - last);
    last = x;
    first = false;
  }
  return std::isfinite(gap) && gap > 0 ? gap : std::max(1e-9, a->max() - a->min());
}

// The slots of many bars: their names on an axis of positions 0 .. n-1,
// every k-th one, as on a labelled value axis.  (The library's category axis
// checks each new name against all earlier ones, a time that grows with the
// square of the slots.)
// Only the names shown are looked up (`text` gives slot j's).
QAbstractAxis* manySlotsAxis(size_t slotCount, const std::function<std::string(size_t)>& text) {
  auto* a = new QCategoryAxis;
  a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  a->setTruncateLabels(false);
  a->setRange(-0.5, static_cast<double>(slotCount) - 0.5);
  const size_t every = (slotCount + kSlotLabels - 1) / kSlotLabels;
  std::vector<std::string> picked;
  for (size_t j = 0; j < slotCount; j += every) picked.push_back(text(j));
  const std::vector<std::string> shown = distinctAxisTexts(picked);
  for (size_t i = 0; i < shown.size(); ++i) a->append(rich(shown[i]), static_cast<double>(i * every));
  return a;
}

// Steps between the marks of a value axis: 1, 2 or 5 times a power of ten.
// `x` rounded to such a number, down below the given fractions of the next.
double roundTo125(double x, double to2, double to5, double to10) {
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / p;
  return (f < to2 ? 1 : f < to5 ? 2 : f < to10 ? 5 : 10) * p;
}
// An axis given its ends: about five marks along it.
double stepOfEnds(double span) { return roundTo125(span / 5, 1.5, 3.5, 7.5); }
// An axis over the data: the chart library's step (a quarter of the span
// rounded up to 1, 2 or 5 times a power of ten, then rounded), the marks the
// charts have always had.
double stepOfData(double span) {
  const double p = std::pow(10.0, std::floor(std::log10(span)));
  const double f = span / p;
  const double up = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
  return roundTo125(up / 4, 1.5, 3, 7);
}

// How the marks of a value axis are named: in plain digits, as many
// decimals as the step between them needs ("4000000", "0.25"), as the value
// marks show values; in the short form with an exponent only where plain
// digits would run past 16 characters (beyond 10^15, or steps of less than a
// trillionth).
struct TickNames {
  int decimals = 0;
  bool plain = true;
  QString format() const { return plain ? QString("%.%1f").arg(decimals) : QString("%g"); }
  QString text(double v) const { return plain ? QString::number(v, 'f', decimals) : QString::number(v, 'g', 6); }
};

TickNames tickNames(double lo, double hi, double step, double anchor) {
  TickNames t;
  int n = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // marks counted from a start off the steps' decimals need its decimals too
  auto off = [&anchor](int k) {
    const double scaled = anchor * std::pow(10.0, k);
    return std::fabs(scaled - std::round(scaled)) > 1e-6;
  };
  while (n < 13 && off(n)) ++n;
  t.decimals = n;
  t.plain = t.text(lo).size() <= 16 && t.text(hi).size() <= 16;
  return t;
}

// A value axis over lo..hi (the data with the room they need), its marks at
// round steps.  Its ends are the round values next beyond lo and hi, of the
// library's step or the next finer one, where that leaves little of the plot
// unused; otherwise it spans lo..hi and the marks stand inside it (rounding
// 1..100,000 out to steps of 50,000 gave an axis of -50,000..150,000, half
// of the plot empty).  An axis given both ends spans exactly them, its marks
// counted from its start; one given its start keeps it.  An end that is not
// a round value gets `room` (a share of the span) more, so that what stands
// at it (a dendrogram's top bar) keeps off the plot's edge.  Marks of a
// fractional step are counted from a hair past the round values: the chart
// library finds each mark by adding the step, and a mark at 0 missed by a
// rounding error below it would be named "-0.0".
TickNames setValueRange(QValueAxis* v, double lo, double hi, const Axis& spec, double room) {
  const bool bothEnds = isFin(spec.from) && isFin(spec.to) && spec.from < spec.to;
  if (bothEnds) {
    lo = spec.from;
    hi = spec.to;
  }
  if (!(hi > lo)) hi = lo + 1;
  double step = bothEnds ? stepOfEnds(hi - lo) : stepOfData(hi - lo);
  if (!isFin(step) || !(step > 0) || !isFin(hi - lo)) {
    v->setRange(lo, hi);
    v->setLabelFormat("%g");
    return TickNames{0, false};
  }
  bool roundEnds = false;
  if (!bothEnds) {
    // the round values round lo and hi at a step
    auto below = [&](double s) { return isFin(spec.from) ? lo : std::floor(lo / s + 1e-9) * s; };
    auto above = [&](double s) { return std::ceil(hi / s - 1e-9) * s; };
    const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double finer = step / p < 1.5 ? p / 2 : step / p < 3 ? p : 2 * p;
    for (const double s : {step, finer})
      if (above(s) - below(s) <= 1.25 * (hi - lo)) {
        step = s;
        lo = below(s);
        hi = above(s);
        roundEnds = true;
        break;
      }
    if (!roundEnds) {
      const double d = (hi - lo) * room;
      if (std::fabs(lo - below(step)) > step * 1e-9) lo -= d;
      if (std::fabs(hi - above(step)) > step * 1e-9) hi += d;
    }
  }
  // (a ten-millionth of the last decimal the names show, invisible in them;
  // none for whole steps, whose sums are exact)
  const double hair = step < 1 ? std::pow(10.0, std::floor(std::log10(step) + 1e-9)) * 1e-7 : 0.0;
  if (roundEnds) hi += 2 * hair;   // the last mark, counted from past its value, still on the axis
  const double anchor = bothEnds ? lo : std::ceil(lo / step - 1e-9) * step;
  v->setRange(lo, hi);
  v->setTickType(QValueAxis::TicksDynamic);
  v->setTickAnchor(anchor + hair);
  v->setTickInterval(step);
  const TickNames names = tickNames(lo, hi, step, anchor);
  v->setLabelFormat(names.format());
  return names;
}

}  // namespace

// The value marks of the line series, drawn by the renderer: the chart
// library prints six significant digits, puts a mark on its point symbol
// and draws every mark of a long line, one over another.  Here each mark
// shows nine significant digits, stands above its
// symbol (or under it, where a few points' marks would meet), and a mark
// that would cover one already drawn is left out, so thousands of points
// along an axis keep the marks that can be read.
// The marks of bars drawn by the layer are drawn here too, as the library's
// stand: over the end of a bar (under it for a negative value), nine
// significant digits; a mark that would cover another bar or mark is left
// out, those of the highest and lowest bars drawn first.
class ChartRenderer::MarkLayer : public QGraphicsItem {
 public:
  // Marks of up to this many points may stand under their points.
  static constexpr size_t kFewMarks = 200;
  struct Set {
    QList<QPointF> points;   // in axis units
    double lift = 3;         // pixels between the point and its mark
    // the marks of the layer's bar series `layerSet` (its values, no
    // points): a mark stands above the end of its bar, under it for a
    // negative value, and nowhere else; `middle` is where a bar's middle
    // stands from its slot's
    bool bars = false;
    size_t layerSet = 0;
    double middle = 0;
  };
  MarkLayer(QChart* chart, ChartRenderer* r) : QGraphicsItem(chart), chart_(chart), r_(r) {
    setZValue(50);
  }
  std::vector<Set> sets;
  QFont font;
  mutable std::vector<std::pair<QString, QRectF>> drawn;

  QRectF boundingRect() const override { return chart_->rect(); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    drawn.clear();
    const QRectF area = chart_->plotArea();
    double xLo, xHi, yLo, yHi;
    if (!area.isValid() || !r_->axisSpan(r_->bottom_, xLo, xHi) || !r_->axisSpan(r_->left_, yLo, yHi))
      return;
    const QFontMetricsF fm(font);
    // A mark's width as the sum of its characters' (digits, point, sign,
    // exponent), each measured once, so that the thousands of candidate
    // marks of a long line are not each shaped as a text.
    std::array<double, 128> advance;
    advance.fill(-1);
    auto width = [&](const QString& t) {
      double w = 0;
      for (QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u >= 128) return fm.horizontalAdvance(t);
        if (advance[u] < 0) advance[u] = fm.horizontalAdvance(ch);
        w += advance[u];
      }
      return w;
    };
    const double th = fm.height();
    // cells of 4 pixels taken by the marks drawn so far
    constexpr double kCell = 4;
    const int cols = static_cast<int>(area.width() / kCell) + 2;
    const int rows = static_cast<int>(area.height() / kCell) + 2;
    std::vector<unsigned char> taken(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    auto cellsOf = [&](const QRectF& r, int& c0, int& c1, int& r0, int& r1) {
      c0 = std::max(0, static_cast<int>((r.left() - area.left()) / kCell));
      c1 = std::min(cols - 1, static_cast<int>((r.right() - area.left()) / kCell));
      r0 = std::max(0, static_cast<int>((r.top() - area.top()) / kCell));
      r1 = std::min(rows - 1, static_cast<int>((r.bottom() - area.top()) / kCell));
    };
    p->setFont(font);
    p->setPen(Qt::black);
    const QRectF room = area.adjusted(-1, -1, 1, 1);
    const double sx = area.width() / (xHi - xLo), sy = area.height() / (yHi - yLo);
    // A few points' marks all show: one that would cover a mark already
    // drawn (two lines close together) stands under its point instead.
    size_t total = 0;
    for (const Set& s : sets)
      if (!s.bars) total += static_cast<size_t>(s.points.size());
    const bool few = total <= kFewMarks;
    auto cellTaken = [&](double x, double y) {
      const int c = static_cast<int>(std::floor((x - area.left()) / kCell));
      const int r = static_cast<int>(std::floor((y - area.top()) / kCell));
      return c >= 0 && c < cols && r >= 0 && r < rows && taken[static_cast<size_t>(r) * cols + c];
    };
    const DenseLayer::Reach* reach = nullptr;   // where the layer's bars stand
    auto place = [&](const Set& s, const QPointF& pt) {
      const double px = area.left() + (pt.x() - xLo) * sx;
      const double py = area.bottom() - (pt.y() - yLo) * sy;
      if (!(px >= area.left() - 0.5 && px <= area.right() + 0.5)) return;
      const double above = py - s.lift - th, below = py + s.lift;
      // a mark already drawn where this one's middle would be
      const bool tryAbove = (!s.bars || pt.y() >= 0) && !cellTaken(px, above + th / 2);
      const bool tryBelow = (s.bars ? pt.y() < 0 : few) && !cellTaken(px, below + th / 2);
      if (!tryAbove && !tryBelow) return;
      const QString text = markText(pt.y());
      const double w = width(text);
      for (const double top : {above, below}) {
        if (!(top == above ? tryAbove : tryBelow)) continue;
        const QRectF rect(px - w / 2, top, w, th);
        if (!room.contains(rect)) continue;
        // a bar's mark would cover no bar (a lower one among higher ones)
        if (s.bars && (!reach || !reach->clear(rect))) continue;
        int c0, c1, r0, r1;
        cellsOf(rect, c0, c1, r0, r1);
        bool free = true;
        for (int r = r0; r <= r1 && free; ++r)
          for (int c = c0; c <= c1; ++c)
            if (taken[static_cast<size_t>(r) * cols + c]) {
              free = false;
              break;
            }
        if (!free) continue;
        for (int r = r0; r <= r1; ++r)
          for (int c = c0; c <= c1; ++c) taken[static_cast<size_t>(r) * cols + c] = 1;
        p->drawText(rect, Qt::AlignCenter, text);
        drawn.emplace_back(text, rect);
        break;
      }
    };
    std::vector<const Set*> ofBars;   // the marks of the layer's bar series, by series
    for (const Set& s : sets) {
      if (!s.bars) {
        for (const QPointF& pt : s.points) place(s, pt);
        continue;
      }
      if (s.layerSet >= ofBars.size()) ofBars.resize(s.layerSet + 1, nullptr);
      ofBars[s.layerSet] = &s;
    }
    // Of the bars whose middle falls in one pixel column only the one
    // reaching highest (lowest below 0) can show its mark over the others;
    // the farthest from 0 come first, so that the highest and lowest bars
    // keep their marks where marks would meet.
    if (!ofBars.empty() && (reach = r_->layer_->barReach())) {
      struct Candidate {
        double value;
        const Set* set;
        size_t index;
      };
      std::vector<Candidate> candidates;
      for (size_t c = 0; c < reach->high.size(); ++c)
        for (const DenseLayer::Reach::End& e : {reach->high[c], reach->low[c]}) {
          const Set* s = e.set >= 0 && static_cast<size_t>(e.set) < ofBars.size() ? ofBars[e.set] : nullptr;
          if (s)
            candidates.push_back({r_->layer_->bars()[static_cast<size_t>(e.set)].values[e.index], s, e.index});
        }
      std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::fabs(a.value) > std::fabs(b.value);
      });
      for (const Candidate& k : candidates)
        place(*k.set, QPointF(static_cast<double>(k.index) + k.set->middle, k.value));
    }
  }

 private:
  QChart* chart_;
  ChartRenderer* r_;
};

ChartRenderer::MarkLayer& ChartRenderer::markLayer() {
  if (!marks_) {
    marks_ = new MarkLayer(view_->chart(), this);
    marks_->font = view_->font();
  }
  return *marks_;
}

bool ChartRenderer::axisSpan(QAbstractAxis* a, double& lo, double& hi) const {
  if (a && a == bottom_ && slotRuler_) a = slotRuler_;
  if (auto* v = qobject_cast<QValueAxis*>(a)) {
    lo = v->min();
    hi = v->max();
  } else if (auto* b = qobject_cast<QBarCategoryAxis*>(a)) {
    lo = -0.5;
    hi = static_cast<double>(b->count()) - 0.5;
  } else {
    return false;
  }
  return hi > lo;
}

std::vector<std::pair<QString, QRectF>> ChartRenderer::drawnMarks() const {
  if (!marks_) return {};
  std::vector<std::pair<QString, QRectF>> out = marks_->drawn;
  for (auto& [t, r] : out) r = marks_->mapRectToScene(r);
  return out;
}

ChartRenderer::ChartRenderer(QChartView* view,
                             const std::array<QAbstractSeries*, kSeriesCount>& series,
                             QObject* parent)
    : QObject(parent), view_(view), named_(series) {
  QChart* c = view_->chart();
  // The named series stay in the chart for good, hidden while unused: a
  // series taken out of a chart still reaches its old drawing item for a
  // while, and changing it then crashes the chart library.
  // The second bar series is never drawn itself (both bar series draw as
  // one group of the first), so it stays out of the chart, where it would
  // take half of every bar slot.
  for (QAbstractSeries* s : named_) {
    if (s == named_[kBar2]) continue;
    c->addSeries(s);
    s->setVisible(false);
  }
  layer_ = new DenseLayer(c);
  connect(c, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
    layer_->chartResized();
    fitLabels(area.width());
    roomForEndMarks(area.width());
    if (marks_) marks_->update();
    resizeBubbles();
    placeLegend();
    placeOwnNames();
  });
}

// The first and last bars' marks whole inside the plot: the slots' range
// reaches past them far enough that a mark centred over its bar keeps two
// pixels from the plot's edge.  A slot of u pixels puts a mark `e` slots
// from the edge at (e + pad) * u pixels from it, u = width / (n + 2 pad).
// (Setting the bottom axis's categories gives the range back to the slots:
// this follows every layout and every change of the names.)
void ChartRenderer::roomForEndMarks(double plotWidth) {
  if (!slotRuler_ || !(plotWidth > 0)) return;
  const double n = static_cast<double>(rulerSlots_);
  double pad = 0;
  for (const SlotMark& k : slotMarks_) {
    const double half = k.half + 2;
    if (2 * half >= plotWidth) continue;   // wider than the plot: no room helps
    const double fromEdge = std::min(k.at + 0.5, n - 0.5 - k.at);
    pad = std::max(pad, (half * n - fromEdge * plotWidth) / (plotWidth - 2 * half));
  }
  const double lo = -0.5 - pad, hi = n - 0.5 + pad;
  if (slotRuler_->min() != lo || slotRuler_->max() != hi) slotRuler_->setRange(lo, hi);
}

double ChartRenderer::bubbleDiameter(double radius) const {
  // Keep a point visible and a huge radius from making a huge pixmap.
  const QRectF area = view_->chart()->plotArea();
  return DenseLayer::diameter(radius, xMax_ - xMin_, area.width(), area.height());
}

void ChartRenderer::resizeBubbles() {
  for (const Bubble& b : bubbles_) {
    const double d = bubbleDiameter(b.radius);
    if (std::fabs(b.series->markerSize() - d) > 0.25) b.series->setMarkerSize(d);
  }
}

// The legend is the renderer's own, in every place, made from the model:
// the chart library's legend lists one entry per series (or per slice), where
// a box chart lists its boxes and a scatter chart the points of its first
// series.  A legend longer than the chart can hold ends with an entry saying
// how many there are.
void ChartRenderer::buildOwnLegend(const std::vector<LegendEntry>& entries, size_t total) {
  QChart* c = view_->chart();
  delete ownLegend_;
  ownLegend_ = nullptr;
  ownEntries_.clear();
  if (!legend_.visible || entries.empty()) return;
  ownLegend_ = new QGraphicsRectItem(c);
  ownLegend_->setBrush(Qt::white);
  ownLegend_->setPen(QPen(Qt::gray));
  ownLegend_->setZValue(100);
  const QFont font = c->legend()->font();
  const QFontMetricsF fm(font);
  // as many rows as the chart is high
  const int cols = legend_.columns();
  const int rows = std::max(1, static_cast<int>((view_->height() - 80) / (fm.height() + 4)));
  const size_t room = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  const size_t n = total > room ? std::min(entries.size(), room - 1) : entries.size();
  auto add = [&](const QString& label, const QColor& colour, bool swatch) {
    QGraphicsRectItem* box = nullptr;
    if (swatch) {
      box = new QGraphicsRectItem(0, 0, 10, 10, ownLegend_);
      box->setBrush(colour);
      box->setPen(QPen(Qt::black, 0));
    }
    auto* text = new QGraphicsSimpleTextItem(label, ownLegend_);
    text->setFont(font);
    text->setBrush(Qt::black);
    ownEntries_.push_back({box, text});
  };
  for (size_t i = 0; i < n; ++i) add(entries[i].text, entries[i].colour, true);
  if (n < total) add(QString("… 共%1项").arg(total), Qt::white, false);
}

QSizeF ChartRenderer::legendSize() const {
  if (!ownLegend_) return {};
  const QFontMetricsF fm(view_->chart()->legend()->font());
  double cell = 0;
  for (const OwnEntry& e : ownEntries_) cell = std::max(cell, 10 + 6 + e.text->boundingRect().width() + 10);
  const int n = static_cast<int>(ownEntries_.size());
  const int cols = std::max(1, std::min(legend_.columns(), n));
  const int rows = n == 0 ? 1 : (n + cols - 1) / cols;
  return {cols * cell + 12, rows * (fm.height() + 4) + 10};
}

void ChartRenderer::placeLegend() {
  if (!ownLegend_) return;
  QChart* c = view_->chart();
  const QRectF area = c->plotArea();
  const QRectF whole = c->rect();
  const QSizeF need = legendSize();
  const double w = std::min(need.width(), std::max(40.0, legend_.inside ? area.width() : whole.width() - 12));
  const double h = need.height();
  QPointF at;
  if (legend_.inside) {
    switch (legend_.place) {
      case LegendPlace::TopRight: at = {area.right() - w - 6, area.top() + 6}; break;
      case LegendPlace::Top: at = {area.center().x() - w / 2, area.top() + 6}; break;
      case LegendPlace::Bottom: at = {area.center().x() - w / 2, area.bottom() - h - 6}; break;
      case LegendPlace::Right: at = {area.right() - w - 6, area.center().y() - h / 2}; break;
    }
  } else {
    // In the room the chart keeps for it beside the plot area.
    switch (legend_.place) {
      case LegendPlace::TopRight: at = {area.right() + 10, area.top()}; break;
      case LegendPlace::Top: at = {whole.center().x() - w / 2, whole.top() + 6}; break;
      case LegendPlace::Bottom: at = {whole.center().x() - w / 2, whole.bottom() - h - 6}; break;
      case LegendPlace::Right: at = {whole.right() - w - 6, area.center().y() - h / 2}; break;
    }
  }
  ownLegend_->setRect(QRectF(at, QSizeF(w, h)));
  const QFontMetricsF fm(c->legend()->font());
  const double line = fm.height() + 4;
  const int cols = std::max(1, std::min(legend_.columns(), static_cast<int>(ownEntries_.size())));
  const double cell = (need.width() - 12) / cols;
  for (size_t i = 0; i < ownEntries_.size(); ++i) {
    const double x = at.x() + 6 + static_cast<double>(i % cols) * cell;
    const double y = at.y() + 5 + static_cast<double>(i / cols) * line;
    if (ownEntries_[i].box) ownEntries_[i].box->setPos(x, y + (line - 4 - 10) / 2);
    ownEntries_[i].text->setPos(x + 16, y);
  }
}

QRectF ChartRenderer::ownLegendRect() const { return ownLegend_ ? ownLegend_->rect() : QRectF(); }

QStringList ChartRenderer::legendTexts() const {
  QStringList out;
  for (const OwnEntry& e : ownEntries_) out << e.text->text();
  return out;
}

void ChartRenderer::detachAll() {
  QChart* c = view_->chart();
  // Hidden first: the chart library deletes the drawing items of a removed
  // axis or series only later, and would draw them once more until then.
  for (QAbstractSeries* s : extra_) {
    s->setVisible(false);
    c->removeSeries(s);
    delete s;
  }
  extra_.clear();
  bubbles_.clear();
  delete marks_;
  marks_ = nullptr;
  layer_->clear();
  for (QGraphicsSimpleTextItem* t : names_.items) delete t;
  delete names_.ticks;
  names_ = OwnNames{};
  for (QAbstractAxis* a : c->axes()) {
    a->setVisible(false);
    c->removeAxis(a);
    delete a;
  }
  bottom_ = left_ = nullptr;
  slotRuler_ = nullptr;
  rulerSlots_ = 0;
  slotMarks_.clear();
  if (auto* b = qobject_cast<QBarSeries*>(named_[kBar1])) b->clear();
  if (auto* b = qobject_cast<QBarSeries*>(named_[kBar2])) b->clear();
  if (auto* b = qobject_cast<QBoxPlotSeries*>(named_[kBox1])) b->clear();
  if (auto* p = qobject_cast<QPieSeries*>(named_[kPie1])) p->clear();
  for (SeriesId id : {kLine1, kLine2, kBubble1, kBubble2})
    if (auto* x = qobject_cast<QXYSeries*>(named_[id])) {
      x->clear();
      x->clearPointsConfiguration();
    }
  for (QAbstractSeries* s : named_) s->setVisible(false);
}

void ChartRenderer::show(QAbstractSeries* s) {
  QChart* c = view_->chart();
  if (!c->series().contains(s)) c->addSeries(s);
  s->setVisible(true);
}

// What one rebuild gathers while it fills the series, for the axes and the
// legend made after them.
struct ChartRenderer::Build {
  const ChartModel& m;
  bool shown(SeriesId id) const { return m[id].active && !m[id].points.empty(); }
  bool bars = false, boxes = false, pie = false, lines = false, bubbles = false;
  bool categories() const { return bars || boxes; }   // index-placed kinds
  // index-placed axes start at 0, the model's positions at 1
  double xShift() const { return categories() ? -1.0 : 0.0; }
  std::vector<QAbstractSeries*> onAxes;   // series to attach to the axes
  Range xr, yr;                            // the data's ranges
  size_t nSlots = 0;                       // categories of bars and boxes
  double symbolReach = 0;                  // pixels from a point to its symbol's edge
  double maxRadius = 0;                    // the largest bubble, in X units
  std::vector<LegendEntry> pieEntries;     // a pie's legend: one entry per slice
};

// The chart's own settings, then each kind's series in turn; the axes follow
// from what the series gathered, then the legend; the chart is laid out last.
void ChartRenderer::render(const ChartModel& m, bool layOutNow) {
  QChart* c = view_->chart();
  detachAll();
  labelFit_ = LabelFit{};

  c->setBackgroundBrush(qc(m.colour));
  c->setPlotAreaBackgroundBrush(qc(m.backColour));
  c->setPlotAreaBackgroundVisible(true);
  c->setTitle(rich(m.title));
  {
    QFont f = c->titleFont();
    applyFont(m.titleFont, [&f](const QFont& g) { f = g; });
    c->setTitleFont(f);
  }
  view_->setRenderHint(QPainter::Antialiasing, m.antialias);

  Build b{m};
  b.bars = b.shown(kBar1) || b.shown(kBar2);
  b.boxes = b.shown(kBox1);
  b.pie = b.shown(kPie1);
  b.lines = b.shown(kLine1) || b.shown(kLine2);
  b.bubbles = b.shown(kBubble1) || b.shown(kBubble2);

  if (b.bars) addBars(b);
  if (b.boxes) addBoxes(b);
  addLines(b);
  addBubbles(b);
  if (b.pie) addPie(b);
  if (b.categories() || b.lines || b.bubbles) addAxes(b);
  addLegend(b);

  if (marks_) marks_->update();
  fitLabels(view_->width() - 120.0);
  roomForEndMarks(c->plotArea().width() > 0 ? c->plotArea().width() : view_->width() - 120.0);
  c->layout()->invalidate();
  if (layOutNow) {
    c->layout()->activate();
    fitLabels(c->plotArea().width());
    roomForEndMarks(c->plotArea().width());
  }
  resizeBubbles();
  placeLegend();
  placeOwnNames();
}

// Both bar series share one group, side by side.  More than a hundred bars
// are drawn by the layer, their value marks by the renderer's marks: the
// library makes a bar item and a text item per bar at every build.
void ChartRenderer::addBars(Build& b) {
  const ChartModel& m = b.m;
  auto* qbar = qobject_cast<QBarSeries*>(named_[kBar1]);
  int widthSum = 0, sets = 0;
  bool marks = false;
  b.nSlots = std::max(b.shown(kBar1) ? m[kBar1].points.size() : 0, b.shown(kBar2) ? m[kBar2].points.size() : 0);
  const bool layered = b.nSlots > kBarLimit;
  std::vector<DenseLayer::Bars> layerBars;
  std::vector<bool> layerMarks;
  for (SeriesId id : {kBar1, kBar2}) {
    if (!b.shown(id)) continue;
    const Series& s = m[id];
    widthSum += std::clamp(s.style.barWidth, kMinBarWidth, kMaxBarWidth);
    ++sets;
    if (layered) {
      DenseLayer::Bars bars;
      bars.colour = qc(s.style.colour);
      bars.outline = s.style.outline ? QPen(Qt::black) : QPen(Qt::NoPen);
      bars.values.reserve(s.points.size());
      for (const ChartPoint& p : s.points) {
        const double y = isFin(p.y) ? p.y : 0;
        bars.values.push_back(y);
        b.yr.add(y);
      }
      layerBars.push_back(std::move(bars));
      layerMarks.push_back(s.style.marks);
      continue;
    }
    auto* set = new QBarSet(qs(s.title));
    set->setColor(qc(s.style.colour));
    set->setBorderColor(Qt::black);
    set->setPen(s.style.outline ? QPen(Qt::black) : QPen(Qt::NoPen));
    set->setLabelColor(Qt::black);
    QList<qreal> values;
    values.reserve(static_cast<qsizetype>(s.points.size()));
    for (const ChartPoint& p : s.points) {
      const double y = isFin(p.y) ? p.y : 0;
      values << y;
      b.yr.add(y);
    }
    set->append(values);
    qbar->append(set);
    marks = marks || s.style.marks;
  }
  const double barWidth = std::min(1.0, widthSum / 100.0);
  // each set takes its share of the group's width, as the library's bars
  // do; a mark stands over the middle of its bar
  for (size_t i = 0; i < layerBars.size(); ++i) {
    DenseLayer::Bars& bars = layerBars[i];
    const double n = static_cast<double>(layerBars.size());
    bars.from = -barWidth / 2 + static_cast<double>(i) / n * barWidth;
    bars.to = -barWidth / 2 + static_cast<double>(i + 1) / n * barWidth;
    if (layerMarks[i]) {
      MarkLayer::Set set;
      set.bars = true;
      set.layerSet = i;
      set.middle = (bars.from + bars.to) / 2;
      set.lift = 3;
      markLayer().sets.push_back(std::move(set));
    }
    layer_->addBars(std::move(bars));
  }
  qbar->setBarWidth(barWidth);
  qbar->setLabelsVisible(marks);
  if (marks && !layered) {
    // where the library's marks stand: over the middle of their bars
    const QList<QBarSet*> barSets = qbar->barSets();
    for (qsizetype j = 0; j < barSets.size(); ++j) {
      const double middle =
          -barWidth / 2 + (static_cast<double>(j) + 0.5) * barWidth / static_cast<double>(barSets.size());
      const QFontMetricsF fm(barSets[j]->labelFont());
      for (qsizetype i = 0; i < barSets[j]->count(); ++i)
        slotMarks_.push_back({static_cast<double>(i) + middle, fm.horizontalAdvance(markText(barSets[j]->at(i))) / 2});
    }
    rulerSlots_ = b.nSlots;
  }
  qbar->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  qbar->setLabelsPrecision(9);
  qbar->setName(qs(sets == 1 ? (b.shown(kBar1) ? m[kBar1].title : m[kBar2].title) : std::string()));
  if (!layered) {
    show(qbar);
    b.onAxes.push_back(qbar);
  }
  b.yr.add(0);
}

// Box and whisker, with an overlaid median line of its own colour.
void ChartRenderer::addBoxes(Build& b) {
  const ChartModel& m = b.m;
  const Series& s = m[kBox1];
  auto* qbox = qobject_cast<QBoxPlotSeries*>(named_[kBox1]);
  qbox->setName(qs(s.title));
  qbox->setPen(QPen(qc(s.style.colour), 1));
  qbox->setBrush(qc(s.style.boxFill));
  qbox->setBoxWidth(0.5);
  for (const ChartPoint& p : s.points) {
    const BoxValues& v = p.box;
    qbox->append(new QBoxSet(v.low, v.q1, v.median, v.q3, v.high, qs(m.labelAt(p.x))));
    for (double y : {v.low, v.q1, v.median, v.q3, v.high}) b.yr.add(y);
  }
  b.nSlots = std::max(b.nSlots, s.points.size());
  show(qbox);
  b.onAxes.push_back(qbox);
  // The median line of each box is drawn over it in its own colour.
  const QPen medianPen(qc(s.style.medianColour), 2);
  for (size_t j = 0; j < s.points.size(); ++j) {
    const double y = s.points[j].box.median;
    if (!isFin(y)) continue;
    auto* piece = new QLineSeries;
    extra_.push_back(piece);
    piece->setPen(medianPen);
    piece->append(static_cast<double>(j) - 0.25, y);
    piece->append(static_cast<double>(j) + 0.25, y);
    show(piece);
    b.onAxes.push_back(piece);
    for (QLegendMarker* mk : view_->chart()->legend()->markers(piece)) mk->setVisible(false);
  }
}

// Lines: a gap point ends a piece; each piece is its own line.  A long line
// is drawn by the layer: the library's line item outlines its whole path at
// every change of the plot area.
void ChartRenderer::addLines(Build& b) {
  const double xShift = b.xShift();
  for (SeriesId id : {kLine1, kLine2}) {
    if (!b.shown(id)) continue;
    const Series& s = b.m[id];
    auto* primary = qobject_cast<QLineSeries*>(named_[id]);
    QPen pen(qc(s.style.colour));
    pen.setWidth(std::clamp(s.style.penWidth, kMinPenWidth, kMaxPenWidth));
    const double markerSize = std::max(5.0, pen.widthF() + 4);
    // how far a symbol reaches from its point (the layer's are larger)
    if (s.style.pointers)
      b.symbolReach =
          std::max(b.symbolReach, s.points.size() > kLineLimit ? markerSize : (markerSize + pen.widthF()) / 2);
    auto addMarks = [&] {
      if (!s.style.marks) return;
      MarkLayer::Set set;
      set.points.reserve(static_cast<qsizetype>(s.points.size()));
      for (const ChartPoint& p : s.points)
        if (isFin(p.x) && isFin(p.y)) set.points << QPointF(p.x + xShift, p.y);
      const double symbol = s.style.pointers ? markerSize : pen.widthF();
      set.lift = symbol / 2 + 3;
      markLayer().sets.push_back(std::move(set));
    };
    if (s.points.size() > kLineLimit) {
      DenseLayer::Line l;
      l.pen = pen;
      l.symbols = s.style.pointers;
      l.symbolRadius = markerSize;
      layerPoints(s.points, xShift, l.points, b.xr, b.yr);
      layer_->addLine(std::move(l));
      addMarks();
      primary->setName(qs(s.title));
      primary->setPen(pen);
      show(primary);
      b.onAxes.push_back(primary);
      continue;
    }
    std::vector<QLineSeries*> pieces = {primary};
    QList<QPointF> pts;
    auto flush = [&] {
      if (pts.isEmpty()) return;
      QLineSeries* l = pieces.back();
      if (l->count() > 0) {
        l = new QLineSeries;
        extra_.push_back(l);
        pieces.push_back(l);
      }
      l->replace(pts);   // one update, not one per point
      pts.clear();
    };
    for (const ChartPoint& p : s.points) {
      if (!isFin(p.x) || !isFin(p.y)) {
        flush();
        continue;
      }
      pts << QPointF(p.x + xShift, p.y);
      b.xr.add(p.x);
      b.yr.add(p.y);
    }
    flush();
    addMarks();
    for (QLineSeries* l : pieces) {
      l->setName(qs(s.title));
      l->setPen(pen);
      l->setPointsVisible(s.style.pointers);
      l->setMarkerSize(markerSize);
      l->setPointLabelsVisible(false);   // the renderer's marks, above
      show(l);
      b.onAxes.push_back(l);
      if (l != primary)
        for (QLegendMarker* mk : view_->chart()->legend()->markers(l)) mk->setVisible(false);
    }
  }
}

// Bubbles: one series per radius, sized from the plot area.  The library's
// scatter series makes a drawing item per point: a large series is drawn by
// the layer instead (one circle per occupied pixel).
void ChartRenderer::addBubbles(Build& b) {
  const double xShift = b.xShift();
  for (SeriesId id : {kBubble1, kBubble2}) {
    if (!b.shown(id)) continue;
    const Series& s = b.m[id];
    auto* primary = qobject_cast<QScatterSeries*>(named_[id]);
    Range radii;
    for (const ChartPoint& p : s.points)
      if (isFin(p.size)) radii.add(std::fabs(p.size));
    // Many different radii share a few hundred sizes (a 1/400 step of their
    // range is far below what the eye sees).
    std::map<double, QList<QPointF>> byRadius;
    std::map<double, int> distinct;
    for (const ChartPoint& p : s.points)
      if (isFin(p.size) && distinct.size() <= 400) distinct[std::fabs(p.size)];
    const bool coarse = distinct.size() > 400 && radii.hi > radii.lo;
    const double step = coarse ? (radii.hi - radii.lo) / 400 : 0;
    for (const ChartPoint& p : s.points) {
      if (!isFin(p.x) || !isFin(p.y)) continue;
      double r = isFin(p.size) ? std::fabs(p.size) : 0;
      if (coarse) r = radii.lo + std::round((r - radii.lo) / step) * step;
      byRadius[r] << QPointF(p.x + xShift, p.y);
      b.xr.add(p.x);
      b.yr.add(p.y);
      b.maxRadius = std::max(b.maxRadius, r);
    }
    const QColor colour = qc(s.style.colour);
    primary->setName(qs(s.title));
    primary->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    primary->setColor(colour);
    primary->setBorderColor(colour);
    primary->setPointLabelsVisible(s.style.marks);
    bool primaryUsed = false;
    const bool dense = s.points.size() > (s.style.marks ? kDenseLimit : kScatterLimit);
    for (auto& [r, pts] : byRadius) {
      if (dense) {
        layer_->addDots({std::vector<QPointF>(pts.begin(), pts.end()), r, colour, primary->pen()});
        continue;
      }
      QXYSeries* q = nullptr;
      if (!primaryUsed) {
        q = primary;
        primaryUsed = true;
      } else {
        auto* sc = new QScatterSeries;
        sc->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        sc->setColor(colour);
        sc->setBorderColor(colour);
        sc->setPointLabelsVisible(s.style.marks);
        extra_.push_back(sc);
        q = sc;
      }
      q->setName(qs(s.title));
      q->replace(pts);   // one update, not one per point
      show(q);
      b.onAxes.push_back(q);
      if (q != primary)
        for (QLegendMarker* mk : view_->chart()->legend()->markers(q)) mk->setVisible(false);
      bubbles_.push_back({q, r});
    }
    // The named series carries the legend entry even when its points are
    // drawn by the others.
    if (!primaryUsed) {
      show(primary);
      b.onAxes.push_back(primary);
    }
  }
}

// A pie.  The slices are made whole and then handed to the series at once:
// a slice added to a series in the chart lays out every slice and the legend
// again, which made a pie's time grow with the square of its size.  A pie of
// more slices is drawn by the layer: the library makes two text items per
// slice (its mark and its legend entry), and their marks and arms covered
// the pie.
void ChartRenderer::addPie(Build& b) {
  QChart* c = view_->chart();
  const Series& s = b.m[kPie1];
  auto* qpie = qobject_cast<QPieSeries*>(named_[kPie1]);
  qpie->setName(qs(s.title));
  double total = 0;
  for (const ChartPoint& p : s.points)
    if (isFin(p.y) && p.y > 0) total += p.y;
  // Slices in clearly different colours, in turn.
  static const QColor kSliceColours[] = {
      QColor(30, 144, 255), QColor(255, 99, 71),  QColor(60, 179, 113), QColor(255, 215, 0),
      QColor(147, 112, 219), QColor(255, 140, 0), QColor(0, 206, 209),  QColor(219, 112, 147),
      QColor(154, 205, 50),  QColor(112, 128, 144)};
  const bool many = s.points.size() > kPieItemLimit;
  DenseLayer::Pie drawn;
  QList<QPieSlice*> slices;
  slices.reserve(static_cast<qsizetype>(many ? 0 : s.points.size()));
  size_t i = 0;
  for (const ChartPoint& p : s.points) {
    const double v = isFin(p.y) && p.y > 0 ? p.y : 0;
    const QString name = qs(p.label);
    const QString pct = total > 0 ? QString::number(100.0 * v / total, 'f', 2) + "%" : QString("-");
    QString mark;
    switch (s.style.pieMark) {
      case PieMark::Value: mark = markText(p.y); break;
      case PieMark::Percent: mark = pct; break;
      case PieMark::Label: mark = name; break;
      case PieMark::LabelValue: mark = name + " " + markText(p.y); break;
      case PieMark::LabelPercent: mark = name + " " + pct; break;
    }
    const QColor colour = kSliceColours[i++ % std::size(kSliceColours)];
    b.pieEntries.push_back({mark, colour});
    if (many) {
      drawn.slices.push_back({v, colour, mark});
      continue;
    }
    auto* slice = new QPieSlice(mark, v);
    slice->setLabelVisible(s.style.marks);
    slice->setColor(colour);
    slice->setBorderColor(Qt::white);
    slices << slice;
  }
  // Room around the pie for marks outside it.
  qpie->setPieSize(s.style.marks ? 0.6 : 0.8);
  if (many) {
    drawn.size = qpie->pieSize();
    drawn.marks = s.style.marks;
    drawn.font = c->legend()->font();
    drawn.markColour = c->legend()->labelColor();
    drawn.border = QPen(Qt::white, 1);
    layer_->setPie(std::move(drawn));
    layer_->chartResized();
  } else {
    qpie->append(slices);
    show(qpie);
  }
}

// The axes of the bars, boxes, lines and bubbles, the series attached to
// them; names the renderer draws itself go to OwnNames.
void ChartRenderer::addAxes(Build& b) {
  QChart* c = view_->chart();
  const ChartModel& m = b.m;
  std::vector<std::pair<QString, double>> ownBottom, ownLeft;   // names the renderer draws
  QAbstractAxis* ax = b.categories() ? slotsAxis(b) : positionsAxis(b, ownBottom);
  QAbstractAxis* ay = valuesAxis(b, ownLeft);
  ax->setObjectName("jgChart1BottomAxis");
  ay->setObjectName("jgChart1LeftAxis");
  styleAxis(ax, m.bottom);
  styleAxis(ay, m.left);
  c->addAxis(ax, Qt::AlignBottom);
  c->addAxis(ay, Qt::AlignLeft);
  for (QAbstractSeries* s : b.onAxes) {
    s->attachAxis(ax);
    s->attachAxis(ay);
  }
  if (!slotMarks_.empty() && qobject_cast<QBarCategoryAxis*>(ax)) {
    slotRuler_ = new QValueAxis;
    slotRuler_->setRange(-0.5, static_cast<double>(rulerSlots_) - 0.5);
    slotRuler_->setVisible(false);
    c->addAxis(slotRuler_, Qt::AlignBottom);
    for (QAbstractSeries* s : b.onAxes) s->attachAxis(slotRuler_);
  }
  bottom_ = ax;
  left_ = ay;
  layer_->setAxes(slotRuler_ ? slotRuler_ : ax, ay, b.nSlots);
  if (!ownBottom.empty()) ownNames(ax, true, std::move(ownBottom));
  else if (!ownLeft.empty()) ownNames(ay, false, std::move(ownLeft));
}

// The bottom axis of bars and boxes: a name under each slot, or on an axis
// of positions every k-th slot named where there are many.
QAbstractAxis* ChartRenderer::slotsAxis(const Build& b) {
  const ChartModel& m = b.m;
  const size_t nSlots = b.nSlots;
  // The name of a slot is the first label of the list at the X of the bar
  // or box drawn there (the labels by X, in the list's order among equal
  // ones, searched only for the names shown).
  std::vector<std::pair<double, size_t>> byX;
  if (m.bottom.labelsFromList) {
    byX.reserve(m.labels.size());
    for (size_t j = 0; j < m.labels.size(); ++j) byX.emplace_back(m.labels[j].x, j);
    std::stable_sort(byX.begin(), byX.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  }
  const Series& ref = b.bars ? (b.shown(kBar1) ? m[kBar1] : m[kBar2]) : m[kBox1];
  auto slotText = [&](size_t i) -> std::string {
    const double x = i < ref.points.size() ? ref.points[i].x : static_cast<double>(i + 1);
    if (!m.bottom.labelsFromList) return markText(x).toStdString();
    auto it = std::lower_bound(byX.begin(), byX.end(), x, [](const auto& p, double v) { return p.first < v; });
    return it != byX.end() && it->first == x ? m.labels[it->second].text : std::string();
  };
  if (nSlots > kSlotAxisLimit) {
    QAbstractAxis* ax = manySlotsAxis(nSlots, slotText);
    const size_t every = (nSlots + kSlotLabels - 1) / kSlotLabels;
    labelFit_ = {ax, static_cast<double>(every), static_cast<double>(nSlots)};
    return ax;
  }
  auto* cat = new QBarCategoryAxis;
  std::vector<std::string> texts(nSlots);
  for (size_t i = 0; i < nSlots; ++i) texts[i] = slotText(i);
  QStringList cats;
  cats.reserve(static_cast<qsizetype>(nSlots));
  for (const std::string& t : distinctAxisTexts(texts)) cats << rich(t);
  cat->append(cats);
  cat->setTruncateLabels(false);
  labelFit_ = {cat, 1.0, static_cast<double>(nSlots)};
  return cat;
}

// The bottom axis of lines and bubbles: values, or the label list's names at
// their positions.  Its range holds the data, the largest bubble, half of
// the first and last value marks and the symbols beside their points.
QAbstractAxis* ChartRenderer::positionsAxis(const Build& b, std::vector<std::pair<QString, double>>& own) {
  QChart* c = view_->chart();
  const ChartModel& m = b.m;
  QAbstractAxis* ax = nullptr;
  Range x = b.xr;
  if (b.bubbles && !x.empty()) {
    x.lo -= b.maxRadius;
    x.hi += b.maxRadius;
  }
  padded(x, 0.02);
  if ((marks_ || b.symbolReach > 0) && !x.empty()) {
    // half of the first and last marks beside their points, and their
    // symbols whole
    double half = std::max(0.0, b.symbolReach - 1);
    const QFontMetricsF fm(marks_ ? marks_->font : view_->font());
    if (marks_)
      for (const MarkLayer::Set& s : marks_->sets)
        if (!s.points.isEmpty())
          half = std::max({half, fm.horizontalAdvance(markText(s.points.front().y())) / 2,
                           fm.horizontalAdvance(markText(s.points.back().y())) / 2});
    const double w = c->plotArea().width() > 0 ? c->plotArea().width() : view_->width() * 0.8;
    const double span = x.hi - x.lo;
    const double room = (half + 3) * span / std::max(50.0, w - 2 * (half + 3));
    x.lo = std::min(x.lo, b.xr.lo - room);
    x.hi = std::max(x.hi, b.xr.hi + room);
  }
  if (isFin(m.bottom.from) && m.bottom.from < x.hi) x.lo = m.bottom.from;
  if (m.bottom.labelsFromList && !m.labels.empty()) {
    // more names than an axis shows stand about a line apart at most: 200
    // names of a long line on a chart of 500 pixels overlapped into a band,
    // each a text item of the library (a dendrogram's names all show: its
    // chart grows to hold them)
    const size_t room = m.bottom.everyLabel ? kMaxEveryLabels
                        : m.labels.size() <= kMaxAxisLabels
                            ? kMaxAxisLabels
                            : std::clamp<size_t>(static_cast<size_t>(std::max(0, view_->width()) / 20), 10,
                                                 kMaxAxisLabels);
    ax = labelledValueAxis(m, x.lo, x.hi, room, m.bottom.everyLabel ? &own : nullptr);
    double gap = smallestGap(qobject_cast<QCategoryAxis*>(ax));
    if (!own.empty()) {
      gap = std::numeric_limits<double>::infinity();
      for (size_t i = 1; i < own.size(); ++i) gap = std::min(gap, own[i].second - own[i - 1].second);
      if (!(std::isfinite(gap) && gap > 0)) gap = std::max(1e-9, x.hi - x.lo);
    }
    if (auto* ca = qobject_cast<QCategoryAxis*>(ax); ca && own.empty() && ca->count() > 0)
      roomForEndNames(ca, m.bottom, gap, x.lo, x.hi);
    labelFit_ = {ax, gap, x.hi - x.lo};
  } else {
    auto* v = new QValueAxis;
    setValueRange(v, x.lo, x.hi, m.bottom, 0.0);   // (x was padded above)
    ax = v;
  }
  xMin_ = x.lo;
  xMax_ = x.hi;
  if (auto* v = qobject_cast<QValueAxis*>(ax)) {
    xMin_ = v->min();
    xMax_ = v->max();
  }
  return ax;
}

// Level names stand whole inside the chart: the axis reaches far enough
// past the first and last of them for their halves (the chart library hides
// a name that would stand out at the left and cuts the one at the right at
// the chart's edge).  `gap` is the smallest distance of two names; names
// that turn upright need no room.  `lo` and `hi` are the axis's range.
void ChartRenderer::roomForEndNames(QCategoryAxis* ca, const Axis& spec, double gap, double& lo, double& hi) {
  QChart* c = view_->chart();
  QFont f = view_->font();
  applyFont(spec.markFont, [&f](const QFont& g) { f = g; });
  const QFontMetricsF fm(f);
  const QStringList names = ca->categoriesLabels();
  double widest = 0;
  for (const QString& t : names) widest = std::max(widest, fm.horizontalAdvance(plainFromRich(t)));
  const double w = c->plotArea().width() > 0 ? c->plotArea().width() : view_->width() * 0.8;
  const double span = hi - lo;
  if (!(std::isfinite(gap) && widest + 8 <= gap * w / span)) return;
  const double first = fm.horizontalAdvance(plainFromRich(names.front())) / 2 + 3;
  const double last = fm.horizontalAdvance(plainFromRich(names.back())) / 2 + 3;
  const double usable = std::max(50.0, w - first - last);
  lo = std::min(lo, ca->endValue(names.front()) - first * span / usable);
  hi = std::max(hi, ca->endValue(names.back()) + last * span / usable);
  ca->setStartValue(lo);
  ca->setRange(lo, hi);
}

// The range of the left axis: the data, the largest bubble, and room for
// the value marks over the highest points (and under low ones where they
// may stand there) and for the symbols of the lowest and highest points.
void ChartRenderer::valueRange(const Build& b, double& lo, double& hi) const {
  QChart* c = view_->chart();
  const ChartModel& m = b.m;
  const Range& yr = b.yr;
  Range y = yr;
  if (b.bubbles && !y.empty() && xMax_ > xMin_) {
    // The largest bubble in Y units, at the plot area's present shape.
    const QRectF area = c->plotArea();
    const double w = area.width() > 0 ? area.width() : view_->width() * 0.8;
    const double h = area.height() > 0 ? area.height() : view_->height() * 0.7;
    const double span = y.hi > y.lo ? y.hi - y.lo : 1;
    const double ry = b.maxRadius * (w / (xMax_ - xMin_)) * (span / h);
    if (std::isfinite(ry)) {
      y.lo -= ry;
      y.hi += ry;
    }
  }
  padded(y, 0.0);
  if (isFin(m.left.from) && m.left.from < y.hi) y.lo = m.left.from;
  // the marks' room: a line's and a bar's lift, how many line marks and sets
  double lineLift = -1, barLift = -1;
  size_t linePoints = 0, lineSets = 0;
  if (marks_)
    for (const MarkLayer::Set& s : marks_->sets) {
      if (s.bars) {
        barLift = std::max(barLift, s.lift);
        continue;
      }
      lineLift = std::max(lineLift, s.lift);
      linePoints += static_cast<size_t>(s.points.size());
      ++lineSets;
    }
  const double plotHeight = c->plotArea().height() > 0 ? c->plotArea().height() : view_->height() * 0.7;
  // the axis units a mark lifted by `lift` needs over (or under) its point
  auto markRoom = [&](double lift) {
    const double need = lift + QFontMetricsF(marks_->font).height() + 4;
    return need * (y.hi - y.lo) / std::max(40.0, plotHeight - need);
  };
  if (lineSets > 0 && !y.empty()) {
    // the marks of the highest points below the top of the plot area
    const double room = markRoom(lineLift);
    y.hi += room;
    // with two lines the mark of a low point may stand under it: room
    // below too (not below zero for values that are not negative)
    if (lineSets > 1 && linePoints <= MarkLayer::kFewMarks && !isFin(m.left.from))
      y.lo = yr.lo >= 0 ? std::max(0.0, y.lo - room) : y.lo - room;
  }
  if (b.bars) {
    // room for the value marks: a tenth of the span, and at least a mark's
    // height where the renderer draws them, under the lowest negative bar too
    double room = (y.hi - y.lo) * 0.1;
    if (barLift >= 0) {
      room = std::max(room, markRoom(barLift));
      if (yr.lo < 0 && !isFin(m.left.from)) y.lo -= room;
    }
    y.hi += room;
  }
  if (b.symbolReach > 0 && !yr.empty()) {
    // every symbol whole inside the plot: the lowest clear of the X axis
    const double need = b.symbolReach + 2;
    const double room = need * (y.hi - y.lo) / std::max(40.0, plotHeight - 2 * need);
    if (!isFin(m.left.from)) y.lo = std::min(y.lo, yr.lo - room);
    y.hi = std::max(y.hi, yr.hi + room);
  }
  lo = y.lo;
  hi = y.hi;
}

// The left axis: values, or the label list's names at their positions (a
// dendrogram laid sideways).
QAbstractAxis* ChartRenderer::valuesAxis(const Build& b, std::vector<std::pair<QString, double>>& own) {
  const ChartModel& m = b.m;
  Range y;
  valueRange(b, y.lo, y.hi);
  if (m.left.labelsFromList && !m.labels.empty() && !b.categories()) {
    // names along the side stand half a slot inside the plot, clear of
    // its edges and of the title above
    for (const AxisLabel& l : m.labels)
      if (isFin(l.x)) {
        y.lo = std::min(y.lo, l.x - 0.5);
        y.hi = std::max(y.hi, l.x + 0.5);
      }
    return labelledValueAxis(m, y.lo, y.hi, m.left.everyLabel ? kMaxEveryLabels : kMaxAxisLabels,
                             m.left.everyLabel ? &own : nullptr);
  }
  auto* v = new QValueAxis;
  const TickNames names = setValueRange(v, y.lo, y.hi, m.left, 0.02);
  // Names narrower than a line is high ("0" to "3") leave the chart library
  // too little room for the axis title, which it then cuts to "...": blanks
  // before them make the room.
  QFont f = view_->font();
  applyFont(m.left.markFont, [&f](const QFont& g) { f = g; });
  const QFontMetricsF fm(f);
  const double widest =
      std::max(fm.horizontalAdvance(names.text(v->min())), fm.horizontalAdvance(names.text(v->max())));
  const double blank = std::max(1.0, fm.horizontalAdvance(QChar(0xA0)));
  const int k = static_cast<int>(std::ceil((fm.height() + 6 - widest) / blank));
  if (k > 0) v->setLabelFormat(QString("&nbsp;").repeated(k) + names.format());   // names are HTML
  return v;
}

// The legend: the entries of the shown series that have a name (a
// dendrogram's line has none); a chart without entries shows no legend.  A
// legend outside the plot area gets room beside it.
void ChartRenderer::addLegend(const Build& b) {
  QChart* c = view_->chart();
  const ChartModel& m = b.m;
  std::vector<LegendEntry> entries;
  auto named = [&](SeriesId id, const QColor& colour) {
    if (b.shown(id) && !m[id].title.empty()) entries.push_back({qs(m[id].title), colour});
  };
  named(kBar1, qc(m[kBar1].style.colour));
  named(kBar2, qc(m[kBar2].style.colour));
  if (b.boxes)   // one entry per box, named as its column
    for (const ChartPoint& p : m[kBox1].points) entries.push_back({qs(m.labelAt(p.x)), qc(m[kBox1].style.boxFill)});
  named(kLine1, qc(m[kLine1].style.colour));
  named(kLine2, qc(m[kLine2].style.colour));
  size_t uncounted = 0;   // entries beyond any legend's room, only counted
  if (b.shown(kBubble1))   // the first series' points, one entry each
    for (const ChartPoint& p : m[kBubble1].points) {
      if (!isFin(p.x) || !isFin(p.y)) continue;
      if (entries.size() < 2000)
        entries.push_back({"(" + markText(p.x) + ", " + markText(p.y) + ")", qc(m[kBubble1].style.colour)});
      else
        ++uncounted;
    }
  named(kBubble2, qc(m[kBubble2].style.colour));
  entries.insert(entries.end(), b.pieEntries.begin(), b.pieEntries.end());
  c->legend()->setVisible(false);
  legend_ = m.legend;
  legend_.visible = m.legend.visible && !entries.empty();
  buildOwnLegend(entries, entries.size() + uncounted);
  QMargins margins(6, 6, 6, 6);
  if (ownLegend_ && !m.legend.inside) {
    const QSizeF need = legendSize();
    switch (m.legend.place) {
      case LegendPlace::TopRight:
      case LegendPlace::Right: margins.setRight(static_cast<int>(need.width()) + 20); break;
      case LegendPlace::Top: margins.setTop(static_cast<int>(need.height()) + 12); break;
      case LegendPlace::Bottom: margins.setBottom(static_cast<int>(need.height()) + 12); break;
    }
  }
  c->setMargins(margins);
}

// Names along the bottom axis stand level when each fits in its room and
// turn upright only when neighbours would overlap.  Upright names shorter
// than a line is high get invisible room on both sides: the chart library
// keeps only that much space for the axis title and would cut the title to
// "..." otherwise.
void ChartRenderer::fitLabels(double plotWidth) {
  QAbstractAxis* a = labelFit_.axis;
  if (!a || !(plotWidth > 0) || !(labelFit_.span > 0)) return;
  QStringList plain;
  if (a == names_.axis) {
    plain = names_.plain;
  } else {
    if (auto* cat = qobject_cast<QBarCategoryAxis*>(a)) plain = cat->categories();
    else if (auto* ca = qobject_cast<QCategoryAxis*>(a)) plain = ca->categoriesLabels();
    for (QString& t : plain) t = plainFromRich(t);
  }
  if (labelFit_.padded.size() == plain.size() && !labelFit_.padded.isEmpty()) plain = labelFit_.plain;
  const QFontMetricsF fm(a->labelsFont());
  double widest = 0;
  // (the renderer's own names were measured when they were given, in this
  // font, and are not measured again at every layout)
  if (a == names_.axis && names_.kept >= 0 && names_.widestFont == a->labelsFont()) {
    widest = std::max(0.0, names_.widest);
  } else {
    for (const QString& t : plain) widest = std::max(widest, fm.horizontalAdvance(t));
    namesMeasured_ += static_cast<size_t>(plain.size());
  }
  const double room = labelFit_.gap * plotWidth / labelFit_.span;
  const bool upright = widest + 8 > room;
  if (upright == (a->labelsAngle() != 0) && labelFit_.decided) return;
  labelFit_.decided = true;
  a->setLabelsAngle(upright ? -90 : 0);
  // the texts, padded or plain
  const double need = fm.height() + 2;
  const bool pad = upright && widest < need;
  if (pad == !labelFit_.padded.isEmpty()) return;
  QStringList shown = plain;
  if (pad) {
    const double fig = std::max(1.0, fm.horizontalAdvance(QChar(0x2007)));
    const int k = static_cast<int>(std::ceil((need - widest) / (2 * fig)));
    const QString side(k, QChar(0x2007));
    for (QString& t : shown) t = side + t + side;
    labelFit_.plain = plain;
    labelFit_.padded = shown;
  } else {
    labelFit_.padded.clear();
  }
  if (a == names_.axis) {
    showOwnNames(shown);
  } else if (auto* cat = qobject_cast<QBarCategoryAxis*>(a)) {
    for (QString& t : shown) t = richFromPlain(t);
    cat->setCategories(shown);
  } else if (auto* ca = qobject_cast<QCategoryAxis*>(a)) {
    const QStringList now = ca->categoriesLabels();
    for (qsizetype i = 0; i < now.size() && i < shown.size(); ++i) ca->replaceLabel(now[i], richFromPlain(shown[i]));
  }
}

// ---- names drawn by the renderer

QStringList ChartRenderer::axisNames(const QAbstractAxis* a) const {
  if (a && a == names_.axis) return names_.shown;
  QStringList names;
  if (auto* ca = qobject_cast<QCategoryAxis*>(const_cast<QAbstractAxis*>(a))) names = ca->categoriesLabels();
  else if (auto* cat = qobject_cast<QBarCategoryAxis*>(const_cast<QAbstractAxis*>(a))) names = cat->categories();
  for (QString& t : names) t = plainFromRich(t);
  return names;
}

double ChartRenderer::namesLineHeight(const QAbstractAxis* a, qsizetype most, double margin) {
  double line = 0;
  if (!a) return line;
  QTextDocument doc;
  doc.setDefaultFont(a->labelsFont());
  doc.setDocumentMargin(margin);
  const QStringList texts = axisNames(a);
  for (qsizetype i = 0; i < texts.size() && i < most; ++i) {
    doc.setPlainText(texts[i]);
    line = std::max(line, doc.size().height());
    ++namesMeasured_;
  }
  return line;
}

void ChartRenderer::ownNames(QAbstractAxis* a, bool bottom, std::vector<std::pair<QString, double>> names) {
  auto* cat = qobject_cast<QCategoryAxis*>(a);
  if (!cat || names.empty()) return;
  names_ = OwnNames{};
  names_.axis = a;
  names_.bottom = bottom;
  names_.at.reserve(names.size());
  const QFontMetricsF fm(a->labelsFont());
  double widest = -1;
  for (qsizetype i = 0; i < static_cast<qsizetype>(names.size()); ++i) {
    names_.at.push_back(names[static_cast<size_t>(i)].second);
    names_.plain << names[static_cast<size_t>(i)].first;
    const double w = fm.horizontalAdvance(names_.plain.back());
    if (w > widest) {
      widest = w;
      names_.kept = i;
    }
  }
  namesMeasured_ += names.size();
  names_.widestFont = a->labelsFont();
  names_.widest = widest;
  names_.shown = names_.plain;
  names_.items.assign(names.size(), nullptr);
  QChart* c = view_->chart();
  const QBrush brush(a->labelsColor());
  for (size_t i = 0; i < names.size(); ++i) {
    if (static_cast<qsizetype>(i) == names_.kept) continue;
    auto* t = new QGraphicsSimpleTextItem(c);
    t->setFont(a->labelsFont());
    t->setBrush(brush);
    t->setText(names_.plain[static_cast<qsizetype>(i)]);
    t->setVisible(false);   // until placed
    names_.items[i] = t;
  }
  // (the library reads its names as rich text; the renderer's show them as
  // they are, and so does the one it holds)
  names_.ticks = new QGraphicsPathItem(c);
  names_.ticks->setPen(a->linePen());
  names_.ticks->setVisible(false);
  cat->append(richFromPlain(names_.plain[names_.kept]), names_.at[static_cast<size_t>(names_.kept)]);
}

void ChartRenderer::showOwnNames(const QStringList& shown) {
  auto* cat = qobject_cast<QCategoryAxis*>(names_.axis);
  if (!cat || shown.size() != names_.plain.size()) return;
  const QStringList now = cat->categoriesLabels();
  if (!now.isEmpty()) cat->replaceLabel(now.front(), richFromPlain(shown[names_.kept]));
  for (size_t i = 0; i < names_.items.size(); ++i)
    if (names_.items[i]) names_.items[i]->setText(shown[static_cast<qsizetype>(i)]);
  names_.shown = shown;
  names_.itemSize.clear();
}

namespace {
// The marks of an axis of names, from the plot area's edge outwards (as
// long as the library's).
constexpr double kTickLength = 4;
}  // namespace

void ChartRenderer::placeOwnNames() {
  if (!names_.axis || names_.kept < 0) return;
  QChart* c = view_->chart();
  const QRectF plot = c->plotArea();
  double lo = 0, hi = 0;
  if (!plot.isValid() || !axisSpan(names_.axis, lo, hi) || !(hi > lo)) return;
  // the library's item of the name the axis holds: where it stands and the
  // room its rich text takes round the text (its margins)
  const QString keptText = names_.shown[names_.kept].simplified();
  QGraphicsTextItem* kept = nullptr;
  for (QGraphicsItem* it : c->childItems()) {
    std::vector<QGraphicsItem*> todo{it};
    while (!todo.empty() && !kept) {
      QGraphicsItem* x = todo.back();
      todo.pop_back();
      if (auto* t = dynamic_cast<QGraphicsTextItem*>(x); t && t->isVisible() && t->toPlainText().simplified() == keptText &&
                                                         t->rotation() == names_.axis->labelsAngle()) {
        const QRectF r = c->mapFromScene(t->sceneBoundingRect()).boundingRect();
        if (names_.bottom ? r.top() >= plot.bottom() - 1 : r.right() <= plot.left() + 1) kept = t;
      }
      for (QGraphicsItem* ch : x->childItems()) todo.push_back(ch);
    }
    if (kept) break;
  }
  const bool shownAxis = names_.axis->isVisible() && names_.axis->labelsVisible() && kept;
  if (!shownAxis) {
    for (QGraphicsSimpleTextItem* t : names_.items)
      if (t) t->setVisible(false);
    names_.ticks->setVisible(false);
    return;
  }
  QPainterPath ticks;
  const QRectF keptBox = c->mapFromScene(kept->sceneBoundingRect()).boundingRect();
  // where the library's item sets its text's first line (its margin)
  QPointF origin(1, 1);
  if (QTextDocument* d = kept->document()) {
    const QTextBlock b = d->begin();
    if (b.isValid() && b.layout() && b.layout()->lineCount() > 0)
      origin = d->documentLayout()->blockBoundingRect(b).topLeft() + b.layout()->lineAt(0).position();
  }
  const double angle = names_.axis->labelsAngle();
  const double rad = angle * M_PI / 180;
  const double sn = std::fabs(std::sin(rad)), cs = std::fabs(std::cos(rad));
  const double scale = (names_.bottom ? plot.width() : plot.height()) / (hi - lo);
  // the library's item of a text: a rich text item of its font and margin
  // as wide as the text measures there
  QGraphicsTextItem probe;
  probe.document()->setDocumentMargin(kept->document() ? kept->document()->documentMargin() : 0.5);
  probe.setFont(names_.axis->labelsFont());
  auto itemSize = [&](const QGraphicsSimpleTextItem* t) {
    const QSizeF text = t->boundingRect().size();
    auto [at, fresh] = names_.itemSize.try_emplace({text.width(), text.height()});
    if (fresh) {
      probe.setTextWidth(-1);
      probe.setHtml(richFromPlain(t->text()));
      probe.setTextWidth(probe.boundingRect().width());
      at->second = probe.boundingRect().size();
    }
    return at->second;
  };
  for (size_t i = 0; i < names_.items.size(); ++i) {
    QGraphicsSimpleTextItem* t = names_.items[i];
    if (!t) continue;
    const QSizeF item = itemSize(t);
    const double w = item.width(), h = item.height();
    QPointF centre;
    bool inside;
    if (names_.bottom) {
      const double x = (names_.at[i] - lo) * scale + plot.left();
      centre = QPointF(x, keptBox.top() + (w * sn + h * cs) / 2);
      inside = x >= plot.left() - 1 && x <= plot.right() + 1;
      ticks.moveTo(x, plot.bottom());
      ticks.lineTo(x, plot.bottom() + kTickLength);
    } else {
      const double y = plot.bottom() - (names_.at[i] - lo) * scale;
      centre = QPointF(keptBox.right() - (w * cs + h * sn) / 2, y);
      inside = y >= plot.top() - 1 && y <= plot.bottom() + 1;
      ticks.moveTo(plot.left() - kTickLength, y);
      ticks.lineTo(plot.left(), y);
    }
    // (the library sets its items on whole pixels, which keeps the text sharp)
    centre = QPointF(std::round(centre.x() - w / 2) + w / 2, std::round(centre.y() - h / 2) + h / 2);
    QTransform turn;
    turn.rotate(angle);
    turn.translate(-w / 2 + origin.x(), -h / 2 + origin.y());
    t->setTransform(turn);
    t->setPos(centre);
    t->setVisible(inside);
  }
  names_.ticks->setPath(ticks);
  names_.ticks->setVisible(true);
}

QString richFromPlain(const QString& plain) { return plain.toHtmlEscaped(); }

QString plainFromRich(QString rich) {
  rich.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
  return rich.replace("&amp;", "&");
}
