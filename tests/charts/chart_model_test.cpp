// The chart model's own rules: clearing before a drawing, the label list and
// the distinct texts a category axis needs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "charts/chart_model.h"

using namespace chart;

TEST(ChartModel, StartsWithTheFormsSeriesAndOnlyTheBubblesOn) {
  ChartModel m;
  for (int i = 0; i < kSeriesCount; ++i) {
    const auto id = static_cast<SeriesId>(i);
    EXPECT_EQ(m[id].kind, seriesKind(id));
    EXPECT_EQ(m[id].active, id == kBubble1 || id == kBubble2) << seriesName(id);
  }
  EXPECT_EQ(m[kBar1].style.colour, fromColourValue(16740207));   // red 111, green 111, blue 255
  EXPECT_EQ(m[kBubble1].style.colour, kNavy);
  EXPECT_EQ(m.title, " ");
}

TEST(ChartModel, ClearSeriesEmptiesAndSwitchesOffEverythingButKeepsOptions) {
  ChartModel m;
  m.legend.visible = true;
  m.bottom.setTitle("时间");
  m.titleFont = "Sans,14,-1,5,700,0,0,0,0,0";
  for (Series& s : m.series) {
    s.active = true;
    s.add(1, 2);
    s.style.penWidth = 3;
  }
  m.addLabel(1, "a");
  m.bottom.from = 0;
  m.left.from = 0;
  m.left.to = 1.05;
  m.clearSeries();
  // A fixed axis span belongs to one drawing: the next starts from its data.
  EXPECT_TRUE(std::isnan(m.bottom.from));
  EXPECT_TRUE(std::isnan(m.left.from));
  EXPECT_TRUE(std::isnan(m.left.to));
  for (const Series& s : m.series) {
    EXPECT_FALSE(s.active);
    EXPECT_TRUE(s.points.empty());
    EXPECT_EQ(s.style.penWidth, 3);
  }
  EXPECT_TRUE(m.labels.empty());
  EXPECT_FALSE(m.anyActive());
  EXPECT_TRUE(m.legend.visible);
  EXPECT_EQ(m.bottom.title, "时间");
  EXPECT_FALSE(m.titleFont.empty());
}

TEST(ChartModel, AxisTitlesOfOneDrawingGiveWayToTheUsersTitles) {
  ChartModel m;
  m.left.setTitle("人数");   // set by the user on the chart page
  // The survival curves title both axes for their own drawing only.
  m.clearSeries();
  m.bottom.setDrawingTitle("时间");
  m.left.setDrawingTitle("生存率");
  EXPECT_EQ(m.left.title, "生存率");
  m.clearSeries();   // the next procedure's chart
  EXPECT_EQ(m.left.title, "人数");
  EXPECT_TRUE(m.left.titleVisible);
  EXPECT_EQ(m.bottom.title, "");
  EXPECT_FALSE(m.bottom.titleVisible);
  // A title the user types while the curves are shown stays.
  m.left.setDrawingTitle("生存率");
  m.left.setTitle("累积生存率");
  m.clearSeries();
  EXPECT_EQ(m.left.title, "累积生存率");
}

TEST(ChartModel, GapPointsAndLabels) {
  ChartModel m;
  m[kLine1].add(0, 1);
  m[kLine1].addGap();
  m[kLine1].add(2, 3);
  EXPECT_TRUE(std::isnan(m[kLine1].points[1].x));
  m.addLabel(2, "0~");
  m.addLabel(3, "");
  EXPECT_EQ(m.labelAt(2), "0~");
  EXPECT_EQ(m.labelAt(5), "");
}

// Legend columns: one beside the plot, ten above or below it.
TEST(ChartModel, LegendColumns) {
  Legend l;
  const std::pair<LegendPlace, int> cases[] = {{LegendPlace::TopRight, 1}, {LegendPlace::Top, 10},
                                               {LegendPlace::Bottom, 10}, {LegendPlace::Right, 1}};
  for (auto [place, cols] : cases) {
    l.place = place;
    EXPECT_EQ(l.columns(), cols);
  }
}

// Removing the invisible characters gives back every text; all results differ.
TEST(DistinctAxisTexts, KeepsWhatIsShownAndMakesEveryTextDistinct) {
  auto strip = [](std::string s) {
    for (const char* z : {"\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x81\xA0"})
      for (size_t p; (p = s.find(z)) != std::string::npos;) s.erase(p, 3);
    return s;
  };
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", "c"},
      {"", "", ""},
      {"1", "1", "2", "1"},
      {"x", "x\xE2\x80\x8B", "x"},   // an original that looks like a made one
      {"甲", "", "甲", ""},
  };
  for (const auto& in : cases) {
    const auto out = distinctAxisTexts(in);
    ASSERT_EQ(out.size(), in.size());
    std::set<std::string> seen;
    for (size_t i = 0; i < in.size(); ++i) {
      EXPECT_EQ(strip(out[i]), strip(in[i]));
      EXPECT_FALSE(out[i].empty());
      EXPECT_TRUE(seen.insert(out[i]).second) << "repeated text at " << i;
    }
    // A text met for the first time is kept as it is.
    if (!in[0].empty()) EXPECT_EQ(out[0], in[0]);
  }
  // A long run of empty labels stays short (raw bars with "无" labels).
  const auto many = distinctAxisTexts(std::vector<std::string>(100000));
  size_t longest = 0;
  for (const auto& s : many) longest = std::max(longest, s.size());
  EXPECT_LE(longest, 3u * 10);
  EXPECT_EQ(std::set<std::string>(many.begin(), many.end()).size(), many.size());
}
