#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QTabWidget>

#include "analyses/relations/cluster.h"
#include "analyses/relations/cluster_chart.h"
#include "analyses/relations/correlation.h"
#include "analyses/relations/regression.h"
#include "app/core/sheet_numtest.h"
#include "app/core/sheet_store.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

namespace {

bool ticked(TForm1* f, const char* name) {
  auto* c = f->w<QCheckBox>(name);
  return c && c->isChecked();
}

void showResult(TForm1* f, const AnalysisResult& r) {
  if (r.ok)
    f->setjg(r.html);
  else if (!r.message.empty())
    zmsg::show(f, QString::fromStdString(r.message), zmsg::Kind::Warning);
}

}  // namespace

void TForm1::jsxgfxExecute() {
  clearjg();
  CorrMethod m;
  switch (xgfx_mode) {
    case 1: m = CorrMethod::Pearson; break;
    case 2: m = CorrMethod::Spearman; break;
    case 3: m = CorrMethod::Kendall; break;
    default: return;
  }
  const Tcolarr arr = grid3toarr(1);
  const ColumnTitleFn title = [this](int col) { return sheetText(col, 1); };
  showResult(this, correlation(arr, title, m, ticked(this, "xgfxCheckBox1"), env));
}

void TForm1::jshgfxExecute() {
  clearjg();
  if (hgfx_mode != 1 && hgfx_mode != 2) return;
  const Tcolarr arr = grid3toarr(1);
  const ColumnTitleFn title = [this](int col) { return sheetText(col, 1); };
  if (hgfx_mode == 2)
    showResult(this, multipleRegression(arr, title, env));
  else
    showResult(this, simpleRegression(arr, title, ticked(this, "hgfxCheckBox1"), env));
}

void TForm1::jsjlfxExecute() {
  clearjg();
  checkcheck();
  int n = 0;
  Tcolarr arr = grid3toarr(1, 0, 0, &n);
  if (arr.empty() || n < 2) return;
  auto say = [this](const QString& m) { zmsg::show(this, m, zmsg::Kind::Warning); };
  if (arr[0].col == 1) {
    // C1 holds the names, never values (n still counts its numbers)
    say("第一列应为名称列，现为数值按名称处理。");
    arr.erase(arr.begin());
  }
  if (arr.size() < 2) return say("请输入2列以上数据");
  if (n < 3) return say("请输入3行以上数据");
  for (const TColumn& c : arr)
    if (c.n != n) return say("行数不相同，不能计算。");
  // Before anything else is made: a clustering that the memory cannot hold
  // is refused here, and the sheet stays as it is.
  // The report with details grows with the square of the items as the
  // distances do, and the viewer's share with it.
  {
    const int k = static_cast<int>(arr.size());
    cluster::Size size;
    size.variables = jlfx_mode == 2;
    size.items = size.variables ? k : n;
    size.values = size.variables ? n : k;
    size.details = ticked(this, "jlfxCheckBox2");
    size.decimals = env.dec.test_dec;
    const std::string big = cluster::sizeRefusal(size);
    if (!big.empty()) return say(QString::fromStdString(big));
  }
  // The sheet rows of the samples: every value column must hold its numbers
  // in the same rows, so that a blank row leaves the names beside their
  // values.
  std::vector<int> rows;
  for (size_t j = 0; j < arr.size(); ++j) {
    std::vector<int> r;
    const auto& kind = sheetStore().numbers(arr[j].col).kind;
    const int last = std::min(sheetRowCount(), static_cast<int>(kind.size()));
    for (int row = 2; row < last && static_cast<int>(r.size()) < n; ++row)
      if (kind[row] == SheetStore::kCellNumber) r.push_back(row);
    if (j == 0) rows = r;
    else if (r != rows) return say("各列数值不在相同的行，不能计算。");
  }
  std::vector<std::string> names;
  for (int row : rows) {
    const std::string t = trim32s(sheetText(1, row));
    if (t.empty() || t == "*") say("名称列有空值，请修改。");
    names.push_back(t == "*" ? std::string() : t);
  }
  if (jlfx_mode != 1 && jlfx_mode != 2) return;
  cluster::Options o;
  o.variables = jlfx_mode == 2;
  auto text = [this](const char* name) {
    auto* c = w<QComboBox>(name);
    return c ? c->currentText().toStdString() : std::string();
  };
  if (!cluster::standardisationFromText(text("jlfxComboBox1"), o.standardisation) ||
      !cluster::measureFromText(text("jlfxComboBox2"), o.measure) ||
      !cluster::linkageFromText(text("jlfxComboBox3"), o.linkage))
    return;
  o.details = ticked(this, "jlfxCheckBox2");
  // With details of hundreds of items (a distance table of 90,000 cells and
  // more) the report is written off the window's thread, its top shown at once.
  {
    const long long items = o.variables ? static_cast<long long>(arr.size()) : n;
    o.restLater = o.details && items * items >= 90000;
  }
  const ColumnTitleFn title = [this](int col) { return sheetText(col, 1); };
  const cluster::Result r = cluster::analyse(arr, names, title, o, env);
  if (!r.report.ok) {
    if (!r.report.message.empty()) say(QString::fromStdString(r.report.message));
    return;
  }
  chartPrepare();
  const bool vertical = ticked(this, "jlfxCheckBox1");
  const int page = jgPageControl1 ? jgPageControl1->currentIndex() : 0;
  if (!r.whole) {
    cluster::drawDendrogram(r.dendro, vertical, jgChart1Model);
    // The chart fills its tab while the leaves' names fit there a line
    // apart each; beyond, it grows to keep every name readable, and its tab
    // scrolls.
    chartRender();
    chartRoomForNames(vertical);
    setjg(r.report.html, page);
    return;
  }
  // The merges, the whole report and the dendrogram are made aside, and the
  // chart is drawn when they come; the top of the report is shown meanwhile,
  // from the next turn of the event loop (setting it and painting it on the
  // click held the window twice as long).
  makeReportAside(
      [this, whole = r.whole, vertical](const ReportLead&) {
        auto rest = std::make_shared<cluster::Result>(whole());
        MadeReport m;
        m.report = std::move(rest->report.html);
        m.before = [this, rest, vertical] {
          cluster::drawDendrogram(rest->dendro, vertical, jgChart1Model);
          chartRenderNext(vertical);
        };
        return m;
      },
      page, r.report.html);
}

void TForm1::relationsInit() {
  if (auto* a = w<QAction>("jsxgfx")) connect(a, &QAction::triggered, this, guarded(&TForm1::jsxgfxExecute));
  if (auto* a = w<QAction>("jshgfx")) connect(a, &QAction::triggered, this, guarded(&TForm1::jshgfxExecute));
  if (auto* a = w<QAction>("jsjlfx")) connect(a, &QAction::triggered, this, guarded(&TForm1::jsjlfxExecute));
}
