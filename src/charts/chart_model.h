#pragma once
// The main window's chart as plain data: eight logical series, the list of
// axis labels and the chart options.  Drawing procedures fill this model; one
// renderer (charts/ui/chart_render.h) rebuilds the on-screen chart from it, so
// every chart rule can be checked without a display and the options the user
// set survive each rebuild.
//
// How a drawing procedure uses it (from a TForm1 handler):
//
//   chart::ChartModel& m = jgChart1Model;
//   chartPrepare();                 // colours and grid lines from the chart
//                                   // page, label list emptied, every series
//                                   // emptied and switched off
//   m.title = "生存曲线";
//
//   // A step curve: a line series given its corner points, no marks, no symbols.
//   chart::Series& s = m.series[chart::kLine1];
//   s.active = true;
//   s.title = "第一组";
//   s.style.colour = chart::kRed;
//   s.style.marks = false;
//   s.style.pointers = false;
//   s.add(0, 1);
//   s.add(t1, 1);  s.add(t1, S1);  s.add(t2, S1); ...
//   m.bottom.labelsFromList = false;   // the bottom axis shows values
//
//   // A line over labelled positions: one label item per position; the
//   // bottom axis (or the left one) shows the item texts at their X.
//   m.bottom.labelsFromList = true;
//   for (i = 1..r) m.addLabel(i, intervalLabel[i]);
//   s.add(i, S[i]) ...
//   // A gap point (x and y NaN, see chart::kGap) ends a segment, so one line
//   // series can draw many separate segments (a dendrogram).
//
//   // Axis titles, legend:
//   m.bottom.setTitle("时间");  m.left.setTitle("生存率");
//   m.legend.visible = true; m.legend.place = chart::LegendPlace::TopRight;
//   m.legend.inside = true;     // or tick the chart page's controls
//                               // (tjttlRadioButton2, tjtjgtlCheckBox1)
//
//   chartRender();                  // rebuilds jgChart1 from the model
//   setjg(html, jgPageControl1->currentIndex());   // keep the tab in front
//
// chartPrepare() and chartRender() are TForm1 methods (src/charts/ui/); the
// model itself is the member jgChart1Model.  The option fields (title font,
// axis titles and fonts, legend, anti-aliasing, colours) are the user's: a
// procedure sets only what its chart needs and leaves the others alone.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace chart {

// A colour as red, green and blue, 0..255 each.
struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// A colour given as one number: red + 256 * green + 65536 * blue.
constexpr Rgb fromColourValue(std::uint32_t v) {
  return Rgb{static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
             static_cast<int>((v >> 16) & 0xFF)};
}
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kNavy{0, 0, 128};
inline constexpr Rgb kFuchsia{255, 0, 255};

// X and Y of a gap point: the line series breaks there.
inline constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

enum class SeriesKind { Bar, Line, Box, Bubble, Pie };

// The eight series of the chart, in a fixed order.
enum SeriesId : int {
  kBar1,     // jgChart1BarSeries1
  kBar2,     // jgChart1BarSeries2
  kLine1,    // jgChart1LineSeries1
  kLine2,    // jgChart1LineSeries2
  kBox1,     // jgChart1BoxAndWhiskerSeries1
  kBubble1,  // jgChart1BubbleSeries1
  kBubble2,  // jgChart1BubbleSeries2
  kPie1,     // jgChart1PieSeries1
  kSeriesCount
};
// The object name of a series ("jgChart1BarSeries1", ...).
const char* seriesName(SeriesId id);
SeriesKind seriesKind(SeriesId id);

// The five values of one box: whisker ends, quartiles and median.
struct BoxValues {
  double low = 0, q1 = 0, median = 0, q3 = 0, high = 0;
};

struct ChartPoint {
  double x = 0;
  double y = 0;          // bar height, line / bubble Y, pie slice value
  double size = 0;       // bubble radius, in X-axis units
  BoxValues box;         // box series only
  std::string label;     // pie slice name (other kinds: unused)
};

// What a pie slice's mark shows.
enum class PieMark { Value, Percent, Label, LabelValue, LabelPercent };

struct SeriesStyle {
  Rgb colour;                 // bar fill, line pen, bubble brush and pen,
                              // box outline and whiskers
  bool outline = true;        // bars: outline pen solid (true) or none
  int penWidth = 1;           // lines: pen width in pixels (1..10)
  bool marks = false;         // value marks (data labels) shown
  bool pointers = true;       // lines: point symbols shown
  int barWidth = 70;          // bars: width in percent of the slot (1..100)
  int barOffset = 0;          // bars: shift in percent of the slot (-100..100)
  Rgb medianColour = kBlack;  // box: median line
  Rgb boxFill = kWhite;       // box: fill
  PieMark pieMark = PieMark::Value;
};

