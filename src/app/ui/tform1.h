#pragma once
// The main window.  Its members are declared in parts: each area of the
// program (frame, data sheet, navigation, each analysis module) keeps its
// handlers in its own .inc file and defines them in its own .cpp files.
#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/core/report.h"
#include "app/ui/guard.h"
#include "app/ui/report_delivery.h"
#include "charts/chart_model.h"
#include "online/online.h"

class QTextBrowser;
class QTabWidget;
class QStatusBar;
class QSplitter;
class QToolBar;
class QWidget;
class QStackedWidget;
class QMenu;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `iniPath` is the settings file (normally quobel.ini beside the program).
  explicit TForm1(const QString& iniPath, QWidget* parent = nullptr);
  ~TForm1() override;

  // Finds a child widget or action by its objectName.
  template <class T>
  T* w(const QString& name) const {
    return findChild<T*>(name);
  }

  // A slot that runs handler `f` (a member function or a callable) through
  // zguard::run: every compute action, compute button and example button is
  // connected this way, so that running out of memory in any computation
  // ends with a message instead of the program.  A computation still under
  // way aside is dropped first: the newest press wins.
  template <class F>
  auto guarded(F f) {
    return [this, f]() {
      delivery_->abandonComputation();
      zguard::run(this, [&] {
        if constexpr (std::is_member_function_pointer_v<F>) (this->*f)();
        else f();
      });
    };
  }

  // Report state shared by every compute handler (decimals, template, note).
  ReportEnv env;

  // The main layout, made by the constructor.
  QWidget* topPanel1 = nullptr;
  QToolBar* toptoolbarPanel1 = nullptr;
  QWidget* leftPanel1 = nullptr;
  QSplitter* mainSplitter1 = nullptr;
  QWidget* rightPanel1 = nullptr;
  QToolBar* rightToolBar1 = nullptr;
  QTabWidget* jgPageControl1 = nullptr;
  QWidget* jgTabSheet1 = nullptr;
  QWidget* tjtTabSheet1 = nullptr;
  QTextBrowser* jg1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QStackedWidget* mainNotebook1 = nullptr;   // page 0: data sheet, page 1: calculator pages
  QStackedWidget* jsNotebook1 = nullptr;
  QMenu* fileMenu = nullptr;      // "文件"
  QMenu* editMenu = nullptr;      // "编辑"
  QMenu* formatMenu = nullptr;    // "格式"
  QMenu* statMenu = nullptr;      // "统计"
  QMenu* chartMenu = nullptr;     // "图形"
  QMenu* toolMenu = nullptr;      // "工具"
  QMenu* helpMenu = nullptr;      // "帮助"
  QString iniPath_;               // the settings file

#include "app/ui/tform1_frame.inc"
#include "app/ui/tform1_sheet.inc"
#include "app/ui/tform1_nav.inc"
#include "analyses/measurement/ui/tform1_measurement.inc"
#include "analyses/measurement/ui/tform1_anova.inc"
#include "analyses/measurement/ui/tform1_rank.inc"
#include "analyses/counts/ui/tform1_counts.inc"
#include "analyses/counts/ui/tform1_tables.inc"
#include "analyses/counts/ui/tform1_distrib.inc"
#include "analyses/counts/ui/tform1_batch.inc"
#include "analyses/relations/ui/tform1_relations.inc"
#include "design/ui/tform1_design.inc"
#include "charts/ui/tform1_charts.inc"
#include "online/ui/tform1_online.inc"
#include "analyses/relations/ui/tform1_survival.inc"
#include "examples/ui/tform1_examples.inc"

 private:
  void buildLayout();
  // Each area sets up its widgets and connects its handlers (in this order).
  void sheetInit();
  void navInit();
  void measurementInit();
  void anovaInit();
  void rankInit();
  void countsInit();
  void countTablesInit();
  void distribInit();
  void batchInit();
  void relationsInit();
  void designInit();
  void chartsInit();
  void survivalInit();
  void frameInit();   // start-up loader: settings, placement, template
  void onlineInit();
};
