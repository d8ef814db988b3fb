// Survival module: the compute action, the layout radio buttons and the
// survival curves on the chart tab.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <vector>

#include "analyses/relations/survival.h"
#include "app/core/huge_pages.h"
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
// The points of the curves as the chart model holds them: a curve of many
// points is megabytes, made on the thread that computed it.
std::vector<std::vector<chart::ChartPoint>> curvePoints(const survival::Chart& c) {
  std::vector<std::vector<chart::ChartPoint>> out;
  for (size_t i = 0; i < c.curves.size() && i < 2; ++i) {
    const auto& from = c.curves[i].points;
    std::vector<chart::ChartPoint> pts;
    pts.reserve(from.size());
    adviseHugePages(pts.data(), from.size() * sizeof(chart::ChartPoint));
    for (const auto& p : from) {
      chart::ChartPoint q;
      q.x = p.first;
      q.y = p.second;
      pts.push_back(std::move(q));
    }
    out.push_back(std::move(pts));
  }
  return out;
}

void drawSurvivalChart(TForm1* f, const survival::Chart& c,
                       std::vector<std::vector<chart::ChartPoint>> points) {
  f->chartPrepare();
  chart::ChartModel& m = f->jgChart1Model;
  m.title = c.title;
  // The life table's intervals label the bottom axis; elsewhere it shows
  // the times.
  m.bottom.labelsFromList = !c.axisLabels.empty();
  m.labels.reserve(m.labels.size() + c.axisLabels.size());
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
    s.points = std::move(points[i]);
  }
  if (c.legend) {
    m.legend.visible = true;
    m.legend.place = chart::LegendPlace::TopRight;
    m.legend.inside = true;
    // The chart page's legend controls show it, set without a word: each of
    // them draws the chart again when it changes (three times over, the first
    // time, a chart of a hundred thousand points each).
    std::vector<QAbstractButton*> quiet;
    for (const char* name : {"tjttlRadioButton1", "tjttlRadioButton2", "tjttlRadioButton3", "tjttlRadioButton4",
                             "tjttlRadioButton5", "tjtjgtlCheckBox1"})
      if (auto* b = f->w<QAbstractButton>(name)) {
        if (!b->signalsBlocked()) quiet.push_back(b);
        b->blockSignals(true);
      }
    if (auto* r = f->w<QRadioButton>("tjttlRadioButton2")) r->setChecked(true);
    if (auto* b = f->w<QCheckBox>("tjtjgtlCheckBox1")) b->setChecked(true);
    for (QAbstractButton* b : quiet) b->blockSignals(false);
  }
  f->chartRender();
}

}  // namespace

// Values read above which a survival procedure runs on a thread of its own,
// the window answering while it computes and writes its report.
constexpr size_t kValuesAside = 20000;
// Cells of its long table (a row a subject at least) above which it does so
// too: the comparison of many groups writes a wide row for every subject, so
// that five groups of 1,000 subjects make a report of megabytes.
constexpr size_t kCellsAside = 120000;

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
  // The procedure, given where to hand the beginning of its report.
  std::function<survival::Result(const survival::Lead&, ReportEnv&)> run;
  std::function<survival::Result()> refusal;   // the messages of a refusal made aside, made again
  size_t values = 0;
  bool aside = false;
  switch (scfx_mode) {
    case 1: {
      const bool summarised = isChecked(this, "scfxRadioButton2");
      Tcolarr arr = grid3toarr(1);
      const std::vector<std::string> roles =
          summarised ? std::vector<std::string>{"生存时间", "死亡数", "删失数"}
                     : std::vector<std::string>{"生存时间", "生存结局"};
      if (textAmongNumbers(arr, roles.size(), roles)) return;
      for (const auto& c : arr) values += c.v.size();
      run = [arr = std::move(arr), summarised, curve](const survival::Lead& lead, ReportEnv& e) {
        return survival::kaplanMeier(arr, summarised, curve, e, lead);
      };
      break;
    }
    case 2: {
      auto arr = std::make_shared<const Tcolarrs>(grid3toarrs(1));
      for (const auto& c : *arr) values += c.v.size();
      // The sheet row of a bad cell is looked up in the sheet, on the
      // window's thread: a refusal made aside is made again here.
      aside = values >= kValuesAside;
      run = [this, arr, curve, aside](const survival::Lead& lead, ReportEnv& e) {
        survival::RowOfValue rowOf;
        if (!aside) rowOf = [this](int col, int pos) { return rowOfValue(this, col, pos); };
        return survival::lifeTable(*arr, curve, e, rowOf, lead);
      };
      refusal = [this, arr, curve] {
        return survival::lifeTable(*arr, curve, env,
                                   [this](int col, int pos) { return rowOfValue(this, col, pos); });
      };
      break;
    }
    case 3: {
      Tcolarr arr = grid3toarr(1);
      if (textAmongNumbers(arr, 0, {"生存时间", "死亡数", "删失数"})) return;
      for (const auto& c : arr) values += c.v.size();
      // a row of 4 cells a group and 4 more for every subject
      if (values / 3 * (arr.size() / 3 * 4 + 4) >= kCellsAside) aside = true;
      run = [arr = std::move(arr), curve](const survival::Lead& lead, ReportEnv& e) {
        return survival::compareGroups(arr, curve, e, lead);
      };
      break;
    }
    default:
      return;
  }
  // What the window does with a result: messages, or the chart and the report.
  using Points = std::vector<std::vector<chart::ChartPoint>>;
  auto show = [this, curve](survival::Result& r, Points points) {
    if (!r.ok) {
      for (const auto& m : r.messages) zmsg::show(this, QString::fromStdString(m), zmsg::Kind::Warning);
      return false;
    }
    if (curve) drawSurvivalChart(this, r.chart, std::move(points));
    return true;
  };
  const int page = jgPageControl1->currentIndex();
  if (values < kValuesAside && !aside) {
    survival::Result r = run({}, env);
    if (show(r, curvePoints(r.chart))) setjg(std::move(r.html), page);
    return;
  }
  // Many rows: computed and written on a thread of its own, with a copy of
  // the settings; the example note goes with the report when it comes.
  makeReportAside(
      [this, run = std::move(run), refusal = std::move(refusal), show,
       settings = env](const ReportLead& lead) mutable {
        auto r = std::make_shared<survival::Result>(run(lead, settings));
        auto points = std::make_shared<Points>(curvePoints(r->chart));
        MadeReport made;
        if (r->ok) made.report = std::move(r->html);
        made.before = [this, r, points, refusal, show] {
          if (!r->ok && refusal) *r = refusal();
          if (show(*r, std::move(*points))) env.example_note.clear();
        };
        return made;
      },
      page);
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
