// Handlers of the rank-sum and runs-test modules: they read the sheet and the
// option controls, run the test and show its report or message.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "analyses/measurement/ranksum.h"
#include "analyses/measurement/runs_table.h"
#include "analyses/measurement/runs_test.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "numeric/colarr.h"

// Each action is connected only when its lookup finds it, so a window without one of them still
// starts. The grid is a child of the window, which deletes it.
void TForm1::rankInit() {
  if (auto* a = w<QAction>("jszhjy")) connect(a, &QAction::triggered, this, guarded(&TForm1::jszhjyExecute));
  if (auto* a = w<QAction>("jsycjy")) connect(a, &QAction::triggered, this, guarded(&TForm1::jsycjyExecute));

  // the runs-test critical values, never shown
  ycjzGrid1 = new QTableWidget(runs::kGridRows, runs::kGridCols, this);
  ycjzGrid1->setObjectName("ycjzGrid1");
  ycjzGrid1->setVisible(false);
  // Every cell gets an item, so item(r, c) is not null anywhere in the grid; the table widget owns
  // the items.
  for (int r = 0; r < runs::kGridRows; ++r)
    for (int c = 0; c < runs::kGridCols; ++c)
      ycjzGrid1->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(runs::kCriticalGrid[r][c])));
}

namespace {

// A template because the two sheet readers return different column types; all it needs of a column
// is its col. Names keep the order of arr, so names[i] belongs to arr[i].
template <class Col>
std::vector<std::string> columnNames(const TForm1* f, const std::vector<Col>& arr) {
  std::vector<std::string> names;
  names.reserve(arr.size());
  for (const auto& c : arr) names.push_back(f->sheetText(c.col, 1));
  return names;
}

// The fallback counts only when no button of that name exists; a button that exists but is not
// ticked gives false.
bool ticked(const TForm1* f, const char* name, bool otherwise) {
  if (auto* b = f->w<QAbstractButton>(name)) return b->isChecked();
  return otherwise;
}

QString boxText(const TForm1* f, const char* name) {
  if (auto* e = f->w<QLineEdit>(name)) return e->text();
  return QString();
}

}  // namespace

void TForm1::jszhjyExecute() {
  RankSumOptions o;
  o.code = zhjy_mode;
  // The codes from kRankPaired to kRankFriedman are taken as one unbroken range; with any other
  // mode the click does nothing.
  if (o.code < kRankPaired || o.code > kRankFriedman) return;
  o.testValue = boxText(this, "zhjyEdit1").toStdString();
  o.gradedWilcoxon = ticked(this, "zhjyRadioButton1", true);
  o.gradedKruskal = ticked(this, "zhjyRadioButton2", false);
  o.nemenyi = ticked(this, "zhjyCheckBox1", true);
  o.qtest = ticked(this, "zhjyCheckBox2", true);

  // paired samples read complete rows only
  Tcolarr arr = grid3toarr(o.code == kRankPaired ? 2 : 1);
  if (RankSumNothingToDo(arr)) return;   // nothing usable: the report stays
  clearjg();
  std::vector<std::string> names = columnNames(this, arr);
  // The branch has to return, because the capture moves arr and names away. The options are copied
  // instead, since both lambdas need them.
  if (valuesIn(arr) >= kManyValues) {
    // many values: the test is made aside from the values read here
    analysisAside(
        [arr = std::move(arr), names = std::move(names), o](ReportEnv& e) {
          return RankSumCompute(arr, names, o, e);
        },
        [this, o] {
          if (RankSumWantsColumnCheck(o)) checkcheck();
        },
        true);
    return;
  }
  const AnalysisResult r = RankSumCompute(arr, names, o, env);
  if (!r.ok) {
    if (!r.message.empty()) zmsg::show(this, QString::fromStdString(r.message), zmsg::Kind::Warning);
    return;
  }
  if (RankSumWantsColumnCheck(o)) checkcheck();
  setjg(r.html);
}

void TForm1::jsycjyExecute() {
  const int code = ycjy_mode;
  AnalysisResult r;
  if (code == 1) {
    const Tcolarrs arr = grid3toarrs(1);
    r = RunsTestCategories(arr, columnNames(this, arr), env);
  } else if (code == 2) {
    const Tcolarr arr = grid3toarr(1);
    // The typed cut value applies only when neither radio button is ticked. If the first button
    // does not exist, the mean is used.
    int cut = kRunsCutValue;
    if (ticked(this, "ycjyRadioButton1", true)) cut = kRunsCutMean;
    else if (ticked(this, "ycjyRadioButton2", false)) cut = kRunsCutMedian;
    r = RunsTestNumbers(arr, columnNames(this, arr), cut, boxText(this, "ycjyEdit1").toStdString(),
                        env);
  } else {
    return;
  }
  // Nothing was cleared before this point, so a refused runs test leaves the old report standing,
  // unlike in jszhjyExecute.
  if (!r.ok) {
    if (!r.message.empty()) zmsg::show(this, QString::fromStdString(r.message), zmsg::Kind::Warning);
    return;
  }
  setjg(r.html);
}