struct Series {
  SeriesKind kind = SeriesKind::Line;
  bool active = false;
  std::string title;               // legend text ("": no legend entry)
  std::vector<ChartPoint> points;
  SeriesStyle style;

  void clear() { points.clear(); }
  // One point (x, y); for a pie, y is the slice value and label its name.
  void add(double x, double y, std::string label = {}) {
    ChartPoint p;
    p.x = x;
    p.y = y;
    p.label = std::move(label);
    points.push_back(std::move(p));
  }
  void addBubble(double x, double y, double radius) {
    ChartPoint p;
    p.x = x;
    p.y = y;
    p.size = radius;
    points.push_back(std::move(p));
  }
  void addBox(double x, const BoxValues& b) {
    ChartPoint p;
    p.x = x;
    p.y = b.median;
    p.box = b;
    points.push_back(std::move(p));
  }
  void addGap() { add(kGap, kGap); }
};

// One item of the axis-label list: the text shown at position x of the axis
// that takes its marks from the list.
struct AxisLabel {
  double x = 0;
  std::string text;
};

struct Axis {
  bool visible = true;
  bool grid = false;             // grid lines at the marks
  bool labelsFromList = false;   // marks are the texts of the label list
  std::string title;             // shown when titleVisible
  bool titleVisible = false;
  std::string titleFont;         // font description (QFont::toString), "" default
  std::string markFont;
  // First and last value of a value axis (NaN: from the data).  With both
  // given the axis spans exactly from..to with round steps from `from`.  Set
  // per drawing: clearSeries() resets them.
  double from = std::numeric_limits<double>::quiet_NaN();
  double to = std::numeric_limits<double>::quiet_NaN();
  // The axis names every label of the list (up to a few thousand), where
  // other axes name a few hundred at most: a dendrogram's chart grows to
  // hold its leaves' names.  Set per drawing: clearSeries() resets it.
  bool everyLabel = false;
  // The title the user gives the axis on the chart page; it stays for every
  // later chart.
  void setTitle(std::string t) {
    title = std::move(t);
    titleVisible = true;
    visible = true;
    drawingTitle = false;
  }
  // A title for one drawing (the survival curves' 时间 and 生存率; "" for
  // none, as the dendrogram and the frequency histogram have):
  // endDrawing(), called by clearSeries(), gives the axis back the title the
  // user set, so the next chart (a dendrogram, a box plot) is not labelled
  // with another procedure's quantities, and the chart module's charts show
  // the user's titles again.
  void setDrawingTitle(std::string t) {
    if (!drawingTitle) {
      savedTitle = title;
      savedTitleVisible = titleVisible;
      drawingTitle = true;
    }
    titleVisible = !t.empty();
    title = std::move(t);
    visible = true;
  }
  void endDrawing() {
    if (!drawingTitle) return;
    title = savedTitle;
    titleVisible = savedTitleVisible;
    drawingTitle = false;
  }
  bool drawingTitle = false;
  std::string savedTitle;
  bool savedTitleVisible = false;
};

enum class LegendPlace { TopRight, Top, Bottom, Right };

struct Legend {
  bool visible = false;
  LegendPlace place = LegendPlace::TopRight;
  bool inside = false;   // drawn inside the plot area
  // Columns of legend entries: one at the right, ten at the top and bottom.
  int columns() const { return place == LegendPlace::Top || place == LegendPlace::Bottom ? 10 : 1; }
};

struct ChartModel {
  ChartModel();

  std::string title = " ";
  std::string titleFont;        // font description, "" for the default
  Rgb colour = kWhite;          // chart background
  Rgb backColour = kWhite;      // plot-area background
  bool antialias = false;
  Axis left;
  Axis bottom;
  Legend legend;
  std::array<Series, kSeriesCount> series;
  std::vector<AxisLabel> labels;   // the axis-label list

  Series& operator[](SeriesId id) { return series[id]; }
  const Series& operator[](SeriesId id) const { return series[id]; }

  // Empties and switches off every series, drops their legend texts (each
  // drawing names its own series, or leaves them out of the legend), empties
  // the label list and lets both axes start from the data again (what every
  // drawing procedure does first).  Styles, the user's titles and options
  // stay.
  void clearSeries();
  void addLabel(double x, std::string text) { labels.push_back({x, std::move(text)}); }
  // The label text at position x ("" when the list has none there).
  std::string labelAt(double x) const;
  bool anyActive() const;
};

// Texts for a category axis, which keeps only distinct, non-empty texts: an
// empty or repeated text gets invisible characters (zero-width spaces and
// joiners) appended until it differs from every other; what is shown stays.
std::vector<std::string> distinctAxisTexts(const std::vector<std::string>& texts);

// Bar-width and line-width limits of the option boxes.
inline constexpr int kMinBarWidth = 1, kMaxBarWidth = 100;
inline constexpr int kMinPenWidth = 1, kMaxPenWidth = 10;

}  // namespace chart
