// Module and sub-procedure navigation of the main window.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/nav_build.h"
#include "app/ui/nav_keys.h"
#include "app/ui/nav_pages.h"
#include "app/ui/tform1.h"

namespace {

// Colour of the current module's button (the others are white).
constexpr int kCurrentColour = 16771276;  // red 204, green 232, blue 255
// Colours are plain integers with red in the lowest byte, then green, then blue, which is the
// reverse of the usual RRGGBB notation.
constexpr int kWhite = 16777215;

// The tick is drawn on the first call and then shared. A pixmap needs a running GUI application,
// so it cannot be made during static initialisation.
QIcon markIcon() {
  static QIcon icon = [] {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0, 140, 60), 2.2);
    p.setPen(pen);
    p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
    p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    return QIcon(pm);
  }();
  return icon;
}

// The integer is also kept as a property, so the colour can be read back without parsing the style
// sheet.
void setButtonColour(QToolButton* b, int colour) {
  b->setProperty("zcolor", colour);
  // Unpacks from the low byte up: 16771276 gives 204, 232 and 255, which name() turns into
  // #cce8ff.
  QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  b->setStyleSheet(QString("QToolButton{background:%1;border:1px solid %2;border-radius:3px;"
                           "padding:3px 3px;}"
                           "QToolButton:hover{border:1px solid #7aa7d6;}")
                       .arg(c.name(), colour == kWhite ? "#d8d8d8" : "#8db7e3"));
}

// Keeps the option strip above the data sheet fitted to the page on show:
// only that page decides the strip's width (a notebook otherwise takes the
// widest of all its pages), and when a narrow window needs the horizontal
// scroll bar the strip and its panel grow by the bar's height, so the bar
// never covers the lower row of options.
class OptionStripFitter : public QObject {
 public:
  // Takes the strip's current maximum height as its height without a scroll bar, so the caller
  // must have fixed that height first. A panel that is missing or has no height limit is stored as
  // 0, and fitHeight then leaves it alone. The strip becomes the parent and deletes the fitter
  // with itself.
  OptionStripFitter(QScrollArea* strip, QStackedWidget* nb, QWidget* panel)
      : QObject(strip), strip_(strip), nb_(nb), panel_(panel),
        stripHeight_(strip->maximumHeight()),
        panelHeight_(panel && panel->maximumHeight() < QWIDGETSIZE_MAX ? panel->maximumHeight() : 0) {
    connect(nb, &QStackedWidget::currentChanged, this, [this] { fitPage(); });
    // Inner notebooks are looked up just this once, so the option pages have to be built before
    // the fitter is created.
    for (auto* inner : nb->findChildren<QStackedWidget*>()) {
      connect(inner, &QStackedWidget::currentChanged, this, [inner] { fitPage(inner); });
      fitPage(inner);
    }
    // The area shows and hides the bar's container rather than the bar:
    // watch both.
    QScrollBar* bar = strip->horizontalScrollBar();
    bar->installEventFilter(this);
    // The parent check avoids watching the strip itself, whose own show and hide events say
    // nothing about the bar.
    if (bar->parentWidget() && bar->parentWidget() != strip)
      bar->parentWidget()->installEventFilter(this);
    fitPage();
  }

  // Observes without consuming: the base class result is returned, so the bar still handles its
  // events.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show || e->type() == QEvent::Hide) fitHeight();
    return QObject::eventFilter(o, e);
  }

 private:
  // The notebooks inside the strip (a module's own pages) follow the same rule.
  static void fitPage(QStackedWidget* nb) {
    // A stacked widget takes its size hint from the largest page, but a page with the Ignored
    // policy adds nothing to it. Giving Preferred to the current page alone makes that page
    // decide.
    for (int i = 0; i < nb->count(); ++i) {
      const auto p = i == nb->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
      nb->widget(i)->setSizePolicy(p, p);
    }
    // Tells the surrounding layout that the hint has changed, so that it measures again.
    nb->updateGeometry();
  }
  void fitPage() { fitPage(nb_); }
  void fitHeight() {
    QScrollBar* bar = strip_->horizontalScrollBar();
    // Asks whether the bar would be visible once the strip is, so the answer also holds while the
    // window is still hidden.
    const int extra = bar->isVisibleTo(strip_) ? bar->sizeHint().height() : 0;
    // Starts from the stored height and not the current one, so repeated events do not add up: a
    // strip of 60 with a bar of 15 goes to 75 and back to 60.
    strip_->setFixedHeight(stripHeight_ + extra);
    if (panel_ && panelHeight_ > 0) panel_->setFixedHeight(panelHeight_ + extra);
  }

  QScrollArea* strip_;
  QStackedWidget* nb_;
  QWidget* panel_;
  // Heights without the scroll bar, fixed at construction.
  int stripHeight_, panelHeight_;
};

}  // namespace

