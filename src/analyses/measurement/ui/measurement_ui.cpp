// Handlers of the basic-statistics, t-test and Z-test modules: they read the
// sheet and the input boxes, run the analysis and show its report or message.
#include <QAbstractButton>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QValueAxis>

#include "analyses/measurement/descriptive.h"
#include "analyses/measurement/frequency.h"
#include "analyses/measurement/normality.h"
#include "analyses/measurement/ttest.h"
#include "analyses/measurement/ztest.h"
#include "app/ui/msgbox.h"
#include "app/ui/nav_chart.h"
#include "app/ui/tform1.h"
#include "numeric/colarr.h"

// Ties actions and buttons to handlers by object name. A name that finds no widget is skipped
// without a message, so a renamed widget simply stops responding. It should run once, because
// repeated connections would fire the handlers repeatedly.
void TForm1::measurementInit() {
  auto bind = [this](const char* name, void (TForm1::*handler)()) {
    if (auto* a = w<QAction>(name)) connect(a, &QAction::triggered, this, guarded(handler));
  };
  bind("jsjbtjl", &TForm1::jsjbtjlExecute);
  bind("jspsfb", &TForm1::jspsfbExecute);
  bind("jsztfb", &TForm1::jsztfbExecute);
  bind("jstjy", &TForm1::jstjyExecute);
  bind("jsdybtjy", &TForm1::jsdybtjyExecute);
  bind("jstjypz", &TForm1::jstjypzExecute);
  bind("jszjy", &TForm1::jszjyExecute);
  bind("jsdybzjy", &TForm1::jsdybzjyExecute);
  bind("jsdlybzjy", &TForm1::jsdlybzjyExecute);
  // Unlike the actions, these clicks are not wrapped in guarded. The lambda drops the checked flag
  // that clicked sends, as the handlers take no argument.
  auto click = [this](const char* name, void (TForm1::*handler)()) {
    if (auto* b = w<QAbstractButton>(name))
      connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  click("dybtjyButton2", &TForm1::dybtjyButton2Click);
  click("dybtjyButton4", &TForm1::dybtjyButton4Click);
  click("dybzjyButton2", &TForm1::dybzjyButton2Click);
  click("dlybzjyButton2", &TForm1::dlybzjyButton2Click);
}

// The names come out in the order of arr, so names[i] belongs to arr[i]; the analyses receive the
// two side by side.
std::vector<std::string> TForm1::measColumnNames(const std::vector<TColumn>& arr) const {
  std::vector<std::string> names;
  names.reserve(arr.size());
  for (const auto& c : arr) names.push_back(sheetText(c.col, 1));
  return names;
}

// A missing box reads as empty text, which the analyses treat like a box left blank.
std::string TForm1::measEditText(const char* name) const {
  auto* e = w<QLineEdit>(name);
  return e ? e->text().toStdString() : std::string();
}

// dflt applies only when the button does not exist; an existing one always decides by its own
// state.
bool TForm1::measChecked(const char* name, bool dflt) const {
  auto* b = w<QAbstractButton>(name);
  return b ? b->isChecked() : dflt;
}

void TForm1::measRefuse(const std::string& message) {
  if (!message.empty()) zmsg::show(this, QString::fromStdString(message), zmsg::Kind::Info);
}

// With aside set, run is handed on and this function returns without showing anything itself, so
// run must own all it uses and work through the ReportEnv it is given. Otherwise it runs at once
// with the form's env and its report or refusal is shown here.
void TForm1::measShow(bool aside, std::function<AnalysisResult(ReportEnv&)> run) {
  // many values: the report is made aside from the values read here
  if (aside) return analysisAside(std::move(run));
  const AnalysisResult r = run(env);
  if (!r.ok) return measRefuse(r.message);
  setjg(r.html);
}

// ---- basic statistics ------------------------------------------------------

void TForm1::jsjbtjlExecute() {
  clearjg();
  Tcolarr arr = grid3toarr(1);
  DescriptiveOptions o;
  // The default of true throughout means that a missing check box leaves its part of the report
  // switched on.
  o.basic = measChecked("msjbCheckBox1", true);
  o.ci = measChecked("mszxqjCheckBox1", true);
  o.trimmed = measChecked("msjwjzCheckBox1", true);
  o.range = measChecked("msjcCheckBox1", true);
  o.se = measChecked("msbzwCheckBox1", true);
  o.cv = measChecked("msbyxsCheckBox1", true);
  o.median = measChecked("mszwsCheckBox1", true);
  o.quartiles = measChecked("mssfwCheckBox1", true);
  o.mode = measChecked("mszsCheckBox1", true);
  o.totals = measChecked("mszybCheckBox1", true);
  std::vector<std::string> names = measColumnNames(arr);
  // Counted in its own statement because the next call moves arr into the closure, and the order
  // in which arguments are evaluated is unspecified. Counting inside that call could see an
  // emptied array. The names are collected beforehand for the same reason.
  const bool many = valuesIn(arr) >= kManyValues;
  measShow(many, [arr = std::move(arr), names = std::move(names), o](ReportEnv& e) {
    return descriptiveStats(arr, names, o, e);
  });
}

void TForm1::jsztfbExecute() {
  clearjg();
  Tcolarr arr = grid3toarr(1);
  NormalityOptions o;
  o.skewness = measChecked("ztpdCheckBox1", true);
  o.kurtosis = measChecked("ztfdCheckBox1", true);
  o.test = measChecked("ztjfCheckBox1", true);
  std::vector<std::string> names = measColumnNames(arr);
  // As for basic statistics, the count and the names must be taken before arr is moved.
  const bool many = valuesIn(arr) >= kManyValues;
  measShow(many, [arr = std::move(arr), names = std::move(names), o](ReportEnv& e) {
    return normalityCheck(arr, names, o, e);
  });
}

void TForm1::jspsfbExecute() {
  clearjg();
  const Tcolarr arr = grid3toarr(1);
  FrequencyOptions o;
  // Read from the opposite radio button, so grouping by count is the choice unless psRadioButton2
  // is ticked; a missing button also gives by count.
  o.byCount = !measChecked("psRadioButton2", false);
  o.countText = measEditText("psEdit1");
  o.widthText = measEditText("psEdit2");
  o.decimalsText = measEditText("psEdit3");
  o.startText = measEditText("psEdit4");
  o.percentChart = measChecked("psRadioButton4", false);
  o.sdTable = measChecked("psCheckBox1", false);
  // The text boxes are passed on unparsed, so bad numbers come back as a refusal. This analysis
  // always runs directly, whatever the number of values.
  const FrequencyResult r = frequencyDistribution(arr, measColumnNames(arr), o, env);
  if (!r.result.ok) return measRefuse(r.result.message);
  measDrawFrequencyChart(r.chart);
  // The chart is drawn only after the refusal check, so a refused input draws none. Passing the
  // current page index along keeps the user on the page being viewed; without a page control it is
  // 0.
  setjg(r.result.html, jgPageControl1 ? jgPageControl1->currentIndex() : 0);
}

void TForm1::measDrawFrequencyChart(const FrequencyChart& fc) {
  chartPrepare();
  // A reference, so the settings below change the form's own chart model. chartPrepare has to come
  // before them and chartRender after them, or the drawing would not show them.
  chart::ChartModel& m = jgChart1Model;
  m.title = fc.title;
  // The bars touch as in a histogram and have no outline; the chart page's
  // "条边框" box is unticked to match.
  if (auto* cb = w<QCheckBox>("tjttxtCheckBox3")) cb->setChecked(false);
  // Its own axes without titles and its own legend entry: what the bars
  // count.
  m.bottom.setDrawingTitle("");
  m.left.setDrawingTitle("");
  chart::Series& bars = m[chart::kBar1];
  bars.active = true;
  // The legend depends on an exact match with the title text, so rewording that title in the
  // frequency analysis would make a percentage chart read as counts.
  bars.title = fc.title == "频率分布图" ? "频率" : "频数";
  bars.style.colour = chart::Rgb{100, 149, 237};
  bars.style.outline = false;
  bars.style.marks = true;
  bars.style.barWidth = 100;
  bars.style.barOffset = 0;
  m[chart::kBar2].style.colour = chart::kBlack;
  m[chart::kBar2].style.outline = false;
  // Labels and values are both placed at 1, 2, 3 and so on, so bar i stands over label i. Both
  // loops must keep the same i + 1 offset.
  for (size_t i = 0; i < fc.labels.size(); ++i) m.addLabel(static_cast<double>(i + 1), fc.labels[i]);
  for (size_t i = 0; i < fc.values.size(); ++i) bars.add(static_cast<double>(i + 1), fc.values[i]);
  chartRender();
}

// ---- t tests ---------------------------------------------------------------

void TForm1::jstjyExecute() {
  const int mode = tjy_mode;
  int n = 0;
  // Mode 2 reads by rows, which keeps the pairs of the paired test together; the other tests read
  // each column on its own. n is filled by the call and used for the check below.
  const Tcolarr arr = grid3toarr(mode == kTPaired ? 2 : 1, 0, 0, &n);
  // Both checks stand before clearjg, so a poor selection or an unknown mode leaves the earlier
  // report in place. Refusals from tTestSheet itself come after the clearing.
  if (arr.empty() || n < 2) return measRefuse("请选择计算列");
  if (mode != kTOneSample && mode != kTPaired && mode != kTIndependent) return;
  clearjg();
  const AnalysisResult r =
      tTestSheet(mode, arr, measColumnNames(arr), measEditText("tjyEdit1"), env);
  if (!r.ok) return measRefuse(r.message);
  setjg(r.html);
}

// The four boxes are passed by position: population mean, sample size, sample mean, SD. Swapping
// two would still compile, as all are strings.
void TForm1::jsdybtjyExecute() {
  clearjg();
  const AnalysisResult r =
      tTestTyped(measEditText("tjydybEdit1"), measEditText("tjydybEdit2"),
                 measEditText("tjydybEdit3"), measEditText("tjydybEdit4"), env);
  if (!r.ok) return measRefuse(r.message);
  setjg(r.html);
}

// The result goes into a box instead of the report, so clearjg is not called. The box is updated
// before any message appears, so no old P is visible behind it.
void TForm1::jstjypzExecute() {
  const TtoPResult r =
      tToP(measEditText("tjypzEdit1"), measEditText("tjypzEdit2"), env.dec.p_dec);
  // The P box never keeps a value of other inputs: a refusal empties it.
  if (auto* e = w<QLineEdit>("tjypzEdit3")) e->setText(r.ok ? QString::fromStdString(r.text) : QString());
  if (!r.ok) return measRefuse(r.message);
}

// The list must match the boxes read by jsdybtjyExecute; a box added there needs adding here.
// Focus returns to the first box for the next entry.
void TForm1::dybtjyButton2Click() {
  for (const char* n : {"tjydybEdit1", "tjydybEdit2", "tjydybEdit3", "tjydybEdit4"})
    if (auto* e = w<QLineEdit>(n)) e->clear();
  if (auto* e = w<QLineEdit>("tjydybEdit1")) e->setFocus();
  clearjg();
}

// The third name is the P result box, so the answer is emptied along with the two inputs.
void TForm1::dybtjyButton4Click() {
  for (const char* n : {"tjypzEdit1", "tjypzEdit2", "tjypzEdit3"})
    if (auto* e = w<QLineEdit>(n)) e->clear();
  clearjg();
}

// ---- Z tests ---------------------------------------------------------------

void TForm1::jszjyExecute() {
  const int mode = zjy_mode;
  int n = 0;
  // Both Z tests read by columns, so there is no mode-dependent reading as in the t tests. As
  // there, the early checks precede clearjg.
  const Tcolarr arr = grid3toarr(1, 0, 0, &n);
  if (arr.empty() || n < 2) return measRefuse("请选择计算列");
  if (mode != kZOneSample && mode != kZIndependent) return;
  clearjg();
  // Both edit boxes are passed whatever the mode, leaving zTestSheet to decide which of them it
  // needs.
  const AnalysisResult r = zTestSheet(mode, arr, measColumnNames(arr), measEditText("zjyEdit1"),
                                      measEditText("zjyEdit2"), env);
  if (!r.ok) return measRefuse(r.message);
  setjg(r.html);
}

void TForm1::jsdybzjyExecute() {
  clearjg();
  const AnalysisResult r =
      zTestTypedOne(measEditText("zjydybEdit1"), measEditText("zjydybEdit2"),
                    measEditText("zjydybEdit3"), measEditText("zjydybEdit4"), env);
  if (!r.ok) return measRefuse(r.message);
  setjg(r.html);
}

// Six strings passed by position, so the box numbers must follow the parameter order of
// zTestTypedTwo.
void TForm1::jsdlybzjyExecute() {
  clearjg();
  const AnalysisResult r = zTestTypedTwo(
      measEditText("zjydlybEdit1"), measEditText("zjydlybEdit2"), measEditText("zjydlybEdit3"),
      measEditText("zjydlybEdit4"), measEditText("zjydlybEdit5"), measEditText("zjydlybEdit6"), env);
  if (!r.ok) return measRefuse(r.message);
  setjg(r.html);
}

void TForm1::dybzjyButton2Click() {
  for (const char* n : {"zjydybEdit1", "zjydybEdit2", "zjydybEdit3", "zjydybEdit4"})
    if (auto* e = w<QLineEdit>(n)) e->clear();
  if (auto* e = w<QLineEdit>("zjydybEdit1")) e->setFocus();
  clearjg();
}

void TForm1::dlybzjyButton2Click() {
  // The names are built from the number, zjydlybEdit1 to zjydlybEdit6, so the loop bound must
  // follow the number of boxes.
  for (int i = 1; i <= 6; ++i)
    if (auto* e = w<QLineEdit>(QString("zjydlybEdit%1").arg(i))) e->clear();
  if (auto* e = w<QLineEdit>("zjydlybEdit1")) e->setFocus();
  clearjg();
}
