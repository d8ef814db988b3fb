#pragma once
// Tables of the modules and sub-procedures, and the builders of their pages.
#include <QString>
#include <vector>

class TForm1;
class QStackedWidget;
class QWidget;

namespace nav {

struct Module {
  int num;
  const char* action;      // module action, also the handler stem
  const char* caption;     // button caption
  const char* button;      // module button on the top tool bar
  const char* menuCaption; // submenu caption in "统计" (nullptr: not in that menu)
  int page;                // tool-bar and option page
  const char* status0;     // status bar set by the module (nullptr: left to the selectors)
  const char* status1;
  bool reportTab;          // brings the report tab to the front
};

struct Sub {
  int module;
  int code;
  const char* action;
  const char* caption;
  const char* toolButton;  // the tool-bar button bound to the action
  bool inMenu;             // listed in the module's menu
};

const std::vector<Module>& modules();
const std::vector<Sub>& subs();
const Module* findModule(int num);
const Sub* findSub(int module, int code);
std::vector<const Sub*> subsOf(int module);

// Tool-bar pages of `toolbarNotebook1` (one per module page index 0..21).
void buildToolbarPages(TForm1* f, QStackedWidget* nb);
// Option pages of `gridtitleNotebook1` above the data sheet (0..21).
void buildOptionPages(TForm1* f, QStackedWidget* nb);
// Calculator pages of `jsNotebook1` (0..4).
void buildCalcPages(TForm1* f, QStackedWidget* nb);
// The chart tab's option panel below the chart.
void buildChartPanel(TForm1* f, QWidget* tab);

}  // namespace nav