// Builds the navigation in an order that matters. Actions come first because tool bars and menus
// find them by name, then the pages, then the handlers that look up widgets on those pages, and
// last the initial marks and colours, which need both actions and buttons.
void TForm1::navInit() {
  // Slot n holds the code last used while module n was current. Starting at 1 makes the first
  // visit open the first sub-procedure.
  for (int i = 1; i <= 50; ++i) submenu_pos[i] = 1;
  openModule = [this](int n) { dkwz(n); };

  // Status bar: title and description panels.
  statusPanel0_ = new QLabel(StatusBar1);
  statusPanel0_->setObjectName("StatusBar1Panel0");
  statusPanel0_->setMinimumWidth(118);
  statusPanel1_ = new QLabel(StatusBar1);
  statusPanel1_->setObjectName("StatusBar1Panel1");
  statusPanel1_->setMinimumWidth(450);
  StatusBar1->addWidget(statusPanel0_);
  StatusBar1->addWidget(statusPanel1_, 1);

  // Has to run before buildToolbarPages, which binds its buttons to the actions created here.
  navBuildModules();

  // Left side: one page holding the sub-procedure tool bars above the main
  // notebook (data sheet / calculator pages).
  auto* leftLay = qobject_cast<QVBoxLayout*>(leftPanel1->layout());
  auto* leftNotebook1 = navb::notebook(leftPanel1, "leftNotebook1");
  auto* leftPage = navb::page(leftNotebook1, "leftNotebook1Page0");
  auto* lpLay = new QVBoxLayout(leftPage);
  lpLay->setContentsMargins(0, 0, 0, 0);
  lpLay->setSpacing(2);
  auto* toolbarNotebook1 = navb::notebook(leftPage, "toolbarNotebook1");
  // The fixed vertical policy keeps the bar at the height that buildToolbarPages sets, leaving the
  // rest to the main notebook.
  toolbarNotebook1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  lpLay->addWidget(toolbarNotebook1);
  // The main notebook moves out of the panel's layout into the new page, below the tool bars.
  // leftNotebook1 then takes over its place in the panel.
  leftLay->removeWidget(mainNotebook1);
  mainNotebook1->setParent(leftPage);
  lpLay->addWidget(mainNotebook1, 1);
  leftLay->addWidget(leftNotebook1, 1);
  nav::buildToolbarPages(this, toolbarNotebook1);

  // Option strip above the data sheet.
  auto* sheetPage = w<QWidget>("mainNotebook1Page0");
  auto* titlePanel = w<QWidget>("gridtitlePanel1");
  // A narrow window scrolls the option strip instead of growing.
  auto* strip = new QScrollArea(sheetPage);
  strip->setObjectName("gridtitleScrollBox1");
  strip->setFrameShape(QFrame::NoFrame);
  // The notebook follows the strip's width until it reaches its minimum; below that the horizontal
  // bar appears.
  strip->setWidgetResizable(true);
  // No vertical bar is needed, since OptionStripFitter makes room for the horizontal one by
  // growing the strip.
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* gridtitleNotebook1 = navb::notebook(strip, "gridtitleNotebook1");
  nav::buildOptionPages(this, gridtitleNotebook1);
  strip->setWidget(gridtitleNotebook1);
  // Must follow buildOptionPages and precede the fitter, which reads this value as the height
  // without a scroll bar.
  strip->setFixedHeight(gridtitleNotebook1->height());
  new OptionStripFitter(strip, gridtitleNotebook1, titlePanel);
  // A box layout in the title panel gets the strip with stretch, any other layout gets it plainly.
  // Without a panel layout the strip goes to the top of the sheet page.
  if (titlePanel && titlePanel->layout()) {
    if (auto* bl = qobject_cast<QBoxLayout*>(titlePanel->layout()))
      bl->addWidget(strip, 1);
    else
      titlePanel->layout()->addWidget(strip);
  } else if (auto* sl = qobject_cast<QBoxLayout*>(sheetPage->layout())) {
    sl->insertWidget(0, strip);
  }

  // Calculator pages.
  nav::buildCalcPages(this, jsNotebook1);

  navBuildChart();

  // Input pages: one key filter for the chains and the letter guard.
  navKeys_ = new NavKeyFilter(this);
  // Installed on the application, so the filter sees the events of all widgets and not just those
  // of the input pages.
  qApp->installEventFilter(navKeys_);

  // Option handlers of the pages.
  if (auto* r3 = w<QRadioButton>("ycjyRadioButton3")) {
    // The number field is usable just while its own option is chosen, and gets the focus at once
    // so the user can type.
    connect(r3, &QRadioButton::toggled, this, [this](bool on) {
      auto* e = w<QLineEdit>("ycjyEdit1");
      e->setEnabled(on);
      if (on) e->setFocus();
    });
  }
  if (auto* dun = w<QCheckBox>("dunCheckBox1")) {
    connect(dun, &QCheckBox::toggled, this, [this](bool on) {
      w<QLabel>("fcfxLabel1")->setEnabled(on);
      w<QComboBox>("fcfxComboBox1")->setEnabled(on);
    });
  }
  if (auto* cb = w<QComboBox>("cfclComboBox1")) {
    // Choosing "无" (none) unticks the box, and any other entry ticks it.
    connect(cb, &QComboBox::currentTextChanged, this, [this](const QString& t) {
      w<QCheckBox>("cfcllsdCheckBox1")->setChecked(t != "无");
    });
  }
  if (auto* ps1 = w<QLineEdit>("psEdit1")) {
    // textChanged also fires when code sets the text, so filling this field from the program
    // selects the first option too.
    connect(ps1, &QLineEdit::textChanged, this,
            [this] { w<QRadioButton>("psRadioButton1")->setChecked(true); });
  }
  if (auto* ps2 = w<QLineEdit>("psEdit2")) {
    // textEdited fires for typing alone, unlike the signal used for psEdit1. Text set by code
    // therefore does not switch the choice to the second option.
    connect(ps2, &QLineEdit::textEdited, this,
            [this] { w<QRadioButton>("psRadioButton2")->setChecked(true); });
  }
  if (auto* kt = w<QTabWidget>("kfPageControl1"))
    connect(kt, &QTabWidget::currentChanged, this, &TForm1::kfPageControl1Change);
  if (auto* kc = w<QPushButton>("kfpzButton2")) {
    connect(kc, &QPushButton::clicked, this, [this] {
      for (auto n : {"kfpzEdit1", "kfpzEdit2", "kfpzEdit3"}) w<QLineEdit>(n)->clear();
    });
  }

  // Start: the first sub-procedure of every module carries the mark, the
  // basic-statistics button the highlight.
  for (const auto& m : nav::modules()) markSub(m.num, 1);
  // The loop sets colours without running a module, so no page changes and no report is emptied at
  // start.
  for (const auto& m : nav::modules()) {
    auto* b = w<QToolButton>(m.button);
    setButtonColour(b, m.num == 1 ? kCurrentColour : kWhite);
  }
}

