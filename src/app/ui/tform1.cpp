/*
 * Builds the main window: menus, a top tool bar, a splitter with the sheet and its alternate pages
 * on the left and the result and chart tabs on the right, and a status bar. The constructor
 * creates this frame first and then runs the init methods one after another. Reports reach the
 * result browser through delivery_, which calls back into the window and is therefore the first
 * thing the destructor takes down.
 */
#include "app/ui/tform1.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/ui/report_delivery.h"

TForm1::TForm1(const QString& iniPath, QWidget* parent) : QMainWindow(parent) {
  setObjectName("TForm1");
  setWindowTitle("ZorbeltaV11.7");
  iniPath_ = iniPath;
  // Must come first: the menu, panel and browser pointers and delivery_ are assigned in here, so
  // anything that adds to them has to run later.
  buildLayout();
  sheetInit();
  navInit();
  sheetTableGridMenus();
  measurementInit();
  anovaInit();
  rankInit();
  countsInit();
  countTablesInit();
  distribInit();
  batchInit();
  relationsInit();
  designInit();
  chartsInit();
  survivalInit();
  frameInit();
  onlineInit();
  examplesInit();
}

// Members are destroyed after this body, and the child widgets later still, in the base class
// destructor; the explicit reset is what puts the delivery's end ahead of both.
TForm1::~TForm1() {
  // first, while the viewer and the window's settings are still there: what
  // is still made or prepared aside stops within milliseconds, and is waited
  // for
  delivery_.reset();
}

void TForm1::buildLayout() {
  auto* menus = menuBar();
  fileMenu = menus->addMenu("文件");
  fileMenu->setObjectName("fileMenu");
  editMenu = menus->addMenu("编辑");
  editMenu->setObjectName("editMenu");
  formatMenu = menus->addMenu("格式");
  formatMenu->setObjectName("formatMenu");
  statMenu = menus->addMenu("统计");
  statMenu->setObjectName("statMenu");
  chartMenu = menus->addMenu("图形");
  chartMenu->setObjectName("chartMenu");
  toolMenu = menus->addMenu("工具");
  toolMenu->setObjectName("toolMenu");
  helpMenu = menus->addMenu("帮助");
  helpMenu->setObjectName("helpMenu");

  auto* central = new QWidget(this);
  central->setObjectName("centralWidget");
  auto* vbox = new QVBoxLayout(central);
  vbox->setContentsMargins(0, 0, 0, 0);
  vbox->setSpacing(0);

  topPanel1 = new QWidget(central);
  topPanel1->setObjectName("topPanel1");
  auto* topLay = new QHBoxLayout(topPanel1);
  topLay->setContentsMargins(2, 2, 2, 2);
  toptoolbarPanel1 = new QToolBar(topPanel1);
  toptoolbarPanel1->setObjectName("toptoolbarPanel1");
  topLay->addWidget(toptoolbarPanel1, 1);
  vbox->addWidget(topPanel1);

  mainSplitter1 = new QSplitter(Qt::Horizontal, central);
  mainSplitter1->setObjectName("mainSplitter1");
  // Stretch 1 gives the splitter the spare height, while the tool bar panel above keeps its
  // natural size.
  vbox->addWidget(mainSplitter1, 1);

  leftPanel1 = new QWidget(mainSplitter1);
  leftPanel1->setObjectName("leftPanel1");
  auto* leftLay = new QVBoxLayout(leftPanel1);
  leftLay->setContentsMargins(0, 0, 0, 0);
  mainNotebook1 = new QStackedWidget(leftPanel1);
  mainNotebook1->setObjectName("mainNotebook1");
  auto* sheetPage = new QWidget(mainNotebook1);
  sheetPage->setObjectName("mainNotebook1Page0");
  auto* sheetLay = new QVBoxLayout(sheetPage);
  sheetLay->setContentsMargins(0, 0, 0, 0);
  // The order of adding fixes the page numbers: the sheet page is 0 and the nested jsNotebook1 is
  // 1. The sheet page has no member pointer, so it is reached by its index or object name.
  mainNotebook1->addWidget(sheetPage);
  jsNotebook1 = new QStackedWidget(mainNotebook1);
  jsNotebook1->setObjectName("jsNotebook1");
  mainNotebook1->addWidget(jsNotebook1);
  leftLay->addWidget(mainNotebook1, 1);

  rightPanel1 = new QWidget(mainSplitter1);
  rightPanel1->setObjectName("rightPanel1");
  auto* rightLay = new QVBoxLayout(rightPanel1);
  rightLay->setContentsMargins(0, 0, 0, 0);
  rightToolBar1 = new QToolBar(rightPanel1);
  rightToolBar1->setObjectName("rightToolBar1");
  rightLay->addWidget(rightToolBar1);
  jgPageControl1 = new QTabWidget(rightPanel1);
  jgPageControl1->setObjectName("jgPageControl1");
  // Created without a parent; addTab below takes ownership of it, as it does of tjtTabSheet1.
  jgTabSheet1 = new QWidget;
  jgTabSheet1->setObjectName("jgTabSheet1");
  auto* resLay = new QVBoxLayout(jgTabSheet1);
  resLay->setContentsMargins(0, 0, 0, 0);
  jg1 = new QTextBrowser(jgTabSheet1);
  jg1->setObjectName("jg1");
  jg1->setFrameShape(QFrame::NoFrame);
  // The browser does not follow links by itself; a click only emits anchorClicked.
  jg1->setOpenLinks(false);
  // Both callbacks capture this window, which works because the delivery is reset before the
  // window goes away.
  ReportDelivery::Window window;
  window.setOnPage = [this](int page, const std::function<void()>& set) {
    showOnPage(page, set);
    // a chart that came with the report (drawn by what came before it) after it
    chartRenderNextAgain();
  };
  window.guard = [this](const std::function<void()>& step, const std::function<void()>& failed) {
    zguard::run(this, step, failed);
  };
  // jg1 must exist by now, and window is moved from here, so its callbacks have to be filled in
  // beforehand.
  delivery_ = std::make_unique<ReportDelivery>(jg1, std::move(window), this);
  resLay->addWidget(jg1);
  jgPageControl1->addTab(jgTabSheet1, "计算结果");
  tjtTabSheet1 = new QWidget;
  tjtTabSheet1->setObjectName("tjtTabSheet1");
  // A layout constructed on a widget installs itself there, so no pointer is kept;
  // tjtTabSheet1->layout() returns it.
  new QVBoxLayout(tjtTabSheet1);
  jgPageControl1->addTab(tjtTabSheet1, "统计图");
  rightLay->addWidget(jgPageControl1, 1);

  setCentralWidget(central);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  setStatusBar(StatusBar1);
  resize(1280, 755);
}
