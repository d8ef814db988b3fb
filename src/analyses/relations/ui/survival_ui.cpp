// Survival module: the compute action, the layout radio buttons and the
// survival curves on the chart tab.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include "analyses/relations/survival.h"
#include "app/core/sheet_numtest.h"
#include "app/core/sheet_store.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

namespace {

bool isChecked(TForm1* f, const char* name) {
  auto* b = f->w<QAbstractButton>(name);
  return b && b->isChecked();
}

// The data row (1 = sheet row 2) of the pos-th non-blank cell of a column.
int rowOfValue(TForm1* f, int col, int pos) {
  const SheetStore& s = f->sheetStore();
  // cells below the column's last text are empty
  const int rows = std::min(f->sheetRowCount(), s.lastRowOf(col) + 1);
  int seen = 0;
  for (int r = 2; r < rows; ++r) {
    if (trim32(s.cell(col, r)).empty()) continue;
    if (++seen == pos) return r - 1;
  }
  return pos;
}

// Fills the chart model with the curves and draws it: the survival chart
// preparation (colours, grids, every series emptied and switched off), the
// line series used in the curve's colour without marks or point symbols,
// the axis titles, and for the group curves the legend at the top right
// inside the plot.
void drawSurvivalChart(TForm1* f, const survival::Chart& c) {
  f->chartPrepare();
  chart::ChartModel& m = f->jgChart1Model;
  m.title = c.title;
  // The life table's intervals label the bottom axis; elsewhere it shows
  // the times.
  m.bottom.labelsFromList = !c.axisLabels.empty();
  for (size_t i = 0; i < c.axisLabels.size(); ++i)
    m.addLabel(static_cast<double>(i + 1), c.axisLabels[i]);
  m.bottom.setDrawingTitle(c.xTitle);
  m.left.setDrawingTitle(c.yTitle);
  // Time starts at 0; the rate spans 0 to 1 with room above the start.
  m.bottom.from = 0;
  m.left.from = 0;
  m.left.to = 1.05;
  static const chart::SeriesId ids[2] = {chart::kLine1, chart::kLine2};
  for (size_t i = 0; i < c.curves.size() && i < 2; ++i) {
    const survival::Curve& k = c.curves[i];
    chart::Series& s = m[ids[i]];
    s.active = true;
    s.title = k.title;
    s.style.colour = chart::Rgb{static_cast<int>((k.colour >> 16) & 0xFF),
                                static_cast<int>((k.colour >> 8) & 0xFF),
                                static_cast<int>(k.colour & 0xFF)};
    s.style.marks = false;
    s.style.pointers = false;
    s.points.reserve(k.points.size());
    for (const auto& p : k.points) s.add(p.first, p.second);
  }
  if (c.legend) {
    m.legend.visible = true;
    m.legend.place = chart::LegendPlace::TopRight;
    m.legend.inside = true;
    if (auto* r = f->w<QRadioButton>("tjttlRadioButton2")) r->setChecked(true);
    if (auto* b = f->w<QCheckBox>("tjtjgtlCheckBox1")) b->setChecked(true);
  }
  f->chartRender();
}

}  // namespace

void TForm1::jsscfxExecute() {
  const bool curve = isChecked(this, "scfxCheckBox1");
  // A text typed among the numbers is named instead of being skipped.
  auto textAmongNumbers = [this](const Tcolarr& arr, size_t used,
                                 const std::vector<std::string>& roles) {
    const std::string bad = survival::nonNumericCell(
        arr, used, roles, [this](int col, int row) { return sheetText(col, row); },
        sheetRowCount() - 1);
    if (!bad.empty()) zmsg::show(this, QString::fromStdString(bad), zmsg::Kind::Warning);
    return !bad.empty();
  };
  survival::Result r;
  switch (scfx_mode) {
    case 1: {
      const bool summarised = isChecked(this, "scfxRadioButton2");
      const Tcolarr arr = grid3toarr(1);
      const std::vector<std::string> roles =
          summarised ? std::vector<std::string>{"生存时间", "死亡数", "删失数"}
                     : std::vector<std::string>{"生存时间", "生存结局"};
      if (textAmongNumbers(arr, roles.size(), roles)) return;
      r = survival::kaplanMeier(arr, summarised, curve, env);
      break;
    }
    case 2:
      r = survival::lifeTable(grid3toarrs(1), curve, env,
                              [this](int col, int pos) { return rowOfValue(this, col, pos); });
      break;
    case 3: {
      const Tcolarr arr = grid3toarr(1);
      if (textAmongNumbers(arr, 0, {"生存时间", "死亡数", "删失数"})) return;
      r = survival::compareGroups(arr, curve, env);
      break;
    }
    default:
      return;
  }
  if (!r.ok) {
    for (const auto& m : r.messages) zmsg::show(this, QString::fromStdString(m), zmsg::Kind::Warning);
    return;
  }
  if (curve) drawSurvivalChart(this, r.chart);
  setjg(std::move(r.html), jgPageControl1->currentIndex());
}

void TForm1::scfxRadioButton1Change() {
  if (!isChecked(this, "scfxRadioButton1")) return;
  ahyjslExecute();
  for (int c = 1; c <= 4; ++c) tickColumn(c, c <= 2);
  if (auto* l = w<QLabel>("scfxLabel1")) l->setText("数据列：C1-生存时间，C2-生存结局");
  if (auto* l = w<QLabel>("scfxLabel2")) {
    l->setText("生存结局：1-死亡，0-删失");
    l->setVisible(true);
  }
}

void TForm1::scfxRadioButton2Change() {
  if (!isChecked(this, "scfxRadioButton2")) return;
  ahyjslExecute();
  for (int c = 1; c <= 4; ++c) tickColumn(c, c <= 3);
  if (auto* l = w<QLabel>("scfxLabel1")) l->setText("C1-生存时间，C2-死亡数，C3-删失数");
  if (auto* l = w<QLabel>("scfxLabel2")) l->setVisible(false);
}

void TForm1::survivalInit() {
  if (auto* a = w<QAction>("jsscfx")) connect(a, &QAction::triggered, this, guarded(&TForm1::jsscfxExecute));
  if (auto* b = w<QRadioButton>("scfxRadioButton1"))
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) scfxRadioButton1Change();
    });
  if (auto* b = w<QRadioButton>("scfxRadioButton2"))
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) scfxRadioButton2Change();
    });
}