// Creates one action per module and per sub-procedure, then builds the buttons and menus on top of
// them. A click anywhere ends in the same action, which leads to runModule or runSub.
void TForm1::navBuildModules() {
  // Module actions and their buttons, left to right.
  static const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 22, 31, 23};
  toptoolbarPanel1->setIconSize(QSize(16, 16));
  toptoolbarPanel1->setMovable(false);
  for (int num : order) {
    const auto* m = nav::findModule(num);
    auto* a = navb::action(this, m->action, m->caption);
    // The number is captured by value, as the loop variable is gone when the action fires.
    connect(a, &QAction::triggered, this, [this, num] { runModule(num); });
    auto* b = new QToolButton(toptoolbarPanel1);
    b->setObjectName(m->button);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    setButtonColour(b, kWhite);
    toptoolbarPanel1->addWidget(b);
  }

  // Sub-procedure actions.
  for (const auto& s : nav::subs()) {
    auto* a = navb::action(this, s.action, s.caption);
    // -1 means no mark; markSub changes it to 1 for the chosen entry.
    a->setProperty("imageIndex", -1);
    const int mod = s.module, code = s.code;
    connect(a, &QAction::triggered, this, [this, mod, code] { runSub(mod, code); });
  }

  // Menus "统计" (modules 1..23) and "图形" (the chart kinds).
  for (const auto& m : nav::modules()) {
    // Skips module 31, whose entries are added to the chart menu below.
    if (!m.menuCaption) continue;
    auto* sub = statMenu->addMenu(m.menuCaption);
    sub->setObjectName(QString(m.action) + "Menu");
    // Looks up the actions made in the loop above, so the menus cannot be filled earlier.
    for (const auto* s : nav::subsOf(m.num))
      if (s->inMenu) sub->addAction(w<QAction>(s->action));
  }
  for (const auto* s : nav::subsOf(31)) chartMenu->addAction(w<QAction>(s->action));
}

// Maps a module number to the member that holds its current code, so runSub can store the code
// without a switch of its own. Unknown numbers give null, but runSub dereferences the result after
// checking only the module table, so both lists must cover the same numbers.
int* TForm1::moduleModeVar(int n) {
  switch (n) {
    case 1: return &jbtj_mode;
    case 2: return &kfjy_mode;
    case 3: return &tjy_mode;
    case 4: return &zjy_mode;
    case 5: return &zhjy_mode;
    case 6: return &kklqjy_mode;
    case 7: return &ycjy_mode;
    case 8: return &fcqxjy_mode;
    case 9: return &fcfx_mode;
    case 10: return &hgfx_mode;
    case 11: return &xgfx_mode;
    case 12: return &scfx_mode;
    case 13: return &jlfx_mode;
    case 22: return &ybl_mode;
    case 23: return &sjyb_mode;
    case 31: return &tjt_mode;
    default: return nullptr;
  }
}

// Both labels are created in navInit, which has to run before the first call.
void TForm1::setStatusTexts(const QString& title, const QString& text) {
  statusPanel0_->setText(title);
  statusPanel1_->setText(text);
}

// Any number other than 0 reads the description panel.
QString TForm1::statusText(int panel) const {
  return panel == 0 ? statusPanel0_->text() : statusPanel1_->text();
}

