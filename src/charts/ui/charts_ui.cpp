// The main chart's preparation and rebuild, shared by every drawing
// procedure, and the handlers of the chart module.
#include <QAbstractButton>
#include <QChartView>
#include <QPushButton>

#include "app/ui/tform1.h"
#include "charts/ui/chart_render.h"

namespace {
chart::Rgb buttonColour(const TForm1* f, const char* name, chart::Rgb dflt) {
  auto* b = f->w<QPushButton>(name);
  const QVariant v = b ? b->property("color") : QVariant();
  if (!v.isValid()) return dflt;
  const QColor c = v.value<QColor>();
  return chart::Rgb{c.red(), c.green(), c.blue()};
}
bool ticked(const TForm1* f, const char* name) {
  auto* b = f->w<QAbstractButton>(name);
  return b && b->isChecked();
}
}  // namespace

void TForm1::chartsInit() {}

void TForm1::chartPrepare() {
  chart::ChartModel& m = jgChart1Model;
  m.colour = buttonColour(this, "chart1ColorButton1", chart::kWhite);
  m.backColour = buttonColour(this, "chart1ColorButton2", chart::kWhite);
  m.left.grid = ticked(this, "tjtwgyCheckBox1");
  m.left.visible = true;
  m.left.labelsFromList = false;
  m.bottom.grid = ticked(this, "tjtwgxCheckBox1");
  m.bottom.visible = true;
  m.bottom.labelsFromList = true;
  m.clearSeries();
  // back to the size of the chart tab (a dendrogram may have widened it)
  if (jgChart1) jgChart1->setMinimumSize(0, 0);
}

void TForm1::chartRender() {
  if (jgChart1Renderer) jgChart1Renderer->render(jgChart1Model);
}
