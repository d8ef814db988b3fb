#pragma once
// Rebuilds the main window's chart (a QChartView) from a chart::ChartModel.
//
// The eight named Qt series stay the same objects for the life of the
// window; each rebuild empties them, fills those whose model series is active
// and holds points, adds them to the chart, and makes new axes.  A few things
// the chart library does not do by itself are done here:
//   - bubbles: radii are in X-axis units, so marker sizes are recomputed from
//     the plot area whenever it changes, and the X range is widened by the
//     largest radius; points of one radius share one scatter series;
//   - box plots: the median line gets its own colour from an overlaid line;
//   - bars whose value marks the library draws: the slots' range leaves
//     room for the marks of the first and last bars (roomForEndMarks);
//   - value axes: round marks named in plain digits, the range rounded out
//     only where that leaves little of the plot unused;
//   - a gap point (NaN) in a line series breaks the line (extra line pieces);
//   - the legend is the renderer's own, placed against the plot area whenever
//     that changes: one entry per named series, per box, per slice, or per
//     point of a scatter chart's first series;
//   - category axes drop repeated and empty texts: every label is made
//     distinct with invisible characters, which shows the same text;
//   - many bars, long lines and large scatter series are drawn by
//     one item of the chart (DenseLayer, charts/ui/chart_layer.h) instead
//     of the library's item per bar or point;
//   - an axis naming every one of hundreds of labels (a dendrogram's
//     leaves) holds only its widest name, which gives the axis its room as
//     all of them would; the others are simple text items of the renderer,
//     placed as the library places that one (OwnNames).
#include <QObject>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "charts/chart_model.h"
#include "charts/ui/chart_layer.h"

class QChartView;
class QAbstractSeries;
class QScatterSeries;
class QValueAxis;
class QCategoryAxis;
class QAbstractAxis;

// Scatter series of more points than this are drawn without an item per
// point (by the chart's DenseLayer, as are bar series of more than kBarLimit
// slots and line series of more than kLineLimit points).
inline constexpr int kScatterItemLimit = static_cast<int>(kDenseLimit);

// The chart library reads its titles and axis names as rich text: a text of
// the user's goes there escaped, so that "<30岁" or "A&B" shows as typed, and
// is read back as the text it stands for.
QString richFromPlain(const QString& plain);
QString plainFromRich(QString rich);

class ChartRenderer : public QObject {
  Q_OBJECT
 public:
  // `series` are the eight named series in chart::SeriesId order; they must
  // be children of the view's chart.
  ChartRenderer(QChartView* view, const std::array<QAbstractSeries*, chart::kSeriesCount>& series,
                QObject* parent = nullptr);

  // `layOutNow`: the chart is laid out before it returns, and its names
  // along the bottom turned by the room its plot area gives them; else by
  // the room the view's width gives them, the chart laid out on the event
  // loop's next turn (once instead of twice).
  void render(const chart::ChartModel& m, bool layOutNow = true);

  // The axes of the last rebuild (nullptr when the chart has none).
  QAbstractAxis* bottomAxis() const { return bottom_; }
  QAbstractAxis* leftAxis() const { return left_; }
  // Marker diameter in pixels of a bubble radius at the current plot size.
  double bubbleDiameter(double radius) const;
  // Where the legend stands in chart coordinates; empty while none is shown.
  QRectF ownLegendRect() const;
  // The value marks drawn at the last paint: text and place in the view.
  std::vector<std::pair<QString, QRectF>> drawnMarks() const;
  // The legend's entries as shown, in order.
  QStringList legendTexts() const;
  // What the chart draws without the library's items.
  const DenseLayer& denseLayer() const { return *layer_; }
  // The names along an axis of named positions as shown, whether the axis
  // holds them (a category axis) or the renderer draws them (OwnNames).
  QStringList axisNames(const QAbstractAxis* a) const;
  // The height of a line of the names along `a` as their items lay it out
  // (Chinese drawn in a fallback font makes it taller than the font's own
  // line), of the first `most` of them: each laid out as a text document of
  // the axis's font with a margin of `margin`, as the library lays out its
  // items.
  double namesLineHeight(const QAbstractAxis* a, qsizetype most, double margin);
  // How many names the renderer has measured (a name's width or its line's
  // height) since it was made: measuring is the costly part of a chart of
  // many names, which should measure each of them once a turn at most.
  size_t namesMeasured() const { return namesMeasured_; }