// Opens a module by triggering its action, the same path as a click on its button. Unknown numbers
// are ignored.
void TForm1::dkwz(int n) {
  if (nav::findModule(n)) w<QAction>(nav::findModule(n)->action)->trigger();
}

// Makes a module current and then opens one of its sub-procedures: the first, or the remembered
// one when remember_flag is set. Page changes are left to runSub, which the triggered action
// calls.
void TForm1::runModule(int n) {
  const auto* m = nav::findModule(n);
  if (!m) return;
  // Must be set before the sub-procedure is triggered, because runSub files the code under
  // fun_cur.
  fun_cur = n;
  for (const auto& o : nav::modules())
    setButtonColour(w<QToolButton>(o.button), o.num == n ? kCurrentColour : kWhite);
  // Modules 1, 2 and 13 have no texts in the table and get theirs from runSub.
  if (m->status0) setStatusTexts(m->status0, m->status1);
  if (m->reportTab) jgPageControl1->setCurrentIndex(0);
  int code = 1;
  if (remember_flag != 0) {
    code = submenu_pos[n];
    // Module 2 replays its pages only; the input tabs (2, 3) and the batch
    // window (9) fall back to the 2x2 page.
    if (n == 2 && (code == 2 || code == 3 || code == 9)) code = 1;
    // The remembered code can come from another module, as a menu choice does not change fun_cur.
    // Picking code 6 of module 23 while module 1 is current leaves 6 in slot 1; module 1 has no
    // code 6, so it opens code 1.
    if (!nav::findSub(n, code)) code = 1;
  }
  // The action is triggered instead of calling runSub, so that other connections to it run as
  // well, such as the one that opens the batch window.
  w<QAction>(nav::findSub(n, code)->action)->trigger();
}

// Moves the mark within one module and leaves other modules as they are. The icon is set on the
// action, so the tool button and the menu entry change together.
void TForm1::markSub(int module, int code) {
  for (const auto* s : nav::subsOf(module)) {
    // The 2x2 page's selectors mark only among the six pages.
    if (module == 2 && code != 9 && s->code == 9) continue;
    auto* a = w<QAction>(s->action);
    const bool on = s->code == code;
    a->setProperty("imageIndex", on ? 1 : -1);
    a->setIcon(on ? markIcon() : QIcon());
  }
}

namespace {

// Puts the data sheet's cursor on column 1, data row 1 (sheet row 2).
void sheetCursor(TForm1* f, bool focus) {
  auto* g = f->w<QAbstractItemView>("SGrid3");
  if (!g) return;
  if (auto* model = g->model()) {
    auto* tv = qobject_cast<QTableView*>(g);
    // With visible headers the captions are not cells of the model.
    const bool headers = tv && tv->horizontalHeader()->isVisible();
    // The same sheet cell, row 2 and column 1, is model cell (1, 0) with visible headers and (2,
    // 1) without them.
    const int row = headers ? 1 : 2, col = headers ? 0 : 1;
    // A sheet that is still too small keeps its present cursor.
    if (row < model->rowCount() && col < model->columnCount())
      g->setCurrentIndex(model->index(row, col));
  }
  // Callers that send the focus to an input field pass false, so just the current cell changes.
  if (focus) g->setFocus();
}

}  // namespace

