// Handlers of the variance-homogeneity and analysis-of-variance modules: they
// read the sheet and the option boxes, run the analysis and show its report
// or message.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/anova_rm.h"
#include "analyses/measurement/critical_tables.h"
#include "analyses/measurement/homogeneity.h"
#include "app/core/analysis.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/tform1.h"
#include "numeric/colarr.h"

namespace {

// Turns a table of strings into a widget owned by parent. The column count is fixed at 10, and
// cells past the tenth are dropped. Empty strings get no item, so QTableWidget::item returns null
// for them and a reader of the grid must allow for that.
QTableWidget* makeHiddenGrid(QWidget* parent, const char* name, const crit::Grid& g) {
  auto* t = new QTableWidget(static_cast<int>(g.size()), 10, parent);
  t->setObjectName(name);
  for (int r = 0; r < static_cast<int>(g.size()); ++r)
    for (int c = 0; c < static_cast<int>(g[r].size()) && c < 10; ++c)
      if (!g[r][c].empty())
        t->setItem(r, c, new QTableWidgetItem(QString::fromStdString(g[r][c])));
  t->hide();
  return t;
}

}  // namespace

// Meant to run once per form: a second call would connect the actions again, running each handler
// twice per trigger, and build a second pair of grids. An action that is not found is skipped.
void TForm1::anovaInit() {
  if (auto* a = w<QAction>("jsfcqxjy"))
    connect(a, &QAction::triggered, this, guarded(&TForm1::jsfcqxjyExecute));
  if (auto* a = w<QAction>("jsfcfx"))
    connect(a, &QAction::triggered, this, guarded(&TForm1::jsfcfxExecute));
  snkGrid1 = makeHiddenGrid(this, "snkGrid1", crit::snkGrid1());
  dunGrid1 = makeHiddenGrid(this, "dunGrid1", crit::dunGrid1());
}

// Row 1 of the sheet holds the column names, so col is a sheet column number, not an index into a
// Tcolarr.
std::string TForm1::anovaColumnName(int col) const {
  return sheetText(col, 1);
}

// A failed result with an empty message shows nothing at all, which lets an analysis decline
// silently.
void TForm1::anovaShow(const AnalysisResult& r) {
  if (r.ok) {
    setjg(r.html);
  } else if (!r.message.empty()) {
    zmsg::show(this, QString::fromStdString(r.message), zmsg::Kind::Info);
  }
}

void TForm1::jsfcqxjyExecute() {
  clearjg();
  const Tcolarr arr = grid3toarr(1);
  // checkcheck runs only for the two known modes and with at least two columns; in other cases
  // homog::run alone decides the outcome.
  if ((fcqxjy_mode == homog::kBartlett || fcqxjy_mode == homog::kLevene) && arr.size() >= 2)
    checkcheck();
  anovaShow(homog::run(fcqxjy_mode, arr, [this](int c) { return anovaColumnName(c); }, env));
}

void TForm1::jsfcfxExecute() {
  clearjg();
  checkcheck();
  auto title = [this](int c) { return anovaColumnName(c); };
  // The fallback text is used only when the box does not exist, not when its current text is
  // empty.
  auto boxText = [this](const char* name, const QString& dflt) {
    auto* cb = w<QComboBox>(name);
    return (cb ? cb->currentText() : dflt).toStdString();
  };
  // A missing check box counts as unticked, so its option is off.
  auto checked = [this](const char* name) {
    auto* b = w<QCheckBox>(name);
    return b && b->isChecked();
  };
  switch (fcfx_mode) {
    case 1:
    case 2: {
      posthoc::Options ph;
      ph.lsd = checked("lsdCheckBox1");
      ph.dunnett = checked("dunCheckBox1");
      ph.snk = checked("snkCheckBox1");
      ph.control = boxText("fcfxComboBox1", "C1");
      // The mode number doubles as the reading mode of grid3toarr: 1 for the one-way analysis, 2
      // for randomized blocks. Renumbering the modes would change how the sheet is read.
      Tcolarr arr = grid3toarr(fcfx_mode);
      if (valuesIn(arr) < kManyValues) {
        anovaShow(fcfx_mode == 1 ? anova::oneWay(arr, title, ph, env)
                                 : anova::randomizedBlock(arr, title, ph, env));
        return;
      }
      // the column names read here, for the thread
      std::map<int, std::string> names;
      for (const TColumn& c : arr) names[c.col] = anovaColumnName(c.col);
      // The closure owns its data because this handler returns without waiting for it. The names
      // map must be filled before arr is moved from, and oneWay freezes the mode so that a later
      // change of fcfx_mode cannot alter the run. The report goes to the environment passed in as
      // e, not to the form's env.
      analysisAside([arr = std::move(arr), names = std::move(names), ph, oneWay = fcfx_mode == 1](ReportEnv& e) {
        auto named = [&names](int c) {
          const auto it = names.find(c);
          return it == names.end() ? std::string() : it->second;
        };
        return oneWay ? anova::oneWay(arr, named, ph, e) : anova::randomizedBlock(arr, named, ph, e);
      });
      return;
    }
    case 3: {
      anova::RepeatedInput in;
      // boxColumn turns the chosen text into a column number; a cg of 0 means no grouping column,
      // as the test below relies on.
      const int cg = anova::boxColumn(boxText("cfclComboBox1", "无"));
      const int cs = anova::boxColumn(boxText("cfclComboBox2", "无"));
      // One is taken off the row count because row 1 carries the names: 21 rows leave 20 for
      // subjects.
      anova::readSubjects(SGrid3Model->store(), sheetRowsHoldingData() - 1, tickedColumns(), cg,
                          cs, in);
      if (cg != 0) {
        QString name = sheetCell(cg, 1).trimmed();
        // A blank name cell falls back to the column label, so column 3 becomes "C3".
        in.groupName = name.isEmpty() ? "C" + std::to_string(cg) : name.toStdString();
      }
      auto* e = w<QLineEdit>("cfclEdit1");
      in.factorName = e ? e->text().toStdString() : std::string("时间点");
      in.lsd = checked("cfcllsdCheckBox1");
      // This callback reads the sheet through the form, so it suits only the direct call; the
      // large-data path replaces it below.
      in.title_of = title;
      if (valuesIn(in.meas) < kManyValues) {
        anovaShow(anova::repeatedMeasures(in, env));
        return;
      }
      // the column names read here, for the thread
      auto names = std::make_shared<std::map<int, std::string>>();
      for (const TColumn& c : in.meas) (*names)[c.col] = anovaColumnName(c.col);
      in.title_of = [names](int c) {
        const auto it = names->find(c);
        return it == names->end() ? std::string() : it->second;
      };
      // The move comes last, since the loop above still reads in.meas.
      analysisAside([in = std::move(in)](ReportEnv& e) { return anova::repeatedMeasures(in, e); });
      return;
    }
    default:
      // An unknown mode still sets a report, consisting only of closing tags.
      setjg(std::string("</table></body></html>"));
      return;
  }
}
