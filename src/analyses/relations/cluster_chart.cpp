#include "analyses/relations/cluster_chart.h"

namespace cluster {

void drawDendrogram(const Dendrogram& d, bool vertical, chart::ChartModel& m) {
  chart::Axis& names = vertical ? m.bottom : m.left;
  chart::Axis& heights = vertical ? m.left : m.bottom;
  names.labelsFromList = true;
  names.visible = true;
  heights.labelsFromList = false;
  heights.visible = true;
  m.title = "聚类分析";
  chart::Series& s = m[chart::kLine1];
  s.style.marks = false;
  s.style.pointers = false;
  s.style.colour = chart::kBlack;
  s.active = true;
  m[chart::kLine2].active = false;
  for (size_t p = 0; p < d.leafLabel.size(); ++p)
    m.addLabel(static_cast<double>(p + 1), d.leafLabel[p]);
  auto point = [&](double pos, double h) {
    if (vertical) s.add(pos, h);
    else s.add(h, pos);
  };
  s.points.reserve(s.points.size() + d.segments.size() * 3);
  for (const Segment& g : d.segments) {
    point(g.pos0, g.h0);
    point(g.pos1, g.h1);
    s.addGap();
  }
}

}  // namespace cluster