// Switches the window to one sub-procedure; every sub-procedure action ends here. It stores the
// code, selects the pages, moves the mark, applies the settings of the module, and then empties
// the report and places the focus. Focus comes last because a widget should be on its visible page
// by then. An unknown pair changes nothing.
void TForm1::runSub(int module, int code) {
  const auto* s = nav::findSub(module, code);
  const auto* m = nav::findModule(module);
  if (!s || !m) return;

  // 1. Code variable and the remembered sub-procedure of the current module.
  *moduleModeVar(module) = code;
  // Filed under the current module and not under the module being opened. The range test keeps the
  // index inside the slots that navInit fills.
  if (fun_cur >= 0 && fun_cur <= 50) submenu_pos[fun_cur] = code;

  if (module == 2 && code == 9) {
    // The batch window opens from the action's own connection; no page change.
    return;
  }

  // 2. Pages.
  auto nb = [this](const char* name, int i) {
    // The same name may belong to a stacked or a tab widget, so both types are tried; an absent
    // one is skipped.
    if (auto* st = w<QStackedWidget>(name)) st->setCurrentIndex(i);
    else if (auto* tb = w<QTabWidget>(name)) tb->setCurrentIndex(i);
  };
  auto show = [this](const char* name, bool on) {
    if (auto* x = w<QWidget>(name)) x->setVisible(on);
  };
  auto text = [this](const char* name, const QString& t) {
    if (auto* l = w<QLabel>(name)) l->setText(t);
    else if (auto* b = w<QAbstractButton>(name)) {
      // A button bound to an action shows the action's caption: relabel the
      // action, so that a later change of the action keeps the label.
      if (auto* a = qobject_cast<QAction*>(b->property("zAction").value<QObject*>())) a->setText(t);
      else b->setText(t);
    } else if (auto* a = w<QAction>(name)) a->setText(t);
  };
  // Stores the bevel as a property as well as drawing it, matching the property given to the frame
  // in buildToolbarPages.
  auto bevel = [this](const char* name, bool raised) {
    if (auto* p = w<QFrame>(name)) {
      p->setProperty("bevelOuter", raised ? "raised" : "none");
      p->setFrameShape(raised ? QFrame::Panel : QFrame::NoFrame);
      p->setFrameShadow(QFrame::Raised);
    }
  };
  auto focus = [this](const char* name) {
    if (auto* x = w<QWidget>(name)) x->setFocus();
  };
  // True when the data sheet is used, false for the typed calculator pages. Module 3 shows both
  // cases: code 2 works on the sheet, while codes 1 and 5 take typed values.
  const bool sheet = !(module == 1 && code >= 4) && module != 2 &&
                     !(module == 3 && (code == 1 || code == 5)) &&
                     !(module == 4 && (code == 1 || code == 3)) && module != 22;
  w<QStackedWidget>("leftNotebook1")->setCurrentIndex(0);
  nb("toolbarNotebook1", m->page);
  // Page 0 is the sheet and page 1 the calculators. For a calculator the option strip keeps its
  // last page, as it is out of view.
  mainNotebook1->setCurrentIndex(sheet ? 0 : 1);
  if (sheet) nb("gridtitleNotebook1", m->page);

  // 3. Marks.
  markSub(module, code);

  bool clear = true;
  // Defaults for both kinds of page. The cases below override them where a field should get the
  // focus or the report should stay.
  enum { kSheetFocus, kSheetCursor, kWidget, kNone } focusKind = sheet ? kSheetFocus : kWidget;
  const char* focusName = nullptr;

  // 4. Per-selector settings.
  switch (module) {
    case 1: {
      // Indexed by code, with an empty slot 0 because codes start at 1. The arrays in the other
      // cases follow the same pattern.
      static const char* st[6][2] = {
          {},
          {"基本统计", "计算描述性统计量"},
          {"频数分布", "将原始统计数据编制成可更好地展示样本数据分布特征的频数分布表"},
          {"正态分布", "探索原始统计数据的正态分布特征"},
          {"二项分布",
           "在每次试验中只有两种互相对立的结果；每次试验是独立的,与其它各次试验结果无关；"
           "结果事件发生的概率在整个系列试验中保持不变"},
          {"Poisson分布", "Poisson分布主要用于描述在单位时间（空间）中稀有事件的发生数。"}};
      setStatusTexts(st[code][0], st[code][1]);
      if (code <= 3) {
        nb("jbtjNotebook1", code - 1);
      } else {
        jsNotebook1->setCurrentIndex(4);
        // Codes 4 and 5 map to inner pages 0 and 1.
        nb("lsfbNotebook1", code - 4);
        nb(code == 4 ? "exfbPageControl1" : "bsfbPageControl1", 0);
        focusName = code == 4 ? "exfbEdit1" : "bsfbEdit1";
      }
      break;
    }
    case 2: {
      // Nine slots are enough, since code 9 has already returned above. Slots 2 and 3 stay empty
      // because the table has no such rows.
      static const char* st[9][2] = {
          {},
          {"四格表法", "用于比较两个样本率(构成比)之间有无显著性差别。"},
          {},
          {},
          {"行×列", "用于多个率(或构成比)的比较。"},
          {"配对资料", "用于比较两个配对计数资料之间的差异性。"},
          {"R×R列联表", "R×R列联表用于计算多分类配对资料卡方检验"},
          {"Fisher精确检验", "小样本或经过其它检验P值接近检验基准时使用。"},
          {"计算卡方P值", "已知卡方值和自由度，计算P值。"}};
      // Page for each code: 4 gives 1 and 8 gives 5. The gap at 2 and 3 is why code - 1 cannot be
      // used here.
      static const int page[9] = {0, 0, 0, 0, 1, 2, 3, 4, 5};
      static const char* fc[9] = {nullptr,     "sgbgsEdit1",  nullptr,      nullptr,  "SGrid1",
                                  "pdzlEdit1", "SGrid2",      "fisherEdit1", "kfpzEdit1"};
      setStatusTexts(st[code][0], st[code][1]);
      jsNotebook1->setCurrentIndex(0);
      nb("kfNotebook1", page[code]);
      focusName = fc[code];
      if (code == 1) {
        if (auto* t = w<QTabWidget>("kfPageControl1")) {
          // Without the blocker a change of tab would call kfPageControl1Change, which sets the
          // mode and moves the focus in the middle of this switch.
          QSignalBlocker block(t);
          t->setCurrentIndex(0);
        }
      } else if (code == 4) {
        auto* g = w<QTableWidget>("SGrid1");
        // item() gives null for a cell that was never filled, so one is created on demand. The
        // table owns it from then on.
        auto cell = [g](int r, int c) {
          if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem);
          return g->item(r, c);
        };
        // Numbers the rows again on each visit but leaves a total row, labelled "合计", as it is.
        for (int i = 1; i < g->rowCount(); ++i)
          if (cell(i, 0)->text() != "合计") cell(i, 0)->setText(QString::number(i));
        // Column captions are renewed just for the first layout option, so with the other one the
        // captions in place are kept.
        if (w<QRadioButton>("hclRadioButton1")->isChecked())
          for (int j = 1; j < g->columnCount(); ++j)
            if (cell(0, j)->text() != "合计") cell(0, j)->setText(QString("变量%1").arg(j));
        g->setColumnWidth(0, 50);
      } else if (code == 6) {
        auto* g = w<QTableWidget>("SGrid2");
        auto cell = [g](int r, int c) {
          if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem);
          return g->item(r, c);
        };
        // Row i and column i get the same caption, as both stand for the same category. The column
        // test protects a table with fewer columns than rows.
        for (int i = 1; i < g->rowCount(); ++i) {
          if (cell(i, 0)->text() != "合计") cell(i, 0)->setText(QString("变量%1").arg(i));
          if (i < g->columnCount() && cell(0, i)->text() != "合计")
            cell(0, i)->setText(QString("变量%1").arg(i));
        }
      }
      break;
    }
    case 3: {
      const bool typed = code == 1 || code == 5;
      bevel("tjytoolbarPanel1", typed);
      if (typed) {
        jsNotebook1->setCurrentIndex(2);
        show("dybtjyPanel1", code == 1);
        show("tjypzPanel1", code == 5);
        focusName = code == 1 ? "tjydybEdit1" : "tjypzEdit1";
      } else {
        // Code 2 compares a sample with a given mean, so the mean field is shown and focused. The
        // paired and independent tests hide it.
        const bool one = code == 2;
        show("tjyLabel1", one);
        show("tjyEdit1", one);
        show("tjyPanel1", one);
        if (one) text("tjyLabel1", "总体均数");
        static const char* cap[5] = {nullptr, nullptr, "计算单样本t检验", "计算配对样本t检验",
                                     "计算独立样本t检验"};
        text("jstjyButton1", cap[code]);
        if (one) {
          focusKind = kWidget;
          focusName = "tjyEdit1";
        }
        // Codes 3 and 4 keep the existing report; code 2 empties it.
        clear = one;
      }
      break;
    }
    case 4: {
      if (code == 1 || code == 3) {
        bevel("zjytoolbarPanel1", true);
        jsNotebook1->setCurrentIndex(3);
        show("dybzjyPanel1", code == 1);
        show("dlybzjyPanel1", code == 3);
        focusName = code == 1 ? "zjydybEdit1" : "zjydlybEdit1";
      } else {
        // Codes 2 and 4 share this page. Unlike module 3, both empty the report.
        const bool one = code == 2;
        for (auto n : {"zjyLabel1", "zjyEdit1", "zjyLabel2", "zjyEdit2", "zjyPanel1"}) show(n, one);
        if (one) text("zjyLabel1", "总体均数");
        text("jszjyButton1", one ? "计算单样本Z检验" : "计算独立样本Z检验");
        if (one) {
          focusKind = kWidget;
          focusName = "zjyEdit1";
        }
      }
      break;
    }
    case 5: {
      // An empty string is deliberate in effect: it wipes the text left by the previous code, as
      // both labels stay visible for all codes.
      static const char* l1[7] = {nullptr, "", "单样本Wilcoxon检验", "Wilcoxon检验",
                                  "行表示分组或等级", "Kruskal-Wallis H检验", "Friedman M检验"};
      static const char* l2[7] = {nullptr, "配对样本Wilcoxon检验", "", "Mann-Whitney U检验", "",
                                  "完全随机设计多样本比较", "随机区组设计多样本比较"};
      static const char* cap[7] = {nullptr,
                                   "计算配对样本秩和检验",
                                   "计算单样本秩和检验",
                                   "计算两独立样本秩和检验",
                                   "计算等级资料秩和检验",
                                   "计算Kruskal-Wallis H检验",
                                   "计算Friedman M检验"};
      text("zhsmLabel1", l1[code]);
      text("zhsmLabel2", l2[code]);
      show("zhsmLabel1", true);
      show("zhsmLabel2", true);
      // Each widget is set to shown or hidden on every switch, so nothing carries over from the
      // code chosen before.
      show("zhjyLabel1", code == 2);
      show("zhjyEdit1", code == 2);
      show("zhjyRadioButton1", code == 4);
      show("zhjyRadioButton2", code == 4);
      show("zhjyCheckBox1", code == 5);
      show("zhjyCheckBox2", code == 6);
      text("jszhjyButton1", cap[code]);
      if (code == 2) {
        focusKind = kWidget;
        focusName = "zhjyEdit1";
      }
      break;
    }
    // The single sub-procedure needs no settings beyond the shared steps.
    case 6:
      break;
    case 7:
      // The labels belong to code 1 and the cut-point options to code 2, so one set replaces the
      // other.
      for (auto n : {"ycLabel1", "ycLabel2"}) show(n, code == 1);
      for (auto n : {"ycjyRadioButton1", "ycjyRadioButton2", "ycjyRadioButton3", "ycjyEdit1"})
        show(n, code == 2);
      break;
    case 8: {
      static const char* cap[4] = {nullptr, "计算F检验(方差比检验)", "计算Bartlett检验",
                                   "计算Levene检验"};
      text("jsfcqxjyButton1", cap[code]);
      // Sets the sheet's current cell but leaves the keyboard focus where it is.
      focusKind = kSheetCursor;
      break;
    }
    case 9: {
      static const char* cap[4] = {nullptr, "计算完全随机设计方差分析", "计算随机区组设计方差分析",
                                   "计算重复测量设计方差分析"};
      // Repeated measures, code 3, has its own option page; the other two designs share page 0 and
      // differ in a label.
      nb("fcfxNotebook1", code == 3 ? 1 : 0);
      if (code == 1) text("fcfxLabel2", "One-way");
      if (code == 2) text("fcfxLabel2", "Two-way");
      text("jsfcfxButton1", cap[code]);
      show("fcfxsltoolButton2", code == 3);
      break;
    }
    case 10:
      text("hgfxLabel1", code == 1 ? "左列为X，右列为Y" : "左多列为X，最右列为Y");
      text("jshgfcButton1", code == 1 ? "计算一元线性回归" : "计算多元线性回归");
      // Available for simple regression alone. Disabling does not clear the tick, so it is still
      // there on return.
      if (auto* c = w<QCheckBox>("hgfxCheckBox1")) c->setEnabled(code == 1);
      break;
    case 11: {
      static const char* cap[4] = {nullptr, "计算Pearson相关分析", "计算Spearman相关分析",
                                   "计算Kendall相关分析"};
      text("jsxgfx", cap[code]);
      break;
    }
    case 12: {
      show("scfxRadioButton1", code == 1);
      show("scfxRadioButton2", code == 1);
      show("scfxCheckBox1", true);
      if (code == 1) {
        // the legend of the layout that stays chosen
        if (w<QRadioButton>("scfxRadioButton2")->isChecked()) {
          text("scfxLabel1", "C1-生存时间，C2-死亡数，C3-删失数");
          // This layout hides the second label, which is why the other branches show it again
          // explicitly.
          show("scfxLabel2", false);
        } else {
          text("scfxLabel1", "数据列：C1-生存时间，C2-生存结局");
          text("scfxLabel2", "生存结局：1-死亡，0-删失");
          show("scfxLabel2", true);
        }
        text("jsscfx", "Kaplan-Meier法计算生存率");
      } else if (code == 2) {
        text("scfxLabel1", "数据列：C1-生存时间范围");
        text("scfxLabel2", "C2-期内死亡数，C3-期内删失数");
        show("scfxLabel1", true);
        show("scfxLabel2", true);
        text("jsscfx", "寿命表法计算生存率");
      } else {
        text("scfxLabel1", "C1-生存时间1，C2-死亡数1，C3-删失数1");
        text("scfxLabel2", "C4-生存时间2，C5-死亡数2，C6-删失数2");
        show("scfxLabel1", true);
        show("scfxLabel2", true);
        text("jsscfx", "计算生存率比较");
      }
      if (code == 3) {
        // The comparison takes two groups of three columns, so C1 to C6 are ticked.
        resetChooserC1toC6();
      } else {
        if (auto* reset = w<QAction>("ahyjsl")) reset->trigger();
        // Two columns, time and outcome, for the first layout of code 1; otherwise three, for
        // time, deaths and censored cases.
        const int upto = (code == 1 && w<QRadioButton>("scfxRadioButton1")->isChecked()) ? 2 : 3;
        if (auto* chooser = w<QWidget>("xzjslCheck1")) {
          // Runs to column 4 so that one beyond the longest selection is cleared too: with upto at
          // 3, columns 1 to 3 are ticked and 4 is not. The reset above has to come first, or it
          // could undo these ticks.
          for (int c = 1; c <= 4; ++c)
            QMetaObject::invokeMethod(chooser, "setColumnTicked", Q_ARG(int, c),
                                      Q_ARG(bool, c <= upto));
        }
      }
      break;
    }
    case 13: {
      nb("jlfxNotebook1", 0);
      text("jsjlfx", "计算");
      auto* cb = w<QComboBox>("jlfxComboBox2");
      // The two kinds of clustering use different measures, distances for samples and similarities
      // for variables, so the list is refilled and an earlier choice is lost.
      cb->clear();
      if (code == 1) {
        cb->addItems({"欧氏距离", "平方欧氏距离", "曼哈顿距离", "切比雪夫距离"});
        setStatusTexts("样品聚类", "又称Q型聚类，相当于按行聚类，目的是找出样品间的共性以指导实践工作。");
      } else {
        cb->addItems({"皮尔逊相关系数", "夹角余弦"});
        setStatusTexts("变量聚类",
                       "又称R型聚类，相当于按列聚类，目的是降维后便于在每类中选择有代表性的变量，"
                       "或者利用少数几个重要变量进一步进行其他分析。");
      }
      cb->setCurrentIndex(0);
      break;
    }
    case 22: {
      jsNotebook1->setCurrentIndex(1);
      nb("yblNotebook1", code - 1);
      // Starts in the field that belongs to the chosen option, which stays as the user left it.
      if (code == 1)
        focusName = w<QRadioButton>("ybldybjsRadioButton1")->isChecked() ? "ybldybjsEdit1"
                                                                         : "ybldybjsEdit3";
      else if (code == 2)
        focusName = "ybldyblEdit1";
      else if (code == 3)
        focusName = w<QRadioButton>("ybllybjsRadioButton1")->isChecked() ? "ybllybjsEdit1"
                                                                         : "ybllybjsEdit3";
      else
        focusName = "ybllyblEdit1";
      break;
    }
    case 23: {
      static const char* p1[7] = {nullptr, "最小值", "平均数", "自由度", "自由度", "自由度1", "平均数"};
      static const char* p2[7] = {nullptr, "最大值", "标准差", "", "", "自由度2", ""};
      static const char* cap[7] = {nullptr,           "生成均匀分布随机数", "生成正态分布随机数",
                                   "生成卡方分布随机数", "生成t分布随机数",    "生成F分布随机数",
                                   "生成Poisson分布随机数"};
      // Uniform, normal and F take two parameters. For the others the second label and field are
      // hidden.
      const bool two = code == 1 || code == 2 || code == 5;
      text("sjybLabel2", p1[code]);
      text("sjybLabel3", p2[code]);
      show("sjybLabel3", two);
      show("sjybEdit3", two);
      text("scsjybButton1", cap[code]);
      focusKind = kWidget;
      focusName = "sjybEdit1";
      break;
    }
    case 31: {
      static const char* cap[6] = {nullptr,      "生成条形图", "生成折线图",
                                   "生成箱式图", "生成散点图", "生成饼图"};
      nb("txNotebook1", code - 1);
      // Brings the second tab forward. runModule leaves the tab alone for this module, since its
      // table flag is false.
      jgPageControl1->setCurrentIndex(1);
      text("jstjtButton1", cap[code]);
      // Neither the sheet nor a field takes the focus, and the sheet's cursor is not moved.
      focusKind = kNone;
      break;
    }
  }

  // 5. Empty the report.
  if (clear) clearjg();

  // 6. Focus.
  if (sheet && focusKind != kNone && module != 23) sheetCursor(this, focusKind == kSheetFocus);
  // Runs after the cursor has been placed, so a sheet page such as module 3, code 2 gets its
  // current cell first and then the focus in tjyEdit1.
  if (focusKind == kWidget && focusName) focus(focusName);
  else if (!sheet && focusName) focus(focusName);
}

