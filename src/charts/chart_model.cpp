/*
 * Keeps the fixed table of the chart's series, gives each its starting style and resets the model
 * between drawings. The name and kind lookups and the constructor index the table by SeriesId, so
 * its rows must stay in the enum's order. clearSeries() leaves styles alone, so those set at
 * construction last until a drawing changes them. distinctAxisTexts() uses none of this state and
 * only makes axis texts unique.
 */
#include "charts/chart_model.h"

namespace chart {

namespace {
struct SeriesInfo {
  const char* name;
  SeriesKind kind;
};
constexpr SeriesInfo kInfo[kSeriesCount] = {
    {"jgChart1BarSeries1", SeriesKind::Bar},
    {"jgChart1BarSeries2", SeriesKind::Bar},
    {"jgChart1LineSeries1", SeriesKind::Line},
    {"jgChart1LineSeries2", SeriesKind::Line},
    {"jgChart1BoxAndWhiskerSeries1", SeriesKind::Box},
    {"jgChart1BubbleSeries1", SeriesKind::Bubble},
    {"jgChart1BubbleSeries2", SeriesKind::Bubble},
    {"jgChart1PieSeries1", SeriesKind::Pie},
};
}  // namespace

const char* seriesName(SeriesId id) { return kInfo[id].name; }
SeriesKind seriesKind(SeriesId id) { return kInfo[id].kind; }

ChartModel::ChartModel() {
  for (int i = 0; i < kSeriesCount; ++i) series[i].kind = kInfo[i].kind;
  // The form's own settings of each series.
  series[kBar1].style.colour = Rgb{111, 111, 255};
  series[kBar1].style.marks = true;
  series[kBar2].style.colour = kRed;
  series[kBar2].style.marks = true;
  series[kLine1].style.colour = kRed;
  series[kLine1].style.marks = true;
  series[kLine2].style.colour = kBlue;
  series[kLine2].style.marks = true;
  series[kBox1].style.colour = kBlack;
  series[kPie1].style.marks = true;
  series[kBubble1].style.colour = kNavy;
  series[kBubble2].style.colour = kFuchsia;
  // The two bubble series start switched on (and empty).
  series[kBubble1].active = true;
  series[kBubble2].active = true;
}

void ChartModel::clearSeries() {
  for (Series& s : series) {
    s.active = false;
    s.title.clear();
    s.clear();
  }
  labels.clear();
  // Puts back the user's axis title where setDrawingTitle() had replaced it, and otherwise changes
  // nothing.
  left.endDrawing();
  bottom.endDrawing();
  left.from = bottom.from = std::numeric_limits<double>::quiet_NaN();
  left.to = bottom.to = std::numeric_limits<double>::quiet_NaN();
  left.everyLabel = bottom.everyLabel = false;
}

std::string ChartModel::labelAt(double x) const {
  // Exact comparison, first match wins: x must equal the number given to addLabel(), and a NaN
  // finds nothing.
  for (const AxisLabel& l : labels)
    if (l.x == x) return l.text;
  return {};
}

// A series switched on but empty does not count, so a new model gives false although its bubble
// series are on.
bool ChartModel::anyActive() const {
  for (const Series& s : series)
    if (s.active && !s.points.empty()) return true;
  return false;
}

}  // namespace chart

#include <unordered_set>

namespace chart {

std::vector<std::string> distinctAxisTexts(const std::vector<std::string>& texts) {
  // Invisible characters in UTF-8: zero-width space, non-joiner, joiner and
  // word joiner; the k-th repeat carries k written in base 4 with them, so a
  // long run of equal texts stays short.
  static const char* const kDigit[4] = {"\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D",
                                        "\xE2\x81\xA0"};
  // Holds all input texts from the start, so a lengthened text cannot equal one that comes later
  // in the list.
  std::unordered_set<std::string> seen(texts.begin(), texts.end());
  std::unordered_set<std::string> used;
  std::vector<std::string> out;
  out.reserve(texts.size());
  unsigned long long counter = 0;
  for (const std::string& t : texts) {
    if (!t.empty() && used.insert(t).second) {
      out.push_back(t);
      continue;
    }
    std::string c;
    do {
      c = t;
      // The counter runs on across different texts, and digits go lowest first: 6 appends
      // kDigit[2], then kDigit[1]. A candidate already taken moves on to the next number.
      unsigned long long k = ++counter;
      do {
        c += kDigit[k % 4];
        k /= 4;
      } while (k);
    } while (seen.count(c) || used.count(c));
    used.insert(c);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace chart