 private:
  void detachAll();
  void show(QAbstractSeries* s);
  // A rebuild, by chart kind: each adds its series and gathers what the
  // axes and the legend need (Build, in chart_render.cpp).
  struct Build;
  void addBars(Build& b);
  void addBoxes(Build& b);
  void addLines(Build& b);
  void addBubbles(Build& b);
  void addPie(Build& b);
  void addAxes(Build& b);
  QAbstractAxis* slotsAxis(const Build& b);
  QAbstractAxis* positionsAxis(const Build& b, std::vector<std::pair<QString, double>>& own);
  void roomForEndNames(QCategoryAxis* ca, const chart::Axis& spec, double gap, double& lo, double& hi);
  void valueRange(const Build& b, double& lo, double& hi) const;
  QAbstractAxis* valuesAxis(const Build& b, std::vector<std::pair<QString, double>>& own);
  void addLegend(const Build& b);
  void placeLegend();
  struct LegendEntry {
    QString text;
    QColor colour;
  };
  void buildOwnLegend(const std::vector<LegendEntry>& entries, size_t total);
  QSizeF legendSize() const;
  void resizeBubbles();
  void fitLabels(double plotWidth);
  bool axisSpan(QAbstractAxis* a, double& lo, double& hi) const;
  void roomForEndMarks(double plotWidth);
  class MarkLayer;
  MarkLayer* marks_ = nullptr;
  MarkLayer& markLayer();   // made at the first use after a rebuild

  QChartView* view_;
  std::array<QAbstractSeries*, chart::kSeriesCount> named_;
  std::vector<QAbstractSeries*> extra_;   // pieces and groups made by the renderer
  struct Bubble {
    class QXYSeries* series;
    double radius;
  };
  std::vector<Bubble> bubbles_;
  DenseLayer* layer_ = nullptr;
  QAbstractAxis* bottom_ = nullptr;
  QAbstractAxis* left_ = nullptr;
  // Bars whose value marks the chart library draws: it centres each over
  // its bar and cuts it at the plot's edge.  A hidden value axis attached
  // beside the bottom axis sets the range of both, the slots and room past
  // them for the marks of the first and last bars (roomForEndMarks, at every
  // layout); `slotMarks_` holds where each mark stands in slots and half
  // its width in pixels.
  QValueAxis* slotRuler_ = nullptr;
  size_t rulerSlots_ = 0;
  struct SlotMark {
    double at;
    double half;
  };
  std::vector<SlotMark> slotMarks_;
  double xMin_ = 0, xMax_ = 1;
  chart::Legend legend_;
  class QGraphicsRectItem* ownLegend_ = nullptr;
  struct OwnEntry {
    class QGraphicsRectItem* box;
    class QGraphicsSimpleTextItem* text;
  };
  std::vector<OwnEntry> ownEntries_;

  // The bottom axis of named positions: its axis, the smallest distance of
  // two names and the axis's span (in axis units), the names as given and,
  // while upright and padded, as shown.
  struct LabelFit {
    QAbstractAxis* axis = nullptr;
    double gap = 1;
    double span = 1;
    QStringList plain, padded;
    bool decided = false;
  };
  LabelFit labelFit_;

  // The names of an axis naming every label beyond kLibraryNames of them:
  // the axis holds the widest (`kept`) as a category; the others are simple
  // text items, centred where the library centres a name and turned as it
  // turns them (placeOwnNames, after every layout).
  struct OwnNames {
    QAbstractAxis* axis = nullptr;
    bool bottom = true;
    std::vector<double> at;           // positions, rising
    QStringList plain, shown;         // the names as given and as shown (padded)
    qsizetype kept = -1;
    // the widest name's width in this font (that of `kept`)
    QFont widestFont;
    double widest = -1;
    std::vector<class QGraphicsSimpleTextItem*> items;   // nullptr at `kept`
    class QGraphicsPathItem* ticks = nullptr;             // a mark at each of them
    // the size of the library's item of a name, by the size of its text
    // (names of equal widths have items of equal sizes)
    std::map<std::pair<double, double>, QSizeF> itemSize;
  };
  OwnNames names_;
  size_t namesMeasured_ = 0;
  void ownNames(QAbstractAxis* a, bool bottom, std::vector<std::pair<QString, double>> names);
  void showOwnNames(const QStringList& shown);
  void placeOwnNames();
};
