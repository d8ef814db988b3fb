#pragma once
// The dendrogram on the main chart's model.
#include "analyses/relations/cluster.h"
#include "charts/chart_model.h"

namespace cluster {

// Draws `d` on the first line series of `m` (after the chart was prepared:
// series emptied, colours and grid lines set): title "聚类分析", black lines
// without marks or points, the leaves' names in the label list at their
// positions.  The tree is one unbroken line that covers every segment of the
// dendrogram (the bars partly twice); the height axis starts at 0, where the
// leaves stand.  Vertical: positions along the bottom axis, heights up the
// left axis; otherwise the other way round.
void drawDendrogram(const Dendrogram& d, bool vertical, chart::ChartModel& m);

}  // namespace cluster
