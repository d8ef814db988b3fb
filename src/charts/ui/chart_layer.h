#pragma once
// The series of a chart too large for the chart library's item per bar or
// per point (thousands of bars, long lines, scatter clouds) are drawn by one
// item of the chart, in one pass over the data at each paint:
//   - bars: where a bar is narrower than a few pixels, each pixel column is
//     filled as far as the bars in it reach (a bar of a fraction of a pixel
//     would otherwise vanish), wider ones as rectangles, outlined where they
//     are wide enough to show colour inside the outline;
//   - lines: the line as the chart library draws it, the points of one
//     pixel column merged into the first, lowest, highest and last of them,
//     and the point symbols (one per pixel: a symbol drawn again where one
//     stands changes nothing); their value marks are the renderer's;
//   - scatter points and bubbles: one filled circle per occupied pixel;
//   - a pie of many slices: the slices as the chart library draws them, and
//     of their marks (each on an arm, as the library places them) those
//     that do not cover a mark already drawn.
// Positions come from the axes' ranges and the plot area at the time of the
// paint, so a resize only paints again.
#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <array>
#include <memory>
#include <utility>
#include <vector>

class QChart;
class QAbstractAxis;

// Scatter series with value marks of more points than this are drawn by the
// layer; so are pies of more slices than kPieItemLimit.
inline constexpr size_t kDenseLimit = 2000;
inline constexpr size_t kPieItemLimit = 100;
// Scatter series without value marks, and lines, of more points than this
// are drawn by the layer (the library took 0.05 to 0.2 s for 1,000 points).
inline constexpr size_t kScatterLimit = 100;
inline constexpr size_t kLineLimit = 100;
// Bar series of more slots than this are drawn by the layer: the library
// makes a bar item and a text item per bar at every build (60-120 ms for
// 1,000 bars).
inline constexpr size_t kBarLimit = 100;
// Bars narrower than this many pixels are drawn without their outline (it
// would leave no colour inside).
inline constexpr double kOutlineMinWidth = 4;

class DenseLayer : public QGraphicsItem {
 public:
  explicit DenseLayer(QChart* chart);

  struct Bars {
    std::vector<double> values;   // one per slot, slot i centred at X = i
    QColor colour;
    double from = -0.35, to = 0.35;   // the bar's extent around its slot's centre
    QPen outline = Qt::NoPen;         // round each bar wide enough to show it
  };
  // Points written after their room is made (resize leaves it untouched).
  template <class T>
  struct Unset : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Unset<U>;
    };
    template <class U, class... A>
    void construct(U* p, A&&... a) {
      if constexpr (sizeof...(A) > 0) ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
  };
  using Points = std::vector<QPointF, Unset<QPointF>>;
  struct Line {
    Points points;   // a non-finite point ends a piece
    QPen pen;
    bool symbols = true;
    double symbolRadius = 5;   // in pixels
  };
  struct Dots {
    std::vector<QPointF> points;
    double radius = 0;   // in X-axis units
    QColor colour;
    QPen outline = Qt::NoPen;   // round each circle, as the library's marker
  };

  struct Slice {
    double value = 0;   // 0 or more
    QColor colour;
    QString mark;
  };
  struct Pie {
    std::vector<Slice> slices;
    double size = 0.8;   // the diameter as a share of the plot area's smaller side
    bool marks = false;
    QFont font;
    QColor markColour;
    QPen border;
  };

  void clear();
  void setPie(Pie p) { pie_ = std::move(p); }
  const Pie& pie() const { return pie_; }
  // The slices' marks drawn at the last paint.
  size_t pieMarksDrawn() const { return pieMarks_; }
  void addBars(Bars b) {
    bars_.push_back(std::move(b));
    reachFor_ = {};
  }
  void addLine(Line l) { lines_.push_back(std::move(l)); }
  void addDots(Dots d) { dots_.push_back(std::move(d)); }
  bool empty() const { return bars_.empty() && lines_.empty() && dots_.empty() && pie_.slices.empty(); }
  // The axes positions are read from; a category axis of bars spans slots
  // -0.5 .. slotCount-0.5.
  void setAxes(QAbstractAxis* x, QAbstractAxis* y, size_t slotCount);
  // The number of values or points it holds.
  size_t count() const;
  const std::vector<Bars>& bars() const { return bars_; }
  // Where the bars stand in each pixel column of the plot area at its
  // present size: column c (from the pixel `left`) is covered from row
  // top[c] down to bottom[c] (top > bottom where no bar stands); of the
  // bars whose middle falls in it, high[c] reaches highest above 0 and
  // low[c] lowest below it (set -1: none).
  struct Reach {
    struct End {
      int set = -1;
      size_t index = 0;
    };
    int left = 0;
    std::vector<double> top, bottom;
    std::vector<End> high, low;
    bool clear(const QRectF& r) const;   // no bar under the rectangle
  };
  // Made at the first call after a change of the bars, axes or plot area;
  // nullptr while nothing can be placed.
  const Reach* barReach() const;

  // Marker diameter in pixels of a radius in X units on a plot `plotWidth`
  // wide spanning `span` units (at least 3 pixels, at most four times the
  // plot's larger side).
  static double diameter(double radius, double span, double plotWidth, double plotHeight);

  QRectF boundingRect() const override;
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
  // The chart's size changed: bounds and picture follow.
  void chartResized();

 private:
  struct Map;
  bool mapping(Map& m) const;
  void paintBars(QPainter* p, const Map& m) const;
  void paintLine(QPainter* p, const Map& m, const Line& l) const;
  void paintDots(QPainter* p, const Map& m, const Dots& d) const;
  void paintPie(QPainter* p);

  QChart* chart_;
  QAbstractAxis* x_ = nullptr;
  QAbstractAxis* y_ = nullptr;
  size_t slots_ = 0;
  std::vector<Bars> bars_;
  std::vector<Line> lines_;
  std::vector<Dots> dots_;
  Pie pie_;
  size_t pieMarks_ = 0;
  QRectF bounds_;
  mutable Reach reach_;
  mutable std::array<double, 8> reachFor_{};   // the plot area and scales it was made for
};
