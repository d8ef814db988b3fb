// Navigation of the real main window: module buttons, the sub-procedure
// selectors, the replay of the remembered sub-procedure, the input-page key
// chains, the letter guard and the option handlers.
//
// Expected values are the program's design tables (pages, captions, focus),
// typed in here independently of the tables the program itself uses.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QChartView>
#include <QBarSeries>
#include <QBoxPlotSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <memory>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "charts/ui/chart_dialogs.h"

namespace {

// Compared with the dynamic property zcolor of the module buttons. The button of the current
// module must carry this value and the other module buttons kWhite, so the pair tells a
// highlighted button from a plain one.
constexpr int kHighlight = 16771276;
constexpr int kWhite = 16777215;

// Expected result of clicking one module button. num is the number that dkwz takes and fun_cur
// holds, and it also indexes submenu_pos and moduleModeVar, so the values have gaps: after 13 come
// 22, 23 and 31.
struct ModuleRow {
  int num;
  const char* button;
  const char* action;
  const char* status0;  // nullptr: the module leaves the status bar to its selectors
  // Read only when status0 is set, so a row gives both texts or neither.
  const char* status1;
  // True when the click must bring tab 0 of jgPageControl1 to the front. False means that the test
  // expects tab 1, the tab it selected before the click.
  bool reportTab;
  // The first entry must be the sub-procedure with code 1, because modules() expects a click to
  // mark subs[0] and to leave the module's mode at 1. The whole list is also compared with the
  // submenu of the module.
  std::vector<const char*> subs;  // code order
};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Row order matters: replay() takes row 0 as module 1, and buttonOrderAndMenus()
// expects the rows, less module 31, in the order of the statistics menu.
const std::vector<ModuleRow>& moduleRows() {
  static const std::vector<ModuleRow> m = {
      {1, "jbtjButton1", "jbtj", nullptr, nullptr, true,
       {"tjljbtj", "psfbjbtj", "ztfbjbtj", "exfb", "bsfb"}},
      {2, "kfjyButton1", "kfjy", nullptr, nullptr, true,
       {"sgb", "hcl", "pdzl", "rrpdzl", "qqgl", "pzjsq", "pljs"}},
      {3, "tjyButton1", "tjy", "t检验", "主要用于样本含量较小，总体标准差σ未知的正态分布。", true,
       {"dybtjy", "dybtjyyszl", "pdybtjy", "dlybtjy", "tjypz"}},
      {4, "zjyButton1", "zjy", "Z检验", "Z检验又叫u检验，一般用于大样本均数差异性检验。", true,
       {"dybzjy", "dybyszlzjy", "dlybzjy", "dlybyszlzjy"}},
      {5, "zhjyButton1", "zhjy", "秩和检验", "是一种非参数检验，不受总体分布限制。", true,
       {"pdybzhjy", "dybzhjy", "dlybzhjy", "djzlzhjy", "hzhjy", "mzhjy"}},
      {6, "kklqButton1", "kklqjy", "Cochran Q检验",
       "Cochran Q检验不是卡方检验，但是它是一种基于卡方分布的非参数检验方法", true, {"eflkklqjy"}},
      {7, "ycjyButton1", "ycjy", "游程检验",
       "根据样本标志表现排列所形成的游程多少进行判断的检验方法。用于随机性的检验测试", true,
       {"eflycjy", "szblycjy"}},
      {8, "fcqxjyButton1", "fcqxjy", "方差齐性检验",
       "F检验适用于两样本，Bartlett适用于多样本，要求资料具有正态性,Levene检验适用于多样本，"
       "不要求资料具有正态性。",
       true, {"fjy", "bartlett", "Levene"}},
      {9, "fcfxButton1", "fcfx", "方差分析", "用于两个及两个以上样本均数差别的显著性检验。", true,
       {"wqsjsj", "sjqzsj", "cfcl"}},
      {10, "hgfxButton1", "hgfx", "回归分析",
       "确定两种或两种以上变量间相互依赖的定量关系的一种统计分析方法。", true,
       {"yyxxhg", "dyxxhg"}},
      {11, "xgfxButton1", "xgfx", "相关分析",
       "研究两个或两个以上处于同等地位的随机变量间的相关关系的统计分析方法。", true,
       {"perxxg", "spermxg", "kderxg"}},
      {12, "scfxButton1", "scfx", "生存分析",
       "常用Kaplan-Meier法估计生存率，对于频数表资料可采用寿命表法估计生存率。", false,
       {"kmscl", "smbf", "sclbj"}},
      {13, "jlfxButton1", "jlfx", nullptr, nullptr, false, {"ypjlfx", "bljlfx"}},
      {22, "yblButton1", "ybl", "样本量估算", "估算抽样最小样本量", true,
       {"dybjs", "dybl", "lybjs", "lybl"}},
      {23, "sjybButton1", "sjyb", "随机数", "生成各种分布的随机数。", true,
       {"jyfbsjs", "ztfbsjs", "kffbsjs", "tfbsjs", "ffbsjs", "bsfbsjs"}},
      {31, "tjtButton1", "tjt", "统计图", "生成各种统计图形", false,
       {"tjttxt", "tjtzxt", "tjtxst", "tjtsdt", "tjtbt"}},
  };
  return m;
}

// One sub-procedure selector as a user sees it.
struct SelRow {
  // Module number as in ModuleRow::num. The selectors test makes this module current before it
  // triggers the action, since the remembered code is filed under the current module.
  int module;
  // Value expected in the module's mode variable and in submenu_pos. Codes need not be
  // consecutive: module 2 goes from 1 to 4, because 2 and 3 are set by the other input tabs of the
  // four-fold page, as optionHandlers() shows.
  int code;
  // Object name of the QAction. It also names the data row, so a failure report says which
  // sub-procedure broke.
  const char* action;
  const char* caption;
  int toolPage;          // toolbarNotebook1 (-1: unchanged)
  int mainPage;          // mainNotebook1: 0 sheet, 1 calculator pages (-1 unchanged)
  // Which notebook this index belongs to depends on mainPage. For example, exfb has mainPage 1 and
  // subPage 4, so jsNotebook1 must show page 4, while pdybtjy has mainPage 0 and subPage 3, so
  // gridtitleNotebook1 must show page 3. With mainPage -1 it is not read.
  int subPage;           // gridtitleNotebook1 (sheet) or jsNotebook1 (calculator)
  const char* nb;        // the module's own notebook or tabs, or nullptr
  // Read only when nb is set; rows without a notebook hold 0 as a filler.
  int nbPage;
  const char* button;    // compute button, or nullptr
  // Several sub-procedures share one button and differ in this caption. The codes 2, 3 and 4 of
  // module 3 all use jstjyButton1 with three different texts, so a stale caption from the previous
  // choice fails the comparison.
  const char* label;     // its caption
  const char* focus;     // focused control ("SGrid3"), or nullptr (not moved)
  // Compared for equality with the emptiness of the report, so false is a check too: the earlier
  // report must then still be there, as for pdybtjy and dlybtjy.
  bool clears;           // empties the report
  const char* status0;   // set by the selector, or nullptr
};

// One row for each sub-procedure action, grouped by module. The data rows pass an index into this
// table, and selectors() also walks it to find the other actions of the same module, so a new
// sub-procedure has to be entered here for its mark to be checked.
const std::vector<SelRow>& selRows() {
  static const std::vector<SelRow> r = {
      {1, 1, "tjljbtj", "描述性统计量", 0, 0, 0, "jbtjNotebook1", 0, "jsjbtjButton1", "计算", "SGrid3", true, "基本统计"},
      {1, 2, "psfbjbtj", "频数分布", 0, 0, 0, "jbtjNotebook1", 1, "jspsButton1", "计算", "SGrid3", true, "频数分布"},
      {1, 3, "ztfbjbtj", "正态分布", 0, 0, 0, "jbtjNotebook1", 2, "jsztButton1", "计算", "SGrid3", true, "正态分布"},
      {1, 4, "exfb", "二项分布", 0, 1, 4, "lsfbNotebook1", 0, "exfbjsButton1", "计算", "exfbEdit1", true, "二项分布"},
      {1, 5, "bsfb", "Poisson分布", 0, 1, 4, "lsfbNotebook1", 1, "bsfbjsButton1", "计算", "bsfbEdit1", true, "Poisson分布"},
      {2, 1, "sgb", "四格表", 2, 1, 0, "kfNotebook1", 0, "jssgbgsbutton1", "计算", "sgbgsEdit1", true, "四格表法"},
      {2, 4, "hcl", "R×C列联表", 2, 1, 0, "kfNotebook1", 1, "jshclbutton1", "计算", "SGrid1", true, "行×列"},
      {2, 5, "pdzl", "配对资料", 2, 1, 0, "kfNotebook1", 2, "jspdzlbutton1", "计算", "pdzlEdit1", true, "配对资料"},
      {2, 6, "rrpdzl", "R×R列联表", 2, 1, 0, "kfNotebook1", 3, "jsrrButton1", "计算", "SGrid2", true, "R×R列联表"},
      {2, 7, "qqgl", "Fisher检验", 2, 1, 0, "kfNotebook1", 4, "jsfisherbutton1", "计算", "fisherEdit1", true, "Fisher精确检验"},
      {2, 8, "pzjsq", "卡方P值", 2, 1, 0, "kfNotebook1", 5, "kfpzButton1", "计算", "kfpzEdit1", true, "计算卡方P值"},
      {2, 9, "pljs", "批量计算", -1, -1, -1, nullptr, 0, nullptr, nullptr, nullptr, false, nullptr},
      {3, 1, "dybtjy", "单样本t检验", 3, 1, 2, nullptr, 0, "dybtjyButton1", "计算", "tjydybEdit1", true, nullptr},
      {3, 2, "dybtjyyszl", "单样本t检验(原始资料)", 3, 0, 3, nullptr, 0, "jstjyButton1", "计算单样本t检验", "tjyEdit1", true, nullptr},
      {3, 3, "pdybtjy", "配对样本t检验", 3, 0, 3, nullptr, 0, "jstjyButton1", "计算配对样本t检验", "SGrid3", false, nullptr},
      {3, 4, "dlybtjy", "独立样本t检验", 3, 0, 3, nullptr, 0, "jstjyButton1", "计算独立样本t检验", "SGrid3", false, nullptr},
      {3, 5, "tjypz", "t检验P值", 3, 1, 2, nullptr, 0, "tjypzjsButton1", "计算", "tjypzEdit1", true, nullptr},
      {4, 1, "dybzjy", "单样本Z检验", 4, 1, 3, nullptr, 0, "dybzjyButton1", "计算", "zjydybEdit1", true, nullptr},
      {4, 2, "dybyszlzjy", "单样本Z检验(原始资料)", 4, 0, 4, nullptr, 0, "jszjyButton1", "计算单样本Z检验", "zjyEdit1", true, nullptr},
      {4, 3, "dlybzjy", "独立样本Z检验", 4, 1, 3, nullptr, 0, "dlybzjyButton1", "计算", "zjydlybEdit1", true, nullptr},
      {4, 4, "dlybyszlzjy", "独立样本Z检验(原始资料)", 4, 0, 4, nullptr, 0, "jszjyButton1", "计算独立样本Z检验", "SGrid3", true, nullptr},
      {5, 1, "pdybzhjy", "配对样本", 5, 0, 5, nullptr, 0, "jszhjyButton1", "计算配对样本秩和检验", "SGrid3", true, nullptr},
      {5, 2, "dybzhjy", "单样本", 5, 0, 5, nullptr, 0, "jszhjyButton1", "计算单样本秩和检验", "zhjyEdit1", true, nullptr},
      {5, 3, "dlybzhjy", "两独立样本", 5, 0, 5, nullptr, 0, "jszhjyButton1", "计算两独立样本秩和检验", "SGrid3", true, nullptr},
      {5, 4, "djzlzhjy", "等级资料", 5, 0, 5, nullptr, 0, "jszhjyButton1", "计算等级资料秩和检验", "SGrid3", true, nullptr},
      {5, 5, "hzhjy", "Kruskal-Wallis H", 5, 0, 5, nullptr, 0, "jszhjyButton1", "计算Kruskal-Wallis H检验", "SGrid3", true, nullptr},
      {5, 6, "mzhjy", "Friedman M", 5, 0, 5, nullptr, 0, "jszhjyButton1", "计算Friedman M检验", "SGrid3", true, nullptr},
      {6, 1, "eflkklqjy", "二分类变量", 6, 0, 6, nullptr, 0, "jskklqjyButton1", "计算Cochran Q检验", "SGrid3", true, nullptr},
      {7, 1, "eflycjy", "二分类变量", 7, 0, 7, nullptr, 0, "jsycjyButton1", "计算游程检验", "SGrid3", true, nullptr},
      {7, 2, "szblycjy", "数值型变量", 7, 0, 7, nullptr, 0, "jsycjyButton1", "计算游程检验", "SGrid3", true, nullptr},
      {8, 1, "fjy", "F检验(方差比检验)", 9, 0, 9, nullptr, 0, "jsfcqxjyButton1", "计算F检验(方差比检验)", nullptr, true, nullptr},
      {8, 2, "bartlett", "Bartlett检验", 9, 0, 9, nullptr, 0, "jsfcqxjyButton1", "计算Bartlett检验", nullptr, true, nullptr},
      {8, 3, "Levene", "Levene检验", 9, 0, 9, nullptr, 0, "jsfcqxjyButton1", "计算Levene检验", nullptr, true, nullptr},
      {9, 1, "wqsjsj", "完全随机设计", 10, 0, 10, "fcfxNotebook1", 0, "jsfcfxButton1", "计算完全随机设计方差分析", "SGrid3", true, nullptr},
      {9, 2, "sjqzsj", "随机区组设计", 10, 0, 10, "fcfxNotebook1", 0, "jsfcfxButton1", "计算随机区组设计方差分析", "SGrid3", true, nullptr},
      {9, 3, "cfcl", "重复测量设计", 10, 0, 10, "fcfxNotebook1", 1, "jsfcfxButton1", "计算重复测量设计方差分析", "SGrid3", true, nullptr},
      {10, 1, "yyxxhg", "一元线性回归", 11, 0, 11, nullptr, 0, "jshgfcButton1", "计算一元线性回归", "SGrid3", true, nullptr},
      {10, 2, "dyxxhg", "多元线性回归", 11, 0, 11, nullptr, 0, "jshgfcButton1", "计算多元线性回归", "SGrid3", true, nullptr},
      {11, 1, "perxxg", "Pearson直线相关", 12, 0, 12, nullptr, 0, "jsxgfxButton1", "计算Pearson相关分析", "SGrid3", true, nullptr},
      {11, 2, "spermxg", "Spearman秩相关", 12, 0, 12, nullptr, 0, "jsxgfxButton1", "计算Spearman相关分析", "SGrid3", true, nullptr},
      {11, 3, "kderxg", "Kendall秩相关", 12, 0, 12, nullptr, 0, "jsxgfxButton1", "计算Kendall相关分析", "SGrid3", true, nullptr},
      {12, 1, "kmscl", "Kaplan-Meier", 13, 0, 13, nullptr, 0, "jsscfxButton1", "Kaplan-Meier法计算生存率", "SGrid3", true, nullptr},
      {12, 2, "smbf", "寿命表法", 13, 0, 13, nullptr, 0, "jsscfxButton1", "寿命表法计算生存率", "SGrid3", true, nullptr},
      {12, 3, "sclbj", "生存率比较", 13, 0, 13, nullptr, 0, "jsscfxButton1", "计算生存率比较", "SGrid3", true, nullptr},
      {13, 1, "ypjlfx", "样品聚类", 14, 0, 14, "jlfxNotebook1", 0, "jsjlfxButton1", "计算", "SGrid3", true, "样品聚类"},
      {13, 2, "bljlfx", "变量聚类", 14, 0, 14, "jlfxNotebook1", 0, "jsjlfxButton1", "计算", "SGrid3", true, "变量聚类"},
      {22, 1, "dybjs", "单样本均数", 19, 1, 1, "yblNotebook1", 0, "ybldybjsButton1", "计算", "ybldybjsEdit1", true, nullptr},
      {22, 2, "dybl", "单样本率", 19, 1, 1, "yblNotebook1", 1, "ybldyblButton1", "计算", "ybldyblEdit1", true, nullptr},
      {22, 3, "lybjs", "两样本均数", 19, 1, 1, "yblNotebook1", 2, "yblldybjsButton1", "计算", "ybllybjsEdit1", true, nullptr},
      {22, 4, "lybl", "两样本率", 19, 1, 1, "yblNotebook1", 3, "yblldyblButton1", "计算", "ybllyblEdit1", true, nullptr},
      {23, 1, "jyfbsjs", "均匀分布", 20, 0, 20, nullptr, 0, "scsjybButton1", "生成均匀分布随机数", "sjybEdit1", true, nullptr},
      {23, 2, "ztfbsjs", "正态分布", 20, 0, 20, nullptr, 0, "scsjybButton1", "生成正态分布随机数", "sjybEdit1", true, nullptr},
      {23, 3, "kffbsjs", "卡方分布", 20, 0, 20, nullptr, 0, "scsjybButton1", "生成卡方分布随机数", "sjybEdit1", true, nullptr},
      {23, 4, "tfbsjs", "t分布", 20, 0, 20, nullptr, 0, "scsjybButton1", "生成t分布随机数", "sjybEdit1", true, nullptr},
      {23, 5, "ffbsjs", "F分布", 20, 0, 20, nullptr, 0, "scsjybButton1", "生成F分布随机数", "sjybEdit1", true, nullptr},
      {23, 6, "bsfbsjs", "Poisson分布", 20, 0, 20, nullptr, 0, "scsjybButton1", "生成Poisson分布随机数", "sjybEdit1", true, nullptr},
      {31, 1, "tjttxt", "条形图", 21, 0, 21, "txNotebook1", 0, "jstjtButton1", "生成条形图", nullptr, true, nullptr},
      {31, 2, "tjtzxt", "折线图", 21, 0, 21, "txNotebook1", 1, "jstjtButton1", "生成折线图", nullptr, true, nullptr},
      {31, 3, "tjtxst", "箱式图", 21, 0, 21, "txNotebook1", 2, "jstjtButton1", "生成箱式图", nullptr, true, nullptr},
      {31, 4, "tjtsdt", "散点图", 21, 0, 21, "txNotebook1", 3, "jstjtButton1", "生成散点图", nullptr, true, nullptr},
      {31, 5, "tjtbt", "饼图", 21, 0, 21, "txNotebook1", 4, "jstjtButton1", "生成饼图", nullptr, true, nullptr},
  };
  return r;
}

// Gives the address of the module's mode variable. The tests dereference the result directly, so
// the module number has to be one the window knows.
int* modeOf(TForm1& f, int module) { return f.moduleModeVar(module); }

// Reads the page of a stacked widget or of a tab widget, whichever type the name turns out to
// have, so the tables need not say which kind a notebook is. A name that fits neither gives -99,
// which equals no page number in the tables.
int currentIndex(TForm1& f, const char* name) {
  if (auto* s = f.w<QStackedWidget>(name)) return s->currentIndex();
  if (auto* t = f.w<QTabWidget>(name)) return t->currentIndex();
  return -99;
}

}  // namespace