// Keeps the mode in step with the tab: indexes 0 to 2 become modes 1 to 3. Modes 2 and 3 are not
// stored in submenu_pos, so reopening the module does not return to those tabs.
void TForm1::kfPageControl1Change(int index) {
  static const char* first[3] = {"sgbgsEdit1", "fssgsEdit1", "fslgsEdit1"};
  // A tab widget without tabs reports -1, which would read outside the array.
  if (index < 0 || index > 2) return;
  kfjy_mode = index + 1;
  if (auto* e = w<QLineEdit>(first[index])) e->setFocus();
}

void TForm1::resetChooserC1toC6() {
  // The chooser belongs to the data sheet; it offers a slot for this.
  if (auto* chooser = w<QWidget>("xzjslCheck1")) {
    // The call goes by name and returns false if the chooser has no matching slot; the columns are
    // then ticked one at a time.
    if (!QMetaObject::invokeMethod(chooser, "resetItems", Q_ARG(int, 6), Q_ARG(bool, true))) {
      for (int c = 1; c <= 6; ++c)
        QMetaObject::invokeMethod(chooser, "setColumnTicked", Q_ARG(int, c), Q_ARG(bool, true));
    }
  }
}

// Writes ragged columns into the data sheet from its first data row, growing the model as needed.
// Cells outside the given data are not cleared, so a shorter column leaves old values below it.
// The model has to accept inserted rows and columns, as the loops run until the target cell
// exists.
void TForm1::fillSheetColumns(const std::vector<std::vector<QString>>& cols, int firstCol) {
  auto* g = w<QAbstractItemView>("SGrid3");
  if (!g || !g->model()) return;
  auto* model = g->model();
  auto* tv = qobject_cast<QTableView*>(g);
  const bool headers = tv && tv->horizontalHeader()->isVisible();
  // Same mapping as in sheetCursor. firstCol counts from 1: column 1 is model column 0 with
  // visible headers and 1 without, and data starts at model row 1 or 2.
  const int r0 = headers ? 1 : 2, c0 = headers ? firstCol - 1 : firstCol;
  for (size_t j = 0; j < cols.size(); ++j) {
    const int c = c0 + static_cast<int>(j);
    while (c >= model->columnCount()) model->insertColumn(model->columnCount());
    for (size_t i = 0; i < cols[j].size(); ++i) {
      const int r = r0 + static_cast<int>(i);
      while (r >= model->rowCount()) model->insertRow(model->rowCount());
      model->setData(model->index(r, c), cols[j][i]);
    }
  }
}
