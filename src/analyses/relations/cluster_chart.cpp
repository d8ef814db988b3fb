#include "analyses/relations/cluster_chart.h"

#include <vector>

namespace cluster {

void drawDendrogram(const Dendrogram& d, bool vertical, chart::ChartModel& m) {
  chart::Axis& names = vertical ? m.bottom : m.left;
  chart::Axis& heights = vertical ? m.left : m.bottom;
  names.labelsFromList = true;
  names.everyLabel = true;   // the chart grows to show every leaf's name
  names.visible = true;
  heights.labelsFromList = false;
  heights.visible = true;
  heights.from = 0;   // the leaves stand on the axis
  m.title = "聚类分析";
  // The dendrogram's axes have no titles and its line no legend entry: the
  // names and heights speak for themselves.
  names.setDrawingTitle("");
  heights.setDrawingTitle("");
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
  // One unbroken line through the whole tree: from each merge's middle
  // along its bar to a child, down to the child's top, through the child's
  // own subtree, back up, on to the other child, and back to the middle.
  // Retraced lines look the same as the separate segments, and one line is
  // drawn at once however many leaves there are.
  const int M = static_cast<int>(d.mergePos.size());
  if (M == 0) return;
  const int N = M + 1;
  s.points.reserve(s.points.size() + static_cast<size_t>(M) * 7 + 1);
  // leaf positions by item
  std::vector<double> leafPos(N + 1, 0);
  for (size_t p = 0; p < d.leafItem.size(); ++p) leafPos[d.leafItem[p]] = static_cast<double>(p + 1);
  struct Frame {
    int merge;
    int stage;   // 0: first child next, 1: second child next, 2: done
  };
  auto childOf = [&](int c, int t) { return t == 0 ? d.children[c].first : d.children[c].second; };
  std::vector<Frame> stack{{M - 1, 0}};
  point(d.mergePos[M - 1], d.mergeHeight[M - 1]);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const int c = f.merge;
    const double h = d.mergeHeight[c];
    if (f.stage == 2) {
      point(d.mergePos[c], h);
      stack.pop_back();
      if (!stack.empty()) {
        // back up to the parent's bar
        const Frame& up = stack.back();
        point(d.mergePos[c], d.mergeHeight[up.merge]);
        ++stack.back().stage;
      }
      continue;
    }
    const int child = childOf(c, f.stage);
    if (child <= N) {
      const double x = leafPos[child];
      point(x, h);
      point(x, 0);
      point(x, h);
      ++f.stage;
    } else {
      const int m = child - N - 1;
      point(d.mergePos[m], h);
      point(d.mergePos[m], d.mergeHeight[m]);
      stack.push_back({m, 0});
    }
  }
}

}  // namespace cluster