// Every test function and every data row runs on its own window: Qt Test calls init() before it
// and cleanup() after it, so pages, modes and remembered codes from one row cannot reach the next.
// Within one function the state does carry over, and several tests rely on that order.
class NavSelectorsTest : public QObject {
  Q_OBJECT

 private:
  // Shared by all tests of the run and removed with the test object. The settings copy inside it
  // is replaced in init(), so settings written by one window are not read by the next.
  QTemporaryDir dir_;
  // Declared before the window because members are destroyed in reverse order. Even if cleanup()
  // did not run, the window would go first and the recorder would still catch its messages.
  std::unique_ptr<zmsg::Recorder> rec_;
  std::unique_ptr<TForm1> f_;

  // Valid between init() and cleanup() only; outside them the pointer is empty.
  TForm1& form() { return *f_; }
  // Runs the action as a menu entry would, without a mouse or a button. The name must exist, and a
  // disabled action would do nothing, since QAction::trigger() emits no signal then.
  void trigger(const char* action) { form().w<QAction>(action)->trigger(); }
  // Names the focused control of the window by climbing from the focus widget to the nearest
  // ancestor with an object name. The result is empty when nothing has the focus, so a comparison
  // with an expected name fails instead of crashing.
  QString focusName() {
    auto* fw = form().focusWidget();
    // Spin boxes and combo boxes hold the focus in their inner edit.
    while (fw && fw->objectName().isEmpty()) fw = fw->parentWidget();
    return fw ? fw->objectName() : QString();
  }

 private slots:
  // Builds a fresh window on a fresh settings file. The order counts: the file must be in place
  // and writable before the window reads it, and the recorder must exist before the constructor
  // can show a message.
  void init() {
    QVERIFY(dir_.isValid());
    const QString ini = dir_.filePath("quobel.ini");
    // QFile::copy does not overwrite an existing file, so the copy left by the previous test has
    // to go first. On the first run there is nothing to remove and the result is ignored.
    QFile::remove(ini);
    QVERIFY(QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini));
    // The copy takes over the permissions of the source file. With a read-only source tree the
    // window could not write its settings, so the owner gets write access here.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    rec_ = std::make_unique<zmsg::Recorder>();
    f_ = std::make_unique<TForm1>(ini);
    form().show();
    form().activateWindow();
    // Focus events and key input need an active window, and activation is asynchronous. Without
    // this wait, tests such as chain2x2() could look at the focus before the window system has
    // granted it.
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    // Messages recorded while the window started are dropped, so that counts in the tests begin at
    // zero.
    rec_->clear();
  }
  // The window goes before the recorder, so a message raised while it closes is still recorded and
  // does not wait for a click.
  void cleanup() {
    f_.reset();
    rec_.reset();
  }

  // Every sub-procedure: code variable, remembered code, pages, compute
  // button, report and focus.
  void selectors_data() {
    // The rows carry an index instead of the SelRow itself, which avoids registering the struct
    // with the meta-type system. The dybtjy row, for example, comes after five rows of module 1
    // and seven of module 2, so its index is 12.
    QTest::addColumn<int>("row");
    int i = 0;
    for (const auto& r : selRows()) QTest::newRow(r.action) << i++;
  }
  // Opens the module, notes the pages it left, plants a report, then triggers the selector and
  // compares the window with the table row. Whatever a row marks as -1 or nullptr is either
  // compared with the noted state or left out.
  void selectors() {
    QFETCH(int, row);
    const SelRow& r = selRows()[static_cast<size_t>(row)];
    TForm1& f = form();
    // With the flag at 0, dkwz opens code 1 and ignores a remembered code, so the starting state
    // is the same for all rows of a module.
    f.remember_flag = 0;
    f.dkwz(r.module);
    QCOMPARE(f.fun_cur, r.module);
    auto* a = f.w<QAction>(r.action);
    QVERIFY(a);
    QCOMPARE(a->text(), QString(r.caption));
    // Taken after dkwz and before the trigger, because dkwz itself changes pages. For pljs, whose
    // pages are -1, the check is that the action leaves both notebooks where opening module 2 had
    // put them.
    const int tb = currentIndex(f, "toolbarNotebook1"), mn = f.mainNotebook1->currentIndex();
    // A text is planted so that an empty report afterwards proves the selector cleared it, and a
    // remaining one proves that it did not.
    f.jg1->setHtml("<p>earlier report</p>");
    a->trigger();
    QCOMPARE(*modeOf(f, r.module), r.code);
    QCOMPARE(f.submenu_pos[r.module], r.code);
    QCOMPARE(currentIndex(f, "leftNotebook1"), 0);
    QCOMPARE(currentIndex(f, "toolbarNotebook1"), r.toolPage < 0 ? tb : r.toolPage);
    QCOMPARE(f.mainNotebook1->currentIndex(), r.mainPage < 0 ? mn : r.mainPage);
    if (r.mainPage == 0) QCOMPARE(currentIndex(f, "gridtitleNotebook1"), r.subPage);
    if (r.mainPage == 1) QCOMPARE(f.jsNotebook1->currentIndex(), r.subPage);
    if (r.nb) QCOMPARE(currentIndex(f, r.nb), r.nbPage);
    if (r.button) {
      auto* b = f.w<QAbstractButton>(r.button);
      QVERIFY2(b, r.button);
      QCOMPARE(b->text(), QString(r.label));
      // isVisibleTo looks at the hidden state of the button and of its parents up to the window. A
      // button with the right caption on a notebook page that is not in front therefore fails.
      QVERIFY(b->isVisibleTo(&f));
    }
    QCOMPARE(f.jg1->toPlainText().isEmpty(), r.clears);
    if (r.status0) QCOMPARE(f.statusText(0), QString(r.status0));
    // A row that expects SGrid3 is compared only when a widget of that name exists. For the other
    // names the comparison is unconditional.
    if (r.focus && (QString(r.focus) != "SGrid3" || f.w<QWidget>("SGrid3")))
      QCOMPARE(focusName(), QString(r.focus));
    // The mark moves to the chosen sub-procedure.
    if (r.code != 9) {
      // imageIndex 1 is the mark and -1 stands for no mark. Code 9, the batch entry pljs, is left
      // out both as the chosen action and as one of the others, so no mark is expected of it
      // either way.
      QCOMPARE(a->property("imageIndex").toInt(), 1);
      for (const auto& o : selRows())
        if (o.module == r.module && o.code != r.code && o.code != 9)
          QCOMPARE(f.w<QAction>(o.action)->property("imageIndex").toInt(), -1);
    }
  }

  // At the default window size every data-sheet page's options fit beside
  // the column chooser: no scroll bar, no compute button narrower than its
  // caption.  A narrow window scrolls the strip, and the bar gets room of
  // its own below the options.
  void optionStripsFitTheDefaultWindow() {
    // Walks the data-sheet selectors at one fixed size, measures the strip after each, then
    // narrows and widens the window to see the scroll bar come and go.
    TForm1& f = form();
    // A maximised window may not follow resize(), so it is put into its normal state first.
    f.showNormal();
    f.resize(1280, 755);
    auto* strip = f.w<QScrollArea>("gridtitleScrollBox1");
    auto* nb = f.w<QStackedWidget>("gridtitleNotebook1");
    QVERIFY(strip && nb);
    for (const auto& r : selRows()) {
      // Selectors with mainPage 1 or -1 are skipped, because gridtitleNotebook1 belongs to the
      // data-sheet page and is not brought up by them.
      if (r.mainPage != 0) continue;
      trigger(r.action);
      // Lets pending layout events run. Right after the trigger the geometry would still be that
      // of the previous page.
      QTest::qWait(0);
      QVERIFY2(!strip->horizontalScrollBar()->isVisible(), r.action);
      QVERIFY2(nb->width() <= strip->viewport()->width(), r.action);
      QVERIFY2(strip->height() == nb->height(), r.action);   // no room left for a hidden bar
      for (auto* b : nb->currentWidget()->findChildren<QPushButton*>()) {
        // Buttons hidden for this code take no part in the layout, so their size and position mean
        // nothing and would give false failures.
        if (!b->isVisibleTo(nb)) continue;
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(QString(r.action) + " " + b->objectName()));
        // The button may sit inside nested panels, so its corner is mapped into the notebook's
        // coordinates before the test. contains() with a rectangle asks for the whole button,
        // which catches one that is cut off at the right edge.
        const QRect inStrip(b->mapTo(nb, QPoint(0, 0)), b->size());
        QVERIFY2(nb->rect().contains(inStrip), qPrintable(QString(r.action) + " " + b->objectName()));
      }
    }
    // A label set by a selector stays when its compute action changes state.
    trigger("cfcl");
    // Switching the enabled state makes the action emit changed(), the signal on which a linked
    // button may refresh itself from the action. Going off and on again leaves the action usable
    // and exercises that path twice.
    f.w<QAction>("jsfcfx")->setEnabled(false);
    f.w<QAction>("jsfcfx")->setEnabled(true);
    QCOMPARE(f.w<QPushButton>("jsfcfxButton1")->text(), QString("计算重复测量设计方差分析"));
    f.resize(900, 755);
    QTRY_VERIFY(strip->horizontalScrollBar()->isVisible());
    // The scroll bar takes its height from the strip. The viewport can hold the full notebook
    // height only if the strip grew by that amount, so this shows that the bar does not cover the
    // options.
    QTRY_VERIFY(strip->viewport()->height() >= nb->height());
    f.resize(1280, 755);
    QTRY_VERIFY(!strip->horizontalScrollBar()->isVisible());
    // Once the bar is gone the extra height must be given back. The QTRY forms poll, since the
    // layout follows a resize with some delay.
    QTRY_COMPARE(strip->height(), nb->height());
  }

  // Module buttons: colour, status bar, result tab, first sub-procedure.
  void modules_data() {
    QTest::addColumn<int>("row");
    int i = 0;
    for (const auto& m : moduleRows()) QTest::newRow(m.action) << i++;
  }
  // Uses a real mouse click, so it covers the connection from the button to the module change as
  // well as the module change itself.
  void modules() {
    QFETCH(int, row);
    const ModuleRow& m = moduleRows()[static_cast<size_t>(row)];
    TForm1& f = form();
    // Tab 1 is selected first so that the two outcomes differ: a reportTab module must move to tab
    // 0, while the survival and cluster modules must leave tab 1 alone.
    f.jgPageControl1->setCurrentIndex(1);
    // The dashes are markers. A text that is still a dash after the click shows that nobody wrote
    // to the status bar.
    f.setStatusTexts("-", "-");
    auto* b = f.w<QToolButton>(m.button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(f.fun_cur, m.num);
    // All buttons are checked, not just the clicked one, so a highlight left on the previously
    // current module is caught too.
    for (const auto& o : moduleRows())
      QCOMPARE(f.w<QToolButton>(o.button)->property("zcolor").toInt(),
               o.num == m.num ? kHighlight : kWhite);
    if (m.status0) {
      QCOMPARE(f.statusText(0), QString(m.status0));
      QCOMPARE(f.statusText(1), QString(m.status1));
    } else {
      QVERIFY(f.statusText(0) != "-");  // the first sub-procedure set it
    }
    // Module 31 and the unchanged case both expect tab 1 but for different reasons: the chart
    // selectors bring that tab forward, as selectorDetails() checks from tab 0, whereas modules 12
    // and 13 do not touch it.
    if (m.reportTab) QCOMPARE(f.jgPageControl1->currentIndex(), 0);
    else if (m.num == 31) QCOMPARE(f.jgPageControl1->currentIndex(), 1);
    else QCOMPARE(f.jgPageControl1->currentIndex(), 1);  // left unchanged
    QCOMPARE(*f.moduleModeVar(m.num), 1);
    QCOMPARE(f.w<QAction>(m.subs[0])->property("imageIndex").toInt(), 1);
  }

  // The module buttons left to right and the menus.
  void buttonOrderAndMenus() {
    TForm1& f = form();
    const QStringList order = {"jbtjButton1", "kfjyButton1", "tjyButton1", "zjyButton1",
                               "zhjyButton1", "kklqButton1", "ycjyButton1", "fcqxjyButton1",
                               "fcfxButton1", "hgfxButton1", "xgfxButton1", "scfxButton1",
                               "jlfxButton1", "yblButton1", "tjtButton1", "sjybButton1"};
    // Starts below zero so that a first button at x = 0 passes. The strict comparison also rejects
    // two buttons on the same position.
    int lastX = -1;
    for (const auto& n : order) {
      auto* b = f.w<QToolButton>(n);
      QVERIFY2(b, qPrintable(n));
      QVERIFY2(b->x() > lastX, qPrintable(n));
      lastX = b->x();
    }
    const QStringList menus = {"基本统计", "卡方检验", "t检验", "z检验", "秩和检验",
                               "Cochran Q检验", "游程检验", "方差齐性检验", "方差分析",
                               "回归分析", "相关分析", "生存分析", "聚类分析", "样本量估算",
                               "随机数"};
    QStringList got;
    for (auto* a : f.statMenu->actions()) got << a->text();
    QCOMPARE(got, menus);
    // Each submenu lists its module's sub-procedures in code order; the
    // analysis-of-variance submenu lists two designs only.
    QStringList expected;
    for (const auto& m : moduleRows()) {
      // The chart kinds have a menu of their own, chartMenu, which is compared further down, so
      // their module has no entry in the statistics menu.
      if (m.num == 31) continue;
      QStringList subs;
      for (const char* s : m.subs)
        if (QString(s) != "cfcl") subs << s;
      // Each module becomes one joined string, such as "wqsjsj,sjqzsj" for module 9. Comparing the
      // two lists then checks membership, order within a submenu and order of the submenus at
      // once.
      expected << subs.join(",");
    }
    QStringList listed;
    for (auto* a : f.statMenu->actions()) {
      QVERIFY(a->menu());
      QStringList subs;
      for (auto* s : a->menu()->actions()) subs << s->objectName();
      listed << subs.join(",");
    }
    QCOMPARE(listed, expected);
    // The entries are the sub-procedure actions themselves (caption and mark).
    QCOMPARE(f.statMenu->actions()[2]->menu()->actions()[3], f.w<QAction>("dlybtjy"));
    QStringList charts;
    for (auto* a : f.chartMenu->actions()) charts << a->objectName();
    QCOMPARE(charts, QStringList({"tjttxt", "tjtzxt", "tjtxst", "tjtsdt", "tjtbt"}));
    // No window-wide shortcuts on the menu entries.
    for (auto* m : {f.statMenu, f.chartMenu})
      for (auto* a : m->findChildren<QAction*>()) QVERIFY(a->shortcut().isEmpty());
  }

  // Replay of the remembered sub-procedure by a module button.
  void replay_data() {
    QTest::addColumn<int>("remember");
    QTest::addColumn<QString>("chosen");    // sub-procedure chosen first (in its module)
    QTest::addColumn<int>("storedCode");    // then forced into submenu_pos (0: keep)
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("expected");  // sub-procedure the button opens
    // Flag 0: code 2 was chosen, yet the button must open code 1.
    QTest::newRow("off opens code 1") << 0 << "sjqzsj" << 0 << 9 << "wqsjsj";
    QTest::newRow("on replays block design") << 1 << "sjqzsj" << 0 << 9 << "sjqzsj";
    QTest::newRow("on replays t to P") << 1 << "tjypz" << 0 << 3 << "tjypz";
    // Code 9 is the batch entry, which is no page to return to, so the button must open the first
    // sub-procedure instead.
    QTest::newRow("chi-square batch falls back") << 1 << "sgb" << 9 << 2 << "sgb";
    // Codes 2 and 3 are input tabs of the four-fold page and have no selector action of their own,
    // so both must lead back to sgb.
    QTest::newRow("chi-square tab 2") << 1 << "sgb" << 2 << 2 << "sgb";
    QTest::newRow("chi-square tab 3") << 1 << "sgb" << 3 << 2 << "sgb";
    QTest::newRow("chi-square Fisher") << 1 << "qqgl" << 0 << 2 << "qqgl";
    QTest::newRow("Cochran other code") << 1 << "eflkklqjy" << 4 << 6 << "eflkklqjy";
    // Module 11 has the codes 1 to 3. A stored 7 matches none of them and must end at code 1.
    QTest::newRow("unknown code") << 1 << "perxxg" << 7 << 11 << "perxxg";
    QTest::newRow("charts on") << 1 << "tjtbt" << 0 << 31 << "tjtbt";
    QTest::newRow("random off") << 0 << "ffbsjs" << 0 << 23 << "jyfbsjs";
  }
  // Chooses a sub-procedure, optionally overwrites the remembered code, leaves the module, and
  // then checks which action the module's button triggers on the way back.
  void replay() {
    QFETCH(int, remember);
    QFETCH(QString, chosen);
    QFETCH(int, storedCode);
    QFETCH(int, module);
    QFETCH(QString, expected);
    TForm1& f = form();
    f.remember_flag = remember;
    // The module has to be current before the choice, because a chosen code is stored under
    // fun_cur. Otherwise it would be remembered for another module.
    f.dkwz(module);
    trigger(qPrintable(chosen));
    // Stored codes such as 9 or 7 cannot all be reached through an ordinary selector, so they are
    // written directly. Zero keeps what the choice itself stored.
    if (storedCode) f.submenu_pos[module] = storedCode;
    // Picks 4 when module 3 is under test and 3 in the other cases, so the window always leaves
    // the module.
    f.dkwz(module == 3 ? 4 : 3);  // another module in between
    // Created after the first choice, so that trigger is not counted. Only what the button clicks
    // cause is seen.
    QSignalSpy spy(f.w<QAction>(qPrintable(expected)), &QAction::triggered);
    QTest::mouseClick(f.w<QToolButton>(moduleRows()[0].button), Qt::LeftButton);  // module 1
    for (const auto& m : moduleRows())
      if (m.num == module) QTest::mouseClick(f.w<QToolButton>(m.button), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(f.w<QAction>(qPrintable(expected))->property("imageIndex").toInt(), 1);
    // The four-fold page must open on its first input tab even when code 2 or 3 was stored; the
    // tab itself is not restored.
    if (module == 2) QCOMPARE(f.w<QTabWidget>("kfPageControl1")->currentIndex(), 0);
  }

  // A sub-procedure chosen from the menu while another module is current is
  // remembered under that module.
  void menuChoiceAcrossModules() {
    TForm1& f = form();
    f.remember_flag = 1;
    QTest::mouseClick(f.w<QToolButton>("fcfxButton1"), Qt::LeftButton);
    trigger("dlybtjy");
    QCOMPARE(f.tjy_mode, 4);
    // The t-test code 4 lands in the slot of module 9, the current one, although tjy_mode is the
    // variable that changed. fun_cur, the highlight and the status text stay with module 9 as
    // well.
    QCOMPARE(f.submenu_pos[9], 4);
    QCOMPARE(f.fun_cur, 9);
    QCOMPARE(f.w<QToolButton>("fcfxButton1")->property("zcolor").toInt(), kHighlight);
    QCOMPARE(f.statusText(0), QString("方差分析"));
    // Module 9 knows the codes 1 to 3, so the stored 4 cannot be replayed there. The click must
    // fall back to wqsjsj once and set fcfx_mode to 1.
    QSignalSpy spy(f.w<QAction>("wqsjsj"), &QAction::triggered);
    QTest::mouseClick(f.w<QToolButton>("fcfxButton1"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(f.fcfx_mode, 1);
  }

  // An unknown number must leave the current module and its pages alone, not reset them.
  void dkwzIgnoresUnknownNumbers() {
    TForm1& f = form();
    f.dkwz(9);
    const int page = f.mainNotebook1->currentIndex(), tb = currentIndex(f, "toolbarNotebook1");
    // 14, 21, 24, 30 and 32 sit directly beside the valid numbers 13, 22, 23 and 31, where a range
    // check that is off by one would show. 0, -1 and 51 lie outside altogether. The state is not
    // restored between rounds, so a change made by one number is reported at once.
    for (int n : {0, 14, 21, 24, 30, 32, -1, 51}) {
      f.dkwz(n);
      QCOMPARE(f.fun_cur, 9);
      QCOMPARE(f.mainNotebook1->currentIndex(), page);
      QCOMPARE(currentIndex(f, "toolbarNotebook1"), tb);
    }
  }

  // Page details that the selectors fix.
  void selectorDetails() {
    // One window serves the whole function and the order of the triggers is part of the test. A
    // setting is usually switched one way and then the other, which shows that a selector sets it
    // and does not just inherit it.
    TForm1& f = form();
    // t tests: bevel raised on typed values, none on the data-sheet codes.
    trigger("dybtjy");
    QCOMPARE(f.w<QFrame>("tjytoolbarPanel1")->property("bevelOuter").toString(), QString("raised"));
    QVERIFY(f.w<QWidget>("dybtjyPanel1")->isVisibleTo(&f));
    QVERIFY(!f.w<QWidget>("tjypzPanel1")->isVisibleTo(&f));
    trigger("pdybtjy");
    QCOMPARE(f.w<QFrame>("tjytoolbarPanel1")->property("bevelOuter").toString(), QString("none"));
    QVERIFY(!f.w<QWidget>("tjyEdit1")->isVisibleTo(&f));
    trigger("dybtjyyszl");
    // The box was hidden by the paired test just before, so this proves that the selector shows it
    // again.
    QVERIFY(f.w<QWidget>("tjyEdit1")->isVisibleTo(&f));
    QCOMPARE(f.w<QLabel>("tjyLabel1")->text(), QString("总体均数"));
    // Z tests keep the raised bevel on the data-sheet codes.
    trigger("dybzjy");
    trigger("dybyszlzjy");
    QCOMPARE(f.w<QFrame>("zjytoolbarPanel1")->property("bevelOuter").toString(), QString("raised"));
    QVERIFY(f.w<QWidget>("zjyEdit2")->isVisibleTo(&f));
    trigger("dlybyszlzjy");
    QVERIFY(!f.w<QWidget>("zjyEdit2")->isVisibleTo(&f));
    // Rank sums: only the options of the code are shown.
    trigger("djzlzhjy");
    QVERIFY(f.w<QWidget>("zhjyRadioButton1")->isVisibleTo(&f));
    QVERIFY(!f.w<QWidget>("zhjyEdit1")->isVisibleTo(&f));
    QCOMPARE(f.w<QLabel>("zhsmLabel1")->text(), QString("行表示分组或等级"));
    QCOMPARE(f.w<QLabel>("zhsmLabel2")->text(), QString());
    trigger("hzhjy");
    QVERIFY(f.w<QWidget>("zhjyCheckBox1")->isVisibleTo(&f));
    QVERIFY(!f.w<QWidget>("zhjyCheckBox2")->isVisibleTo(&f));
    QVERIFY(!f.w<QWidget>("zhjyRadioButton1")->isVisibleTo(&f));
    // Runs test options.
    trigger("szblycjy");
    QVERIFY(f.w<QWidget>("ycjyRadioButton3")->isVisibleTo(&f));
    QVERIFY(!f.w<QWidget>("ycLabel1")->isVisibleTo(&f));
    trigger("eflycjy");
    QVERIFY(!f.w<QWidget>("ycjyEdit1")->isVisibleTo(&f));
    QVERIFY(f.w<QWidget>("ycLabel2")->isVisibleTo(&f));
    // Analysis of variance: second example button only for repeated measures.
    trigger("fcfx");
    trigger("cfcl");
    QVERIFY(f.w<QWidget>("fcfxsltoolButton2")->isVisibleTo(&f));
    trigger("sjqzsj");
    QVERIFY(!f.w<QWidget>("fcfxsltoolButton2")->isVisibleTo(&f));
    QCOMPARE(f.w<QLabel>("fcfxLabel2")->text(), QString("Two-way"));
    // Regression: the swap box is for the simple regression only.
    trigger("dyxxhg");
    // The swap box stays visible and is merely disabled, so isEnabled() is asked here and not
    // isVisibleTo().
    QVERIFY(!f.w<QCheckBox>("hgfxCheckBox1")->isEnabled());
    QCOMPARE(f.w<QLabel>("hgfxLabel1")->text(), QString("左多列为X，最右列为Y"));
    trigger("yyxxhg");
    QVERIFY(f.w<QCheckBox>("hgfxCheckBox1")->isEnabled());
    // Clustering: the distance list follows the kind.
    trigger("bljlfx");
    auto* cb = f.w<QComboBox>("jlfxComboBox2");
    // The list must be rebuilt, not extended: it holds 2 entries for variables and then 4 for
    // samples, where appending would give 6.
    QCOMPARE(cb->count(), 2);
    QCOMPARE(cb->currentText(), QString("皮尔逊相关系数"));
    trigger("ypjlfx");
    QCOMPARE(cb->count(), 4);
    QCOMPARE(cb->currentText(), QString("欧氏距离"));
    // Random numbers: second parameter for two-parameter laws only.
    trigger("kffbsjs");
    QVERIFY(!f.w<QWidget>("sjybEdit3")->isVisibleTo(&f));
    QCOMPARE(f.w<QLabel>("sjybLabel2")->text(), QString("自由度"));
    QCOMPARE(f.w<QLabel>("sjybLabel3")->text(), QString());
    trigger("ztfbsjs");
    QVERIFY(f.w<QWidget>("sjybEdit3")->isVisibleTo(&f));
    QCOMPARE(f.w<QLabel>("sjybLabel3")->text(), QString("标准差"));
    // The chart kinds bring the chart tab to the front.
    f.jgPageControl1->setCurrentIndex(0);
    // Tab 0 was put in front just before, so reaching tab 1 is the work of the selector.
    trigger("tjtsdt");
    QCOMPARE(f.jgPageControl1->currentIndex(), 1);
    // One-mean sample size with a known difference focuses the difference box.
    f.w<QRadioButton>("ybldybjsRadioButton2")->setChecked(true);
    trigger("dybjs");
    QCOMPARE(focusName(), QString("ybldybjsEdit3"));
  }

  // The 22 calculator input panels stand centred across their pages at any
  // window size, keeping the width their boxes ask for.
  void calculatorPanelsAreCentred() {
    // Where one panel is found: the action that opens its page and, if the page has input tabs,
    // the tab to bring forward. With tabs null the tab number is not used.
    struct P {
      const char* action;
      const char* tabs;
      int tab;
      const char* panel;
    };
    const P panels[] = {
        {"sgb", "kfPageControl1", 0, "sgbpanel1"},   {"sgb", "kfPageControl1", 1, "sgbpanel2"},
        {"sgb", "kfPageControl1", 2, "sgbpanel3"},   {"pdzl", nullptr, 0, "pdzlpanel1"},
        {"qqgl", nullptr, 0, "fisherpanel1"},        {"pzjsq", nullptr, 0, "kfpzPanel1"},
        {"dybtjy", nullptr, 0, "dybtjyPanel1"},      {"tjypz", nullptr, 0, "tjypzPanel1"},
        {"dybzjy", nullptr, 0, "dybzjyPanel1"},      {"dlybzjy", nullptr, 0, "dlybzjyPanel1"},
        {"dybjs", nullptr, 0, "dybjzPanel1"},        {"dybl", nullptr, 0, "dyblPanel1"},
        {"lybjs", nullptr, 0, "lybjzPanel1"},        {"lybl", nullptr, 0, "lyblPanel1"},
        {"exfb", "exfbPageControl1", 0, "lsfbexfbPanel1"},
        {"exfb", "exfbPageControl1", 1, "lsfbexfbPanel2"},
        {"exfb", "exfbPageControl1", 2, "lsfbexfbPanel3"},
        {"exfb", "exfbPageControl1", 3, "lsfbexfbPanel4"},
        {"bsfb", "bsfbPageControl1", 0, "lsfbbsfbPanel1"},
        {"bsfb", "bsfbPageControl1", 1, "lsfbbsfbPanel2"},
        {"bsfb", "bsfbPageControl1", 2, "lsfbbsfbPanel3"},
        {"bsfb", "bsfbPageControl1", 3, "lsfbbsfbPanel4"},
    };
    TForm1& f = form();
    f.showNormal();
    // A second, larger size shows that the panels are centred again after a resize and do not just
    // happen to fit the default window.
    for (const QSize size : {QSize(1280, 755), QSize(1920, 1080)}) {
      f.resize(size);
      for (const P& p : panels) {
        trigger(p.action);
        if (p.tabs) f.w<QTabWidget>(p.tabs)->setCurrentIndex(p.tab);
        // The layout of a page that has just come to the front runs from the event loop, so the
        // measurement has to wait for it.
        QTest::qWait(1);
        auto* panel = f.w<QWidget>(p.panel);
        QVERIFY2(panel && panel->isVisibleTo(&f), p.panel);
        QWidget* page = panel->parentWidget();
        // Both margins are measured inside the direct parent. On a page 1000 wide, a panel 401
        // wide at x = 299 has 299 on the left and 1000 - 700 = 300 on the right.
        const int left = panel->x(), right = page->width() - (panel->x() + panel->width());
        const QString where = QString("%1 at %2x%3: %4 left, %5 right of %6")
                                  .arg(p.panel).arg(size.width()).arg(size.height())
                                  .arg(left).arg(right).arg(page->width());
        // One pixel of difference is allowed, because an odd remainder cannot be split evenly.
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(where));
        // A panel stretched over the whole page would also have equal margins. Asking for more
        // than 24 pixels rules that out.
        QVERIFY2(left > 24, qPrintable(where));
        QVERIFY2(panel->width() >= panel->minimumSizeHint().width(), qPrintable(where));
      }
    }
  }

  // R x C and R x R captions.
  void tableCaptions() {
    TForm1& f = form();
    auto* g = f.w<QTableWidget>("SGrid1");
    // Prepares a table that was used before: a total row caption in row 3 and a foreign column
    // caption. The selector must renumber rows 1 and 2, keep the total caption, and replace the
    // foreign one by the standard column name.
    g->item(3, 0)->setText("合计");
    g->item(0, 2)->setText("xx");
    trigger("hcl");
    QCOMPARE(g->item(1, 0)->text(), QString("1"));
    QCOMPARE(g->item(2, 0)->text(), QString("2"));
    QCOMPARE(g->item(3, 0)->text(), QString("合计"));
    QCOMPARE(g->item(0, 1)->text(), QString("变量1"));
    QCOMPARE(g->item(0, 2)->text(), QString("变量2"));
    QCOMPARE(g->columnWidth(0), 50);
    auto* g2 = f.w<QTableWidget>("SGrid2");
    trigger("rrpdzl");
    // The paired table is square, so row and column headings run over the same names. Index 0 is
    // the corner and is skipped.
    for (int i = 1; i < 4; ++i) {
      QCOMPARE(g2->item(i, 0)->text(), QString("变量%1").arg(i));
      QCOMPARE(g2->item(0, i)->text(), QString("变量%1").arg(i));
    }
  }

  // Enter / Up / Down chains of the calculator pages.
  void chain2x2() {
    TForm1& f = form();
    trigger("sgb");
    // Watches the compute action over the whole chain. One signal at the end means that Return
    // computed in the last box and merely moved on in the three before it.
    QSignalSpy spy(f.w<QAction>("jssgbgs"), &QAction::triggered);
    // Box numbers skip 3, so the chain goes from sgbgsEdit2 straight to sgbgsEdit4.
    const char* boxes[4] = {"sgbgsEdit1", "sgbgsEdit2", "sgbgsEdit4", "sgbgsEdit5"};
    const char* digits[4] = {"3", "4", "5", "6"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(focusName(), QString(boxes[i]));
      // The focused widget is looked up again for each key, since Return moves the focus. Typing
      // where the user would type also proves that the box accepts input right after the jump.
      QTest::keyClicks(f.focusWidget(), digits[i]);
      QTest::keyClick(f.focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(focusName(), QString("sgbgsEdit1"));
    QCOMPARE(f.w<QLineEdit>("sgbgsEdit5")->text(), QString("6"));
    // No message means that the digits passed the letter guard and that the computation accepted
    // the four numbers.
    QCOMPARE(rec_->count(), 0);
  }

  // Each row opens a page, puts the focus on one box, presses one key and names the box that must
  // have the focus afterwards. The rows concentrate on the ends of the chains and on places where
  // a box is skipped.
  void chainMoves_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QString>("runs");  // action expected to run ("" none)
    const int E = Qt::Key_Return, U = Qt::Key_Up, D = Qt::Key_Down;
    QTest::newRow("2x2 down in last does nothing") << "sgb" << "sgbgsEdit5" << D << "sgbgsEdit5" << "";
    QTest::newRow("2x2 up in first does nothing") << "sgb" << "sgbgsEdit1" << U << "sgbgsEdit1" << "";
    QTest::newRow("2x2 down in first") << "sgb" << "sgbgsEdit1" << D << "sgbgsEdit2" << "";
    QTest::newRow("2x2 up in last") << "sgb" << "sgbgsEdit5" << U << "sgbgsEdit4" << "";
    // The rate boxes are on the third input tab, which chainMoves() recognises by the name prefix.
    QTest::newRow("rates enter in last") << "sgb" << "fslgsEdit6" << E << "fslgsEdit1" << "jsfslgs";
    // The paired page's computation puts the focus back on its first box.
    QTest::newRow("paired enter in last") << "pdzl" << "pdzlEdit5" << E << "pdzlEdit1" << "jspdzl";
    QTest::newRow("fisher enter in c") << "qqgl" << "fisherEdit4" << E << "fisherEdit5" << "";
    // The compute handler itself puts the focus back on the first box.
    QTest::newRow("fisher enter in last") << "qqgl" << "fisherEdit5" << E << "fisherEdit1" << "jszjgl";
    QTest::newRow("chi P enter") << "pzjsq" << "kfpzEdit2" << E << "kfpzEdit3" << "jskfpz";
    // Down and Enter differ on this page: Enter computes and moves to the result box, Down stays.
    // On the t to P page below, both keys compute.
    QTest::newRow("chi P down does not run") << "pzjsq" << "kfpzEdit2" << D << "kfpzEdit2" << "";
    QTest::newRow("chi P result up") << "pzjsq" << "kfpzEdit3" << U << "kfpzEdit2" << "";
    QTest::newRow("t summary enter in last") << "dybtjy" << "tjydybEdit4" << E << "tjydybEdit4" << "jsdybtjy";
    QTest::newRow("t summary up") << "dybtjy" << "tjydybEdit3" << U << "tjydybEdit2" << "";
    QTest::newRow("t to P down runs") << "tjypz" << "tjypzEdit2" << D << "tjypzEdit3" << "jstjypz";
    QTest::newRow("t to P enter runs") << "tjypz" << "tjypzEdit2" << E << "tjypzEdit3" << "jstjypz";
    QTest::newRow("t to P result up") << "tjypz" << "tjypzEdit3" << U << "tjypzEdit2" << "";
    QTest::newRow("Z summary enter in last") << "dybzjy" << "zjydybEdit4" << E << "zjydybEdit4" << "jsdybzjy";
    QTest::newRow("Z two samples middle") << "dlybzjy" << "zjydlybEdit3" << E << "zjydlybEdit4" << "";
    QTest::newRow("Z two samples last") << "dlybzjy" << "zjydlybEdit6" << E << "zjydlybEdit6" << "jsdlybzjy";
    // ybldybjsEdit3 is the difference box and is skipped in both directions while the difference
    // is not the chosen input.
    QTest::newRow("one mean mu1 to sigma") << "dybjs" << "ybldybjsEdit2" << E << "ybldybjsEdit4" << "";
    QTest::newRow("one mean sigma up known") << "dybjs" << "ybldybjsEdit4" << U << "ybldybjsEdit2" << "";
    QTest::newRow("one mean sigma enter") << "dybjs" << "ybldybjsEdit4" << E << "ybldybjsEdit5" << "jsybldybjs";
    QTest::newRow("one rate enter") << "dybl" << "ybldyblEdit2" << E << "ybldyblEdit5" << "jsybldybl";
    // The chi-square law has one parameter, so sjybEdit3 is hidden and the chain has to jump over
    // it, down as well as up. The normal and F rows show the same box being visited.
    QTest::newRow("random chi-square skips second") << "kffbsjs" << "sjybEdit2" << E << "sjybEdit4" << "";
    QTest::newRow("random chi-square up from decimals") << "kffbsjs" << "sjybEdit4" << U << "sjybEdit2" << "";
    QTest::newRow("random normal to second") << "ztfbsjs" << "sjybEdit2" << D << "sjybEdit3" << "";
    QTest::newRow("random F up from decimals") << "ffbsjs" << "sjybEdit4" << U << "sjybEdit3" << "";
    QTest::newRow("random groups enter") << "jyfbsjs" << "sjybEdit5" << E << "sjybEdit1" << "jssjyb";
  }
  void chainMoves() {
    QFETCH(QString, selector);
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, focusAfter);
    QFETCH(QString, runs);
    TForm1& f = form();
    trigger(qPrintable(selector));
    // A box on a tab that is not in front cannot take the focus, so the tab is changed before
    // setFocus().
    if (box.startsWith("fslgs")) f.w<QTabWidget>("kfPageControl1")->setCurrentIndex(2);
    auto* w = f.w<QWidget>(box);
    QVERIFY(w);
    w->setFocus();
    QCOMPARE(focusName(), box);
    std::unique_ptr<QSignalSpy> spy;
    // Created just before the key press, so triggers from opening the page do not count. Rows
    // without an action name check the focus alone.
    if (!runs.isEmpty()) spy = std::make_unique<QSignalSpy>(f.w<QAction>(runs), &QAction::triggered);
    // The key goes to the widget that really holds the focus, which for a compound control may be
    // an inner one and not the named box.
    QWidget* target = f.focusWidget();
    QTest::keyClick(target, static_cast<Qt::Key>(key));
    QCOMPARE(focusName(), focusAfter);
    if (spy) QCOMPARE(spy->count(), 1);
  }

  // Letters typed into number boxes are refused.
  void letterGuard_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("refused");
    QTest::newRow("letter a in t summary") << "dybtjy" << "tjydybEdit1" << int(Qt::Key_A) << 0 << true;
    QTest::newRow("letter Z in chi P") << "pzjsq" << "kfpzEdit1" << int(Qt::Key_Z) << 0 << true;
    // A letter with Shift is still a letter and must be refused, whereas Ctrl turns it into a
    // command such as select all, which must get through.
    QTest::newRow("shift letter") << "dybzjy" << "zjydybEdit2" << int(Qt::Key_E) << int(Qt::ShiftModifier) << true;
    QTest::newRow("letter in option box") << "dybtjyyszl" << "tjyEdit1" << int(Qt::Key_Q) << 0 << true;
    QTest::newRow("digit passes") << "dybtjy" << "tjydybEdit2" << int(Qt::Key_7) << 0 << false;
    QTest::newRow("minus passes") << "dybtjy" << "tjydybEdit3" << int(Qt::Key_Minus) << 0 << false;
    QTest::newRow("ctrl+a passes") << "dybtjy" << "tjydybEdit3" << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
    QTest::newRow("spin box untouched") << "jyfbsjs" << "sjybEdit4" << int(Qt::Key_B) << 0 << false;
    QTest::newRow("editable combo untouched") << "exfb" << "exfbComboBox1" << int(Qt::Key_B) << 0 << false;
    // This box takes a name and not a number, so it is exempt from the guard although it is a line
    // edit on an input page.
    QTest::newRow("factor name box takes letters") << "cfcl" << "cfclEdit1" << int(Qt::Key_T) << 0 << false;
  }
  void letterGuard() {
    QFETCH(QString, selector);
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, refused);
    TForm1& f = form();
    trigger(qPrintable(selector));
    // The combo box is on the second tab of the binomial page, which must be in front before it
    // can take the focus.
    if (selector == "exfb") f.w<QTabWidget>("exfbPageControl1")->setCurrentIndex(1);
    auto* w = f.w<QWidget>(box);
    QVERIFY(w);
    w->setFocus();
    QWidget* target = f.focusWidget();
    // Starts from a filled box. After a refusal the text must be empty, which shows that the guard
    // clears the whole entry and does not just swallow the letter.
    if (auto* le = qobject_cast<QLineEdit*>(target)) le->setText("12");
    // Messages caused by opening the page or moving the focus are dropped, so the count covers the
    // key press alone.
    rec_->clear();
    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(rec_->count(), refused ? 1 : 0);
    if (refused) {
      QCOMPARE(rec_->last(), QString("请输入数字。"));
      QCOMPARE(qobject_cast<QLineEdit*>(target)->text(), QString());
    }
  }

  // Grids hold texts as well as numbers (variable names, "男"/"女" for the
  // runs test): the guard leaves their cell editors alone.
  void letterGuardLeavesGridEditors() {
    TForm1& f = form();
    for (const char* sel : {"eflycjy", "hcl", "rrpdzl"}) {
      trigger(sel);
      // The table of contingency counts and the square paired table have their own grids; the runs
      // test uses the shared data sheet.
      const char* gridName = QString(sel) == "hcl" ? "SGrid1" : QString(sel) == "rrpdzl" ? "SGrid2" : "SGrid3";
      auto* grid = f.w<QAbstractItemView>(gridName);
      QVERIFY2(grid, gridName);
      grid->setFocus();
      // Row 2, column 1 lies clear of row 0 and column 0, which hold the captions of the two table
      // grids.
      grid->setCurrentIndex(grid->model()->index(2, 1));
      rec_->clear();
      // Typing on a selected cell opens its editor and passes this first letter on to it. That is
      // why the remaining "ale" must complete the text to "male".
      QTest::keyClick(grid, Qt::Key_M);
      QWidget* editor = f.focusWidget();
      QVERIFY2(editor && editor != grid, gridName);   // typing opened the cell editor
      QTest::keyClicks(editor, "ale");
      QCOMPARE(rec_->count(), 0);
      if (auto* le = qobject_cast<QLineEdit*>(editor)) QCOMPARE(le->text(), QString("male"));
      // Escape closes the editor and discards the text, so the grid is left as it was.
      QTest::keyClick(editor, Qt::Key_Escape);
    }
  }

  // Option handlers of the input pages.
  void optionHandlers() {
    // Runs through the options page by page on one window. Most checks switch an option on and off
    // again, because the handler has to work in both directions.
    TForm1& f = form();
    trigger("szblycjy");
    auto* cut = f.w<QLineEdit>("ycjyEdit1");
    QVERIFY(!cut->isEnabled());
    f.w<QRadioButton>("ycjyRadioButton3")->setChecked(true);
    QVERIFY(cut->isEnabled());
    QCOMPARE(focusName(), QString("ycjyEdit1"));
    cut->setText("5");
    f.w<QRadioButton>("ycjyRadioButton1")->setChecked(true);
    QVERIFY(!cut->isEnabled());
    // Disabling the cut point must not erase it, so that the user finds the value again after
    // switching back.
    QCOMPARE(cut->text(), QString("5"));

    trigger("cfcl");
    auto* grp = f.w<QComboBox>("cfclComboBox1");
    auto* lsd = f.w<QCheckBox>("cfcllsdCheckBox1");
    QVERIFY(!lsd->isChecked());
    // Choosing a grouping column ticks the box by itself, and going back to "no group" unticks it.
    grp->setCurrentText("C2");
    QVERIFY(lsd->isChecked());
    grp->setCurrentText("无");
    QVERIFY(!lsd->isChecked());

    trigger("wqsjsj");
    QVERIFY(!f.w<QComboBox>("fcfxComboBox1")->isEnabled());
    f.w<QCheckBox>("dunCheckBox1")->setChecked(true);
    QVERIFY(f.w<QComboBox>("fcfxComboBox1")->isEnabled());
    QVERIFY(f.w<QLabel>("fcfxLabel1")->isEnabled());
    f.w<QCheckBox>("dunCheckBox1")->setChecked(false);
    QVERIFY(!f.w<QLabel>("fcfxLabel1")->isEnabled());

    trigger("psfbjbtj");
    f.w<QRadioButton>("psRadioButton2")->setChecked(true);
    f.w<QLineEdit>("psEdit1")->setFocus();
    // Typing into a box must select the option it belongs to. The second option was set before, so
    // the switch to the first is caused by the key, and the key in psEdit2 then switches back.
    QTest::keyClick(f.w<QLineEdit>("psEdit1"), Qt::Key_8);
    QVERIFY(f.w<QRadioButton>("psRadioButton1")->isChecked());
    QTest::keyClick(f.w<QLineEdit>("psEdit2"), Qt::Key_5);
    QVERIFY(f.w<QRadioButton>("psRadioButton2")->isChecked());

    // Input tabs of the 2x2 page: code for the example loader, focus.
    f.dkwz(2);
    trigger("sgb");
    auto* tabs = f.w<QTabWidget>("kfPageControl1");
    tabs->setCurrentIndex(2);
    // A change of tab sets the mode to the tab number plus one, here 3 for tab 2, but leaves the
    // remembered code at 1. This is why module 2 comes back to its first tab later.
    QCOMPARE(f.kfjy_mode, 3);
    QCOMPARE(f.submenu_pos[2], 1);
    QCOMPARE(focusName(), QString("fslgsEdit1"));
    tabs->setCurrentIndex(1);
    QCOMPARE(f.kfjy_mode, 2);
    QCOMPARE(focusName(), QString("fssgsEdit1"));
    // Triggering the selector again while another tab is open must return to the first tab and set
    // the mode back to 1.
    trigger("sgb");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(f.kfjy_mode, 1);

    trigger("pzjsq");
    for (auto n : {"kfpzEdit1", "kfpzEdit2", "kfpzEdit3"}) f.w<QLineEdit>(n)->setText("1");
    QTest::mouseClick(f.w<QPushButton>("kfpzButton2"), Qt::LeftButton);
    for (auto n : {"kfpzEdit1", "kfpzEdit2", "kfpzEdit3"})
      QCOMPARE(f.w<QLineEdit>(n)->text(), QString());
  }

  // The compute buttons run their actions.
  void computeButtonsRunActions_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    // Pairs of button and action. One action may have several buttons, as jsexfb and jsbsfb do, so
    // the rows are named after the button, which is unique.
    const char* pairs[][2] = {
        {"jsjbtjButton1", "jsjbtjl"}, {"jspsButton1", "jspsfb"},   {"jsztButton1", "jsztfb"},
        {"jstjyButton1", "jstjy"},    {"jszjyButton1", "jszjy"},   {"jszhjyButton1", "jszhjy"},
        {"jskklqjyButton1", "jskklqjy"}, {"jsycjyButton1", "jsycjy"},
        {"jsfcqxjyButton1", "jsfcqxjy"}, {"jsfcfxButton1", "jsfcfx"},
        {"jshgfcButton1", "jshgfx"},  {"jsxgfxButton1", "jsxgfx"}, {"jsscfxButton1", "jsscfx"},
        {"jsjlfxButton1", "jsjlfx"},  {"scsjybButton1", "jssjyb"}, {"jstjtButton1", "jstjt"},
        {"jssgbgsbutton1", "jssgbgs"}, {"jsfssgsbutton1", "jsfssgs"},
        {"jsfslgsbutton1", "jsfslgs"}, {"jshclbutton1", "jshcl"},  {"jspdzlbutton1", "jspdzl"},
        {"jsrrButton1", "jsrrpdzl"},  {"jsfisherbutton1", "jszjgl"}, {"kfpzButton1", "jskfpz"},
        {"dybtjyButton1", "jsdybtjy"}, {"tjypzjsButton1", "jstjypz"},
        {"dybzjyButton1", "jsdybzjy"}, {"dlybzjyButton1", "jsdlybzjy"},
        {"ybldybjsButton1", "jsybldybjs"}, {"ybldyblButton1", "jsybldybl"},
        {"yblldybjsButton1", "jsybllybjs"}, {"yblldyblButton1", "jsybllybl"},
        {"exfbjsButton1", "jsexfb"}, {"exfbjsButton4", "jsexfb"}, {"bsfbjsButton1", "jsbsfb"},
        {"bsfbjsButton4", "jsbsfb"}, {"jgtjtButton1", "copy_tjtjg"}, {"jgtjtButton2", "save_tjtjg"}};
    for (auto& p : pairs) QTest::newRow(p[0]) << QString(p[0]) << QString(p[1]);
  }
  void computeButtonsRunActions() {
    QFETCH(QString, button);
    QFETCH(QString, action);
    TForm1& f = form();
    auto* b = f.w<QPushButton>(button);
    auto* a = f.w<QAction>(action);
    QVERIFY(b);
    QVERIFY(a);
    // Checks the link between button and action, not the result of the computation. The pages are
    // not filled in, and messages about missing input go to the recorder.
    QSignalSpy spy(a, &QAction::triggered);
    // The save command's file dialog is answered with "cancel".
    chartdlg::hooks().saveName = [](QWidget*, const QString&, QString*) { return QString(); };
    b->click();
    // Reset before the comparison, because a failing QCOMPARE leaves the function at once and the
    // hook would stay set for later tests.
    chartdlg::hooks().saveName = nullptr;
    QCOMPARE(spy.count(), 1);
  }

  // The chart and its series exist for the drawing procedures.
  void chartParts() {
    // Checks that the chart parts exist under their expected names, that the chart owns the
    // series, and that the chart options start in the right state.
    TForm1& f = form();
    QVERIFY(f.jgChart1);
    QCOMPARE(f.jgChart1->objectName(), QString("jgChart1"));
    QVERIFY(f.tjtTabSheet1->isAncestorOf(f.jgChart1));
    const std::vector<std::pair<QObject*, const char*>> series = {
        {f.jgChart1BarSeries1, "jgChart1BarSeries1"},
        {f.jgChart1BarSeries2, "jgChart1BarSeries2"},
        {f.jgChart1LineSeries1, "jgChart1LineSeries1"},
        {f.jgChart1LineSeries2, "jgChart1LineSeries2"},
        {f.jgChart1BoxAndWhiskerSeries1, "jgChart1BoxAndWhiskerSeries1"},
        {f.jgChart1BubbleSeries1, "jgChart1BubbleSeries1"},
        {f.jgChart1BubbleSeries2, "jgChart1BubbleSeries2"},
        {f.jgChart1PieSeries1, "jgChart1PieSeries1"}};
    for (const auto& [obj, name] : series) {
      QVERIFY2(obj, name);
      QCOMPARE(obj->objectName(), QString(name));
      // Owned by the chart: directly, or through the chart's own series list.
      QChart* chart = f.jgChart1->chart();
      // The cast gives null for an object that is not a Qt Charts series. Such an object passes
      // only if the chart is its direct parent.
      auto* asSeries = qobject_cast<QAbstractSeries*>(obj);
      QVERIFY2(obj->parent() == chart || (asSeries && chart->series().contains(asSeries)), name);
    }
    QVERIFY(f.findChild<QObject*>("tjtListChartSourcelabel1"));
    QVERIFY(f.w<QCheckBox>("tjttxtCheckBox3")->isChecked());
    QVERIFY(!f.w<QCheckBox>("tjtwgxCheckBox1")->isChecked());
  }
};

// Creates the QApplication that widgets need and runs the private slots. The include below brings
// in the moc output for the class, which is required because a Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(NavSelectorsTest)
#include "nav_selectors_test.moc"
