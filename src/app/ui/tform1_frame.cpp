// Main window frame: start-up loader, settings file access, placement,
// result viewer and copy, shutdown, and the commands of the tool and help
// menus.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QtMath>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <string_view>

#include "app/core/analysis.h"
#include "app/core/htmlcopy.h"
#include "app/core/inifile.h"
#include "app/core/settings.h"
#include "app/core/stop.h"
#include "app/ui/msgbox.h"
#include "app/ui/openurl.h"
#include "app/ui/report_grid.h"
#include "app/ui/report_steps.h"
#include "app/ui/screen_fit.h"
#include "app/ui/tform1.h"
#include "app/ui/tform2.h"
#include "app/ui/tform7.h"
#include "numeric/colarr.h"
#include "online/online.h"
#include "online/version.h"

namespace {

constexpr double kViewerPointSize = 12.0;

// Ctrl+C in the result viewer copies through htmlcopy.
class JgKeyFilter : public QObject {
 public:
  explicit JgKeyFilter(TForm1* f) : QObject(f), form_(f) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // the keys and the mouse act on the whole report (select all, find, drag)
    switch (e->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
        form_->finishReport();
        break;
      default:
        break;
    }
    if (e->type() == QEvent::MouseButtonPress) form_->jg_select_all_ = false;
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->matches(QKeySequence::SelectAll)) {
        if (e->type() == QEvent::KeyPress) form_->selectWholeReport();
        e->accept();
        return true;
      }
      if ((k->modifiers() & Qt::ControlModifier) && k->key() == Qt::Key_C) {
        if (e->type() == QEvent::KeyPress) form_->htmlcopy(1);
        e->accept();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  TForm1* form_;
};

// A change of the viewer's width is told the window before the viewer lays
// its document out again (TForm1::beforeViewerWidthChange).
class JgWidthFilter : public QObject {
 public:
  explicit JgWidthFilter(TForm1* f) : QObject(f), form_(f) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      auto* r = static_cast<QResizeEvent*>(e);
      if (r->oldSize().width() >= 0 && r->oldSize().width() != r->size().width()) form_->beforeViewerWidthChange();
    }
    return QObject::eventFilter(o, e);
  }

 private:
  TForm1* form_;
};

// A change of the result tabs by the keyboard or the mouse wheel (arrows on
// the tab bar, Ctrl+Tab, Ctrl+PgUp/PgDn) counts as the user's change, like a
// click on a tab.
class JgTabKeys : public QObject {
 public:
  explicit JgTabKeys(TForm1* f) : QObject(f), form_(f) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::Wheel) return QObject::eventFilter(o, e);
    const int before = form_->jgPageControl1->currentIndex();
    const bool handled = o->event(e);   // the widget's own handling
    const int after = form_->jgPageControl1->currentIndex();
    if (after != before) form_->jgPageControl1Change(after);
    return handled || e->isAccepted();
  }

 private:
  TForm1* form_;
};

// Double-click on zzLabel1.
class ZzDblClick : public QObject {
 public:
  explicit ZzDblClick(TForm1* f) : QObject(f), form_(f) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) form_->zzLabel1DblClick();
    return QObject::eventFilter(o, e);
  }

 private:
  TForm1* form_;
};

QIcon stdIcon(QStyle::StandardPixmap p) { return QApplication::style()->standardIcon(p); }

std::string toStd(const QString& s) { return s.toStdString(); }

}  // namespace

// ---------------------------------------------------------------- settings

bool TForm1::getinifn(QString& path, bool once) {
  path = iniPath_;
  if (!path.isEmpty() && QFileInfo(path).isFile()) return true;
  if (!once || !ini_missing_reported_) zmsg::show(this, "配置文件不存在", zmsg::Kind::Warning);
  ini_missing_reported_ = true;
  return false;
}

void TForm1::applyInterfaceFont(const QFont& f, const QColor& color) {
  setFont(f);
  // The chosen colour is the text colour of enabled controls; disabled ones
  // keep the style's grey, so that they still look disabled.
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive})
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      pal.setColor(group, role, color);
  setPalette(pal);
}

void TForm1::frameInit() {
  appTerminate = [] { QCoreApplication::exit(0); };
  buildFrameActions();
  qdmrpz();
}

void TForm1::qdmrpz() {
  // Built-in values.
  for (int i = 1; i < kSubmenuSize; ++i) submenu_pos[i] = 1;
  env.dec = Decimals{};
  save_fun = "0";
  pos = "1";
  remember_flag = 0;
  fun_cur = 1;

  QString path;
  if (!getinifn(path)) {
    zmsg::show(this, "配置文件错误1", zmsg::Kind::Error);
    startup_ok_ = false;
    return;
  }
  IniFile ini;
  if (!ini.load(toStd(path))) {
    // A settings file that cannot be read to its end, or far larger than any
    // settings file (a damaged one), is not used.
    zmsg::show(this, "配置文件错误1", zmsg::Kind::Error);
    startup_ok_ = false;
    return;
  }
  const StartupSettings st = readStartupSettings(ini);

  env.dec = st.dec;
  row_num = st.row_num;
  if (setSheetRowCount) setSheetRowCount(row_num + 2);
  save_fun = QString::fromStdString(st.save_fun);
  fun_cur = st.fun_cur;
  if (st.win_max) start_maximized_ = *st.win_max;
  if (st.toolbar && !*st.toolbar) topPanel1->hide();
  pos = QString::fromStdString(st.pos);
  QRect stored = geometry();
  if (pos == "1") {
    if (st.top) stored.moveTop(*st.top);
    if (st.left) stored.moveLeft(*st.left);
    if (st.width && *st.width > 0) stored.setWidth(*st.width);
    if (st.height && *st.height > 0) stored.setHeight(*st.height);
  }
  remember_flag = st.remember_flag;
  for (int i = 0; i < kSubmenuSize; ++i)
    if (st.save_fun == "1" && i == st.fun_cur) submenu_pos[i] = st.submenu_pos[i];

  // Interface font: the stored name when the system has it.
  QFont f = font();
  const QString family = QString::fromStdString(st.font_name);
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
    f.setFamilies({family});
  else
    f.setFamilies({"宋体", "Noto Sans CJK SC"});
  if (st.font_size) f.setPointSize(*st.font_size);
  f.setBold(st.bold);
  f.setItalic(st.italic);
  f.setUnderline(st.underline);
  f.setStrikeOut(st.strikeout);
  QColor color = palette().color(QPalette::WindowText);
  if (st.font_color) {
    const int c = *st.font_color;
    color = QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  applyInterfaceFont(f, color);

  if (QScreen* scr = QGuiApplication::primaryScreen())
    dpi_scale = static_cast<long double>(scr->logicalDotsPerInch()) / 96.0L;
  applyPlacement(pos == "1", stored);
  if (start_maximized_) setWindowState(windowState() | Qt::WindowMaximized);

  jgPageControl1->setCurrentIndex(0);
  QFont vf = jg1->font();
  vf.setPointSize(static_cast<int>(kViewerPointSize));
  jg1->setFont(vf);
  jg1->document()->setDefaultFont(vf);
  jg1->setVisible(true);
  jg1p->setVisible(false);

  env.font_name = st.font_name;
  env.font_size_jg = st.font_size_jg;
  startup_ok_ = true;
}

void TForm1::applyPlacement(bool storedRect, const QRect& stored) {
  // The window, frame included, goes wholly inside the screen's available
  // area: a size that fits is kept, a larger one is cut to the area, and the
  // frame is moved the least that puts it inside.  The default placement's
  // numbers allow for a frame of another platform (its "- 8"); here the
  // window manager draws the frame, whatever its margins.
  QScreen* scr = QGuiApplication::primaryScreen();
  if (storedRect && stored.width() > 0 && stored.height() > 0) {
    // The stored rectangle, on the screen it lies most on (a rectangle off
    // every screen goes on the primary one).
    QScreen* on = scr;
    long long most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect common = s->availableGeometry().intersected(stored);
      const long long area = static_cast<long long>(common.width()) * common.height();
      if (!common.isEmpty() && area > most) {
        most = area;
        on = s;
      }
    }
    placeOnScreen(this, stored.topLeft(), stored.size(), on);
    normal_rect_ = QRect(QWidget::pos(), size());
    return;
  }
  if (!scr) return;
  const QRect avail = scr->availableGeometry();
  const QRect full = scr->geometry();
  PlacementInput in;
  in.dpi_scale = dpi_scale;
  in.full_width = avail.width();
  in.full_height = avail.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight);
  in.work_width = avail.width();
  in.screen_width = full.width();
  in.screen_height = full.height();
  in.width = width();
  const Placement p = defaultPlacement(in);
  if (p.warn) zmsg::show(this, "分辨率较小，功能可能显示不完整", zmsg::Kind::Warning);
  placeOnScreen(this, QPoint(full.x() + p.left, full.y() + p.top), QSize(p.width, p.height), scr);
  normal_rect_ = QRect(QWidget::pos(), size());
  if (p.left_panel) {
    // three fifths of the width the window got
    const int left = width() == p.width ? *p.left_panel : width() * 3 / 5;
    mainSplitter1->setSizes({left, std::max(1, width() - left)});
    saved_left_width = left;
  }
}

QRect TForm1::formRect() const {
  // Position of the frame (as move() takes it) and size of the window; a
  // maximised window gives the rectangle it had before.
  if ((isMaximized() || isMinimized() || isFullScreen()) && normal_rect_.isValid())
    return normal_rect_;
  return QRect(QWidget::pos(), size());
}

// ------------------------------------------------------------- the actions

void TForm1::buildFrameActions() {
  // Settings and exit: buttons at the right end of the tool bar panel.
  auto* shz = new QAction(stdIcon(QStyle::SP_FileDialogDetailedView), "设置", this);
  shz->setObjectName("shz");
  connect(shz, &QAction::triggered, this, [this] { shzExecute(); });
  auto* tch = new QAction(stdIcon(QStyle::SP_DialogCloseButton), "退出", this);
  tch->setObjectName("tch");
  connect(tch, &QAction::triggered, this, [this] { tchExecute(); });
  if (auto* lay = qobject_cast<QHBoxLayout*>(topPanel1->layout())) {
    for (QAction* a : {shz, tch}) {
      auto* b = new QToolButton(topPanel1);
      b->setObjectName(a->objectName() + "ToolButton1");
      b->setDefaultAction(a);
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      b->setAutoRaise(true);
      lay->addWidget(b);
    }
  }
  toolMenu->addAction(shz);
  fileMenu->addSeparator();
  fileMenu->addAction(tch);

  auto* bzh = new QAction(stdIcon(QStyle::SP_DialogHelpButton), "在线帮助", this);
  bzh->setObjectName("bzh");
  connect(bzh, &QAction::triggered, this, [this] { bzhExecute(); });
  auto* gy = new QAction("关于...", this);
  gy->setObjectName("gy");
  connect(gy, &QAction::triggered, this, [this] { gyExecute(); });
  helpMenu->addAction(bzh);
  helpMenu->addAction(gy);

  // Left-panel toggle: the first button of the right tool bar.
  auto* qh = new QToolButton(rightToolBar1);
  qh->setObjectName("qhToolButton1");
  qh->setAutoRaise(true);
  connect(qh, &QToolButton::clicked, this, [this] { qhToolButton1Click(); });
  showLeftPanelToggleState();
  connect(mainSplitter1, &QSplitter::splitterMoved, this, [this] { showLeftPanelToggleState(); });
  const auto existing = rightToolBar1->actions();
  if (existing.isEmpty())
    rightToolBar1->addWidget(qh);
  else
    rightToolBar1->insertWidget(existing.first(), qh);

  // Result viewer: the hidden second panel, popup menus, Ctrl+C, tab marks.
  jg1p = new QTextBrowser(jgTabSheet1);
  jg1p->setObjectName("jg1p");
  jg1p->hide();
  jg1p->setContextMenuPolicy(Qt::CustomContextMenu);
  jg1pPopupMenu1 = new QMenu(this);
  jg1pPopupMenu1->setObjectName("jg1pPopupMenu1");
  auto* m46 = jg1pPopupMenu1->addAction("全选");
  m46->setObjectName("MenuItem46");
  connect(m46, &QAction::triggered, jg1p, &QTextBrowser::selectAll);
  auto* m47 = jg1pPopupMenu1->addAction("复制");
  m47->setObjectName("MenuItem47");
  connect(m47, &QAction::triggered, jg1p, &QTextBrowser::copy);
  connect(jg1p, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { jg1pPopupMenu1->exec(jg1p->mapToGlobal(p)); });

  jg1->setStyleSheet("QTextBrowser#jg1 { background: white; }");
  // Lines break between words only: a number in a narrow table column stays
  // whole (the table then scrolls sideways) instead of being split as "1." and
  // "6047".
  jg1->setWordWrapMode(QTextOption::WordWrap);
  jg1->setOpenLinks(false);
  jg1->setTextInteractionFlags(Qt::TextBrowserInteraction);
  jg1->setContextMenuPolicy(Qt::CustomContextMenu);
  jg1PopupMenu1 = new QMenu(this);
  jg1PopupMenu1->setObjectName("jg1PopupMenu1");
  auto add = [this](const char* name, const QString& text, QStyle::StandardPixmap icon,
                    std::function<void()> f) {
    auto* a = jg1PopupMenu1->addAction(stdIcon(icon), text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  add("jg1_selectall", "全选", QStyle::SP_FileDialogListView, [this] { selectWholeReport(); });
  jg1PopupMenu1->addSeparator();
  add("jg1_copy", "复制", QStyle::SP_FileDialogContentsView, [this] { htmlcopy(1); });
  jg1PopupMenu1->addSeparator();
  add("jg1_copygrid", "复制表格", QStyle::SP_FileDialogDetailedView, [this] {
    awaitReport();
    finishReport();
    jg1->selectAll();
    auto* mime = new QMimeData;
    mime->setHtml(QString::fromStdString(*jg_source_));
    // as text: the same tab-separated rows as the text copy
    mime->setText(QString::fromStdString(htmlcopyText(reportBody(*jg_source_))));
    QGuiApplication::clipboard()->setMimeData(mime);
  });
  add("jg1_copytext", "复制全部文本", QStyle::SP_FileIcon, [this] {
    selectWholeReport();
    htmlcopy(1);
  });
  jg1PopupMenu1->addSeparator();
  add("jg1_clear", "清除", QStyle::SP_DialogResetButton, [this] { clearjg(); });
  connect(jg1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { jg1PopupMenu1->exec(jg1->viewport()->mapToGlobal(p)); });
  auto* keys = new JgKeyFilter(this);
  jg1->installEventFilter(keys);
  jg1->viewport()->installEventFilter(keys);
  jg1->viewport()->installEventFilter(new JgWidthFilter(this));

  connect(jgPageControl1->tabBar(), &QTabBar::tabBarClicked, this,
          [this](int index) { jgPageControl1Change(index); });
  auto* tabKeys = new JgTabKeys(this);
  jgPageControl1->installEventFilter(tabKeys);
  jgPageControl1->tabBar()->installEventFilter(tabKeys);

  // The almost invisible credits: zzLabel2 at the end of the result panel's
  // tool bar, filled by a double-click on the Cochran Q page's blank label.
  zzLabel2 = new QLabel(rightToolBar1);
  zzLabel2->setObjectName("zzLabel2");
  zzLabel2->setStyleSheet("QLabel#zzLabel2 { color: rgb(253, 253, 253); }");
  rightToolBar1->addWidget(zzLabel2);
  if (auto* zz = findChild<QLabel*>("zzLabel1")) zz->installEventFilter(new ZzDblClick(this));
}

void TForm1::zzLabel1DblClick() { zzLabel2->setText(QString::fromStdString(hiddenCredits())); }

// ----------------------------------------------------------- result viewer

void TForm1::setTabMark(int page, int mark) {
  if (page < 0 || page > 1) return;
  const bool had = tab_mark_[page] == 25;
  tab_mark_[page] = mark;
  // The icon is set only when the mark comes or goes: setting a tab's icon
  // lays the tabs out again and repaints the whole result panel, report and
  // all, on every report.
  if (had != (mark == 25))
    jgPageControl1->setTabIcon(page, mark == 25 ? stdIcon(QStyle::SP_MessageBoxInformation) : QIcon());
}

bool TForm1::tabMarked(int page) const {
  return page >= 0 && page <= 1 && tab_mark_[page] == 25;
}

namespace {

// Whether the document is taller than `height`, laying out no more of it than
// it takes to tell: the document's items in order, each laid out when its
// bottom is asked for, until one ends below `height`.
bool tallerThan(QTextDocument* doc, qreal height) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextFrame::iterator it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
    const QTextBlock last =
        it.currentFrame() ? it.currentFrame()->lastCursorPosition().block() : it.currentBlock();
    if (layout->blockBoundingRect(last).bottom() > height) return true;
  }
  return doc->size().height() > height;
}

// A viewer text this long (most reports are far shorter) is shown in steps;
// the leading part starts with this much and doubles until it fills the
// viewer.  The rest follows a part of at least this much (whole tables and
// what stands between them) a turn: the viewer lays a part out as it comes
// in, some 5-10 ms for a table of 50 rows.
constexpr size_t kLongViewerText = 8192;
constexpr size_t kFirstPart = 2048;
constexpr size_t kRestPart = 2048;

// A report whose text set at once holds this many table cells or more (a
// table of descriptive statistics of ten columns), or whose setting took this
// long, is painted on the next turn of the event loop: setting and laying
// out its cells, then painting them with the viewer's scroll bars and what
// lies behind them, held the window as long as all of that together (the
// leading tables of Kruskal-Wallis of ten groups of 1,000, 114 cells: set in
// 4-6 ms, painted in 6).
constexpr size_t kPaintNextCells = 100;
constexpr qint64 kSetPaintNextMs = 2;

size_t cellsIn(std::string_view text) {
  size_t n = 0;
  for (size_t at = text.find("<td"); at != std::string_view::npos; at = text.find("<td", at + 3)) ++n;
  return n;
}

// Whether `text` holds at least `n` table cells.
bool holdsCells(std::string_view text, size_t n) {
  for (size_t at = text.find("<td"); n > 0 && at != std::string_view::npos; at = text.find("<td", at + 3)) --n;
  return n == 0;
}

// A report with a long table is added in parts for at most about this long
// at a time, the next parts that many milliseconds later (on a timer), the
// window answering its events in between.
constexpr qint64 kStepMs = 10;
constexpr int kNextPartMs = 1;
// The turns (kStepMs apart) that the text cursor waits at the end of a report
// for the viewer to lay it out before it goes to the start anyway.
constexpr int kCursorWaits = 1000;

void setViewerText(QTextDocument* doc, const std::string& text) {
  QTextCursor batch(doc);
  batch.beginEditBlock();
  setReportHtml(doc, text);
  batch.endEditBlock();
}

// A report this long (a megabyte) is read for the viewer off the window's
// thread: the viewer's text of a long report takes a while to make and to
// plan, most of it spent on fresh memory.
constexpr size_t kPreparedAside = 1 << 20;

// The viewer's document as a report read aside will find it: its font, text
// options, margin and text width (the vertical scroll bar shown, as
// showPrepared shows it).
// Also the height of its view, and the window's thread, which lays out and
// draws what is prepared for it.
struct ViewerPage {
  QFont font;
  QTextOption option;
  qreal margin = 0, width = 0;
  double height = 0;
  QThread* window = nullptr;
};

ViewerPage viewerPage(QTextBrowser* viewer) {
  viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const QTextDocument* doc = viewer->document();
  return {doc->defaultFont(), doc->defaultTextOption(), doc->documentMargin(), doc->textWidth(),
          static_cast<double>(viewer->viewport()->height()), viewer->thread()};
}

// What setting the report's blocks of rows measures (ReportSteps::
// prepareWhole), done on the thread that read it, on a document like the
// viewer's: setting the report then keeps the window no longer than its text
// takes.  The texts of the blocks of rows its first screenful shows are set
// there too, for the window to lay them out.
void prepareBlocks(ReportSteps* steps, const ViewerPage& page) {
  if (!steps || page.width <= 0) return;
  QTextDocument like;
  like.setDefaultFont(page.font);
  like.setDefaultTextOption(page.option);
  like.setDocumentMargin(page.margin);
  like.setTextWidth(page.width);
  if (steps->prepareWhole(&like)) steps->makeRowsAhead(&like, page.height, page.window);
}

// A viewer text that a plan was made of is set from the plan's own copy:
// it is let go on the thread that read it, rather than by the window (tens
// of megabytes handed back to the system, 5-10 ms, on the turn that sets the
// report).
void dropPlannedText(const ReportSteps* steps, std::string& text) {
  if (steps) std::string().swap(text);
}

// The leading elements of a report (those that fit in its first 64 kB), set
// while the rest is prepared: they look as they do in the whole report.
void showLeadingPart(QTextBrowser* viewer, const std::string& report) {
  const std::string text = viewerHtml(report.substr(0, 65536), kViewerPointSize);
  const size_t body = text.find("<body");
  size_t end = std::string::npos;
  for (size_t want = kFirstPart; body != std::string::npos && body + want < text.size(); want *= 2) {
    const size_t e = ReportSteps::tableEnd(text, body + want);
    if (e == std::string::npos) break;
    end = e;
  }
  if (end == std::string::npos) {
    viewer->clear();
  } else {
    setViewerText(viewer->document(), text.substr(0, end));
  }
  viewer->horizontalScrollBar()->setValue(0);
  viewer->verticalScrollBar()->setValue(0);
  viewer->viewport()->repaint();
}

}  // namespace

void TForm1::dropArriving() {
  // what was being made or prepared aside for the viewer is not wanted any
  // more: told to stop
  stopAside();
  ++jg_shown_;
  jg_relayout_.active = false;
  jg1->setUpdatesEnabled(true);
  jg1->viewport()->setUpdatesEnabled(true);
  if (jg_tall_) {
    // the next report is set into an unpaged document, laid out in steps
    QTextDocument* doc = jg1->document();
    doc->setPageSize(QSizeF(doc->pageSize().width(), -1));
    jg_tall_ = false;
  }
  jg_select_all_ = false;
  jg_rest_.reset();
  jg_steps_.reset();
  jg_preparing_ = false;
  jg_making_.reset();
}

// The viewer lays a report out once: its vertical scroll bar is shown before
// the text is set, so that a report longer than the viewer does not narrow the
// page after the layout and have every table laid out a second time.  A report
// that fits is laid out again without the scroll bar, which is cheap for a
// short text, and looks as it always did.  Of a longer report only what is
// needed to tell is laid out at once; the viewer lays the rest out in steps
// after the report is shown, as it does for any long text.
//
// The text is set, with the report style sheet applied by hand, and the
// tables' grids redrawn the cheap way (setReportHtml) inside one edit block,
// which holds the layout back until both are done.  A new report starts at its
// top left corner.
//
// A long report in a viewer on screen is shown sooner: first only its leading
// elements, as many as fill the viewer, which look exactly as they do in the
// whole report; the elements after them are added at the document's end a
// few at a time on the next turns of the event loop (the viewer turns its
// loop in between), or all at once when anything reads the viewer first
// (finishReport).  A
// report with long tables shows a screenful of its first rows while it is
// prepared on a thread of its own (read for the viewer when it is long, its
// blocks of rows measured), and is set when that is done.
void TForm1::showInViewer(const std::string&) {
  dropArriving();
  const std::shared_ptr<const std::string> report = jg_source_;
  const bool aside = report->size() >= kPreparedAside && jgInSteps;
  struct Prepared {
    std::string text;
    std::unique_ptr<ReportSteps> steps;
  };
  auto prepared = std::make_shared<Prepared>();
  if (!aside) {
    prepared->text = viewerHtml(*report, kViewerPointSize);
    if (prepared->text.size() >= kLongViewerText && jgInSteps) prepared->steps = ReportSteps::plan(prepared->text);
    // A report with long tables in a viewer on show has its blocks of rows
    // measured aside (below), its first rows shown meanwhile: setting it
    // whole at once would keep the window for the measuring first.
    if (!prepared->steps || !jg1->isVisible()) {
      showPrepared(std::move(prepared->text), std::move(prepared->steps));
      return;
    }
  }
  // A long report is read for the viewer off the window's thread, its
  // leading elements shown meanwhile: a screenful of its rows when its
  // beginning holds rows (a long table may start it).  (One read so before
  // and dropped gives its memory back first.)
  settleAside();
  jg_preparing_ = true;
  const std::string_view beginning = std::string_view(*report).substr(0, 65536);
  if (beginning.find("</tr>") != std::string_view::npos)
    showReportBeginning(std::string(beginning));
  else
    showLeadingPart(jg1, *report);
  QThread* worker = startAside(
      [report, prepared, aside, page = viewerPage(jg1)] {
        if (aside) {
          prepared->text = viewerHtml(*report, kViewerPointSize);
          zstop::check();
          prepared->steps = ReportSteps::plan(prepared->text);
          dropPlannedText(prepared->steps.get(), prepared->text);
        }
        zstop::check();
        prepareBlocks(prepared->steps.get(), page);
      },
      [prepared] {
        std::string().swap(prepared->text);
        prepared->steps.reset();
      });
  connect(worker, &QThread::finished, this, [this, prepared, shown = jg_shown_] {
    if (shown != jg_shown_) return;
    whenLaidOutAhead(prepared->steps.get(), [this, prepared] {
      takeGuarded([&] {
        jg_preparing_ = false;
        const bool all = jg_select_all_;
        jg_select_all_ = false;
        takePrepared(std::move(prepared->text), std::move(prepared->steps), all);
      });
    });
  });
  worker->start();
}

// ---------------------------------------------------------------- work made aside

QThread* TForm1::startAside(std::function<void()> work, std::function<void()> release) {
  auto stop = std::make_shared<zstop::Flag>(false);
  QThread* thread = QThread::create([stop, work = std::move(work)] {
    const zstop::Scope scope(stop.get());
    try {
      work();
    } catch (const zstop::Stopped&) {
      // told to stop: what it made is not wanted
    }
  });
  thread->setParent(this);
  aside_.push_back({thread, std::move(stop), std::move(release)});
  connect(thread, &QThread::finished, this, [this, thread] {
    thread->deleteLater();
    std::erase_if(aside_, [thread](const Aside& a) { return a.thread == thread; });
  });
  return thread;
}

void TForm1::stopAside() {
  for (Aside& a : aside_) a.stop->store(true, std::memory_order_relaxed);
}

void TForm1::settleAside() {
  // (each stops within milliseconds: its long loops look at the flag)
  for (Aside& a : aside_) {
    if (!a.stop->load(std::memory_order_relaxed)) continue;
    a.thread->wait();
    if (std::function<void()> release = std::exchange(a.release, nullptr)) release();
  }
}

void TForm1::takeGuarded(const std::function<void()>& step) {
  // a failure drops what is still on its way before the message shows (the
  // message box turns the event loop, whose turns would take more of it)
  const auto drop = [this] {
    jg_making_.reset();
    dropArriving();
  };
  if (leaving_) {
    // (no message once the user has asked to leave)
    try {
      step();
    } catch (...) {
      drop();
    }
    return;
  }
  zguard::run(this, step, drop);
}

void TForm1::abandonComputation() {
  // The newest press wins: a computation still under way aside is told to
  // stop, what it showed goes, and what it holds is given back before the
  // new one starts.
  if (jg_making_) clearjg();
  settleAside();
}

void TForm1::whenLaidOutAhead(ReportSteps* steps, std::function<void()> then) {
  if (steps && steps->layOutAhead(jg1->document(), jg1->viewport()->height())) {
    QTimer::singleShot(1, this, [this, steps, then = std::move(then), shown = jg_shown_]() mutable {
      if (shown == jg_shown_) whenLaidOutAhead(steps, std::move(then));
    });
    return;
  }
  then();
}

void TForm1::takePrepared(std::string text, std::unique_ptr<ReportSteps> steps, bool selectAll,
                          bool layoutLater) {
  // what the user may have done with the leading part in the meantime
  QTextCursor before = jg1->textCursor();
  const bool all = selectAll || (before.hasSelection() && before.selectionStart() == 0 &&
                                 before.selectionEnd() >= jg1->document()->characterCount() - 1);
  const int anchor = before.anchor(), position = before.position();
  // (a cursor at the end with nothing selected is where setting the text
  // left it, not the user: kept, it would lay the whole report out at once)
  const bool placed = before.hasSelection() || !before.atEnd();
  const int h = jg1->horizontalScrollBar()->value();
  const int v = jg1->verticalScrollBar()->value();
  showPrepared(std::move(text), std::move(steps), layoutLater);
  if (all) {
    jg1->selectAll();
  } else if (placed && (anchor != 0 || position != 0)) {
    const int last = jg1->document()->characterCount() - 1;
    QTextCursor after(jg1->document());
    after.setPosition(std::min(anchor, last));
    after.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
    jg1->setTextCursor(after);
  }
  jg1->horizontalScrollBar()->setValue(h);
  jg1->verticalScrollBar()->setValue(v);
}

// ---------------------------------------------------------------- reports made aside

namespace {

// The first rows of a report being made that are shown while it is made:
// a screenful of a long table, its rows taken at least this high.
constexpr int kLowestRow = 28;
// The cells of those rows from which they are painted on the turn after they
// are set, and the time setting them takes from which they are so as well:
// painting a screenful takes about as long as setting it, and the click's
// turn has computed the report before (a life table of 1,000 intervals: 139
// cells set in 4 ms and painted in 5, on a turn of 13-15 ms in all).
constexpr size_t kPaintedLater = 100;
constexpr qint64 kSetLongMs = 2;
// A screenful of more cells than this comes in two steps, each on a turn of
// its own: its first rows up to about this many cells (set from their text),
// then the others added to their table (without reading them as HTML).
// Setting and laying out 24 rows of 24 columns at once held the window
// 15-20 ms.
constexpr size_t kFirstStepCells = 240;

}  // namespace

struct TForm1::Making {
  QThread* thread = nullptr;
  unsigned long long shown = 0;   // jg_shown_ when it started
  int page = 0;
  MadeReport made;
  std::exception_ptr failed;
  bool arrived = false;           // the thread has ended
  bool beforeDone = false;        // made.before has run
  bool prepared = false;          // the viewer text and plan made on the thread as well
  std::string text;
  std::unique_ptr<ReportSteps> steps;
};

void TForm1::makeReportAside(std::function<MadeReport(const ReportLead& lead)> make, int page,
                             std::string_view beginning) {
  dropArriving();
  // a computation made aside before and dropped gives its memory back first:
  // two are never held at once
  settleAside();
  auto m = std::make_shared<Making>();
  m->shown = jg_shown_;
  m->page = page;
  const std::weak_ptr<Making> weak = m;
  ReportLead lead = [this, weak](std::string_view written) {
    if (zstop::requested()) return;
    auto text = std::make_shared<const std::string>(written);
    QMetaObject::invokeMethod(
        this,
        [this, weak, text] {
          const std::shared_ptr<Making> current = weak.lock();
          if (current && current == jg_making_) takeGuarded([&] { showReportBeginning(*text); });
        },
        Qt::QueuedConnection);
  };
  if (!beginning.empty()) lead(beginning);
  const bool inSteps = jgInSteps;
  Making* raw = m.get();
  QThread* worker = startAside(
      [raw, make = std::move(make), lead = std::move(lead), inSteps, page = viewerPage(jg1)] {
        try {
          raw->made = make(lead);
          // a long report is read for the viewer here as well (as
          // showInViewer does it on a thread of its own)
          if (inSteps && raw->made.report.size() >= kPreparedAside) {
            zstop::check();
            raw->text = viewerHtml(raw->made.report, kViewerPointSize);
            zstop::check();
            raw->steps = ReportSteps::plan(raw->text);
            dropPlannedText(raw->steps.get(), raw->text);
            zstop::check();
            prepareBlocks(raw->steps.get(), page);
            raw->prepared = true;
          }
        } catch (const zstop::Stopped&) {
          throw;
        } catch (...) {
          raw->failed = std::current_exception();
        }
      },
      [weak] {
        if (const std::shared_ptr<Making> m = weak.lock()) {
          m->made = MadeReport();
          std::string().swap(m->text);
          m->steps.reset();
        }
      });
  m->thread = worker;
  connect(worker, &QThread::finished, this, [this, m] {
    m->arrived = true;
    takeMade(m, false);
  });
  jg_making_ = m;
  worker->start();
}

void TForm1::analysisAside(std::function<AnalysisResult(ReportEnv&)> run, std::function<void()> beforeReport,
                           bool refusalWarns) {
  makeReportAside(
      [this, run = std::move(run), beforeReport = std::move(beforeReport), refusalWarns,
       settings = env](const ReportLead&) mutable {
        auto r = std::make_shared<AnalysisResult>(run(settings));
        MadeReport made;
        if (r->ok) made.report = std::move(r->html);
        made.before = [this, r, beforeReport, refusalWarns] {
          jgPageControl1->setCurrentIndex(0);
          setTabMark(0, -1);
          setTabMark(1, -1);
          if (r->ok) {
            env.example_note.clear();
            if (beforeReport) beforeReport();
          } else if (!r->message.empty()) {
            zmsg::show(this, QString::fromStdString(r->message), refusalWarns ? zmsg::Kind::Warning : zmsg::Kind::Info);
          }
        };
        return made;
      },
      -1);
}

size_t TForm1::valuesIn(const std::vector<TColumn>& arr) {
  size_t n = 0;
  for (const TColumn& c : arr) n += c.v.size();
  return n;
}

void TForm1::awaitReport() {
  if (!jg_making_) return;
  const std::shared_ptr<Making> m = jg_making_;
  // (a thread that has ended is gone)
  if (!m->arrived) m->thread->wait();
  takeMade(m, true);
}

void TForm1::takeMade(const std::shared_ptr<Making>& m, bool atOnce) {
  if (m != jg_making_) return;
  // While the user is asked whether to leave, nothing of it shows (no
  // message of it over the question); it is taken if he stays
  // (stayAfterAll), dropped if he goes.
  if (leaving_) return;
  // What runs here (its chart, its messages, setting its report) fails as a
  // computation does: with the guard's message, and the rest of it dropped.
  takeGuarded([&] { takeMadeStep(m, atOnce); });
}

void TForm1::takeMadeStep(const std::shared_ptr<Making>& m, bool atOnce) {
  if (!m->beforeDone) {
    m->beforeDone = true;
    if (m->failed) {
      jg_making_.reset();
      zguard::run(this, [&] { std::rethrow_exception(m->failed); });
      return;
    }
    if (m->made.before) m->made.before();
    // what came before the report (a message box waits for the user) may
    // have been followed by a newer report
    if (m != jg_making_) return;
    if (m->made.report.empty()) {
      jg_making_.reset();
      return;
    }
    if (!atOnce) {
      // the report on a later turn of the event loop (a timer, so that the
      // window answers in between): its chart and it are each a while
      QTimer::singleShot(1, this, [this, m] { takeMade(m, false); });
      return;
    }
  }
  // the blocks of rows of the first screenful laid out a turn each first
  if (!atOnce && m->prepared && m->steps && m->steps->layOutAhead(jg1->document(), jg1->viewport()->height())) {
    QTimer::singleShot(1, this, [this, m] { takeMade(m, false); });
    return;
  }
  jg_making_.reset();
  const bool all = jg_select_all_;
  if (!m->prepared) {
    setjg(std::move(m->made.report), m->page);
    if (all) selectWholeReport();
  } else {
    const int page = m->page;
    if (page >= 0 && page < jgPageControl1->count()) jgPageControl1->setCurrentIndex(page);
    jg_source_ = std::make_shared<const std::string>(std::move(m->made.report));
    dropArriving();
    takePrepared(std::move(m->text), std::move(m->steps), all, true);
    markTabsFor(page);
  }
  // its chart (drawn by what came before it) after it
  chartRenderNextAgain();
}

namespace {

// A report's beginning up to the end of a row (`end`), its open tables
// closed.
std::string closedAt(const std::string& beginning, size_t end) {
  std::string part = beginning.substr(0, end);
  size_t open = 0;
  for (size_t at = part.find("<table"); at != std::string::npos; at = part.find("<table", at + 6)) ++open;
  for (size_t at = part.find("</table>"); at != std::string::npos; at = part.find("</table>", at + 8))
    open -= open > 0;
  for (; open > 0; --open) part += "</table>";
  return part + "</body></html>";
}

// Where the `n`-th row of a text ends (just past its </tr>); npos when it
// has fewer rows.
size_t rowEnd(std::string_view text, size_t n) {
  size_t at = 0;
  for (size_t k = 0; k < n; ++k) {
    at = text.find("</tr>", at);
    if (at == std::string_view::npos) return at;
    at += 5;
  }
  return at;
}

}  // namespace

void TForm1::showReportBeginning(const std::string& beginning) {
  // the rows of the table under way, up to about a screenful: the text up
  // to the end of such a row, its open tables closed
  const size_t screenful = static_cast<size_t>(jg1->viewport()->height() / kLowestRow + 2);
  std::vector<size_t> ends;
  for (size_t at = beginning.find("</tr>"); at != std::string::npos && ends.size() < screenful;
       at = beginning.find("</tr>", at + 5))
    ends.push_back(at + 5);
  if (ends.empty()) return;
  const std::string part = closedAt(beginning, ends.back());
  // The rows are painted on the next turn of the event loop: setting a
  // screenful of them and painting it held the window as long as both.  A
  // few rows of a narrow table set quickly are painted at once (sooner on
  // screen).
  const size_t cells = cellsIn(part);
  // a screenful of many cells: its first rows first, the others on a later
  // turn, when they are rows like the last of those
  size_t first = ends.size();
  std::string rest;
  if (cells > kFirstStepCells) {
    size_t k = 1;
    while (k < ends.size() && cellsIn(std::string_view(beginning).substr(0, ends[k])) <= kFirstStepCells) ++k;
    if (k < ends.size()) {
      const std::string whole = viewerHtml(part, kViewerPointSize);
      const size_t from = rowEnd(whole, k), to = rowEnd(whole, ends.size());
      if (from != std::string::npos && to != std::string::npos && from < to) {
        rest = whole.substr(from, to - from);
        first = k;
      }
    }
  }
  QElapsedTimer setting;
  setting.start();
  jg1->viewport()->setUpdatesEnabled(false);
  QTextDocument* doc = jg1->document();
  setViewerText(doc, viewerHtml(first < ends.size() ? closedAt(beginning, ends[first - 1]) : part, kViewerPointSize));
  jg1->horizontalScrollBar()->setValue(0);
  jg1->verticalScrollBar()->setValue(0);
  if (!rest.empty()) {
    // painted on the next turn, the other rows added on the one after (and
    // painted on a later one); nothing of it once the report is on its way
    // to the viewer or anything else has been set
    QTimer::singleShot(1, this, [this, doc, rest = std::move(rest), part, shown = jg_shown_, revision = doc->revision()] {
      paintViewerAgain();
      QTimer::singleShot(1, this, [this, doc, rest, part, shown, revision] {
        if (shown != jg_shown_ || doc != jg1->document() || doc->revision() != revision) return;
        jg1->viewport()->setUpdatesEnabled(false);
        const int h = jg1->horizontalScrollBar()->value();
        const int v = jg1->verticalScrollBar()->value();
        // only the rows that the view shows below the first ones, and one
        // more, at the pitch those have
        std::string_view add = rest;
        const std::vector<QTextTable*> tables = reportTables(doc);
        if (!tables.empty() && tables.back()->rows() > 0) {
          const QRectF at = doc->documentLayout()->frameBoundingRect(tables.back());
          const double pitch = at.height() / tables.back()->rows();
          const double below = std::max(0.0, jg1->viewport()->height() - at.bottom());
          if (pitch > 0) {
            const size_t end = rowEnd(add, static_cast<size_t>(std::ceil(below / pitch)) + 1);
            if (end != std::string::npos) add = add.substr(0, end);
          }
        }
        if (!appendRowsLikeTheLast(doc, add)) setViewerText(doc, viewerHtml(part, kViewerPointSize));
        jg1->horizontalScrollBar()->setValue(h);
        jg1->verticalScrollBar()->setValue(v);
        QTimer::singleShot(1, this, [this] { paintViewerAgain(); });
      });
    });
  } else if (cells >= kPaintedLater || setting.elapsed() >= kSetLongMs) {
    QTimer::singleShot(1, this, [this] { paintViewerAgain(); });
  } else {
    paintViewerAgain();
  }
}

void TForm1::paintViewerAgain() {
  QWidget* view = jg1->viewport();
  if (view->updatesEnabled()) return;
  view->setUpdatesEnabled(true);
  view->repaint();
}

void TForm1::showPrepared(std::string text, std::unique_ptr<ReportSteps> steps, bool layoutLater) {
  jg1->viewport()->setUpdatesEnabled(true);
  QTextDocument* doc = jg1->document();
  const qreal height = jg1->viewport()->height();
  jg1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (steps) {
    if (!jg_rows_handler_) jg_rows_handler_ = new ReportRowsHandler(jg1);
    jg_rows_handler_->serve(doc);
    jg_rows_handler_->palette = jg1->palette();
    std::unique_ptr<ReportSteps> before = std::move(jg_rows_);
    jg_rows_handler_->steps = steps.get();
    if (steps->startWhole(doc)) {
      jg_rows_ = std::move(steps);
      // the texts of the parts that follow set aside meanwhile
      if (jg_rows_->partsFollow()) jg_rows_->makeAhead(doc);
      // laid out to its end at once (a block of rows is one line), so that
      // the scroll bar reaches the end of the report from the start; when
      // parts follow, or when its first rows are on show already (made
      // aside), the viewer lays it out in steps meanwhile and paints it on a
      // later turn
      if (!jg_rows_->partsFollow() && !layoutLater) doc->documentLayout()->documentSize();
      // the cursor at the start (putting the blocks in moved it along to the
      // end).  Moving it lays the document out as far as it was: when the
      // viewer lays it out later, in steps, the cursor goes there once the
      // viewer has laid it out to its end (cursorToStartLaidOut), unless the
      // user has placed it by then; the parts that follow come meanwhile,
      // each on a turn of its own (keeping the cursor at the end).
      if (layoutLater) {
        QTimer::singleShot(kStepMs, this, [this, shown = jg_shown_] {
          if (shown != jg_shown_) return;
          cursorToStartLaidOut(shown, kCursorWaits);
          if (jg_rows_ && !jg_rows_->done())
            QTimer::singleShot(kNextPartMs, this, [this, shown] { addReportParts(shown); });
        });
      } else {
        jg1->setTextCursor(QTextCursor(doc));
      }
      jg1->horizontalScrollBar()->setValue(0);
      jg1->verticalScrollBar()->setValue(0);
      // (its first rows on show meanwhile, it is painted, scroll bars and
      // all, on the next turn: setting it and painting it held the window as
      // long as both, 8 and 5 ms for a life table of 1,000 intervals)
      if (layoutLater || jg1->isVisible()) {
        jg1->setUpdatesEnabled(false);
        QTimer::singleShot(1, this, [this] { paintReportHeld(); });
      } else {
        jg1->viewport()->repaint();
      }
      // a long table of rows not alike after them comes in parts (when laid
      // out later, after the cursor has gone to the start)
      if (!jg_rows_->done() && !layoutLater)
        QTimer::singleShot(0, this, [this, shown = jg_shown_] { addReportParts(shown); });
      return;
    }
    jg_rows_handler_->steps = nullptr;
    steps->start(doc);
    jg1->horizontalScrollBar()->setValue(0);
    jg1->verticalScrollBar()->setValue(0);
    jg1->viewport()->repaint();
    jg_steps_ = std::move(steps);
    QTimer::singleShot(0, this, [this, shown = jg_shown_] { addReportParts(shown); });
    return;
  }
  bool inPart = false;
  const std::unique_ptr<ReportSteps> before = std::move(jg_rows_);
  if (jg_rows_handler_) jg_rows_handler_->steps = nullptr;
  // (the viewer, its scroll bars with it, painted once the text is set: on
  // this turn or the next)
  const bool onShow = jg1->isVisible();
  QElapsedTimer setting;
  setting.start();
  if (onShow) jg1->setUpdatesEnabled(false);
  size_t setEnd = text.size();
  if (onShow && (text.size() >= kLongViewerText ||
                 ReportSteps::gridCells(text, 0, text.size()) > ReportSteps::kCellsPerPart)) {
    // the leading tables: as many as hold at most a part's cells (the first
    // one at least), the rest following in parts
    const size_t body = text.find("<body");
    size_t end = std::string::npos, cells = 0;
    for (size_t at = body; body != std::string::npos;) {
      const size_t e = ReportSteps::tableEnd(text, at);
      if (e == std::string::npos || text.size() - e < kFirstPart) break;
      cells += ReportSteps::gridCells(text, end == std::string::npos ? body : end, e);
      if (end != std::string::npos && cells > ReportSteps::kCellsPerPart) break;
      end = e;
      at = e + 1;
    }
    if (end != std::string::npos) {
      jg_rest_ = ReportSteps::after(text, end, kRestPart);
      inPart = jg_rest_ != nullptr;
    }
    if (inPart) {
      setViewerText(doc, text.substr(0, end));
      setEnd = end;
      // (painted on the turn after, whether or not it fills the viewer: the
      // parts that follow come a turn each, the first text should not wait
      // for them)
      // the parts' texts are set aside while the window paints this one
      jg_rest_->makeAhead(doc);
    }
  }
  if (!inPart) setViewerText(doc, text);
  jg1->horizontalScrollBar()->setValue(0);
  jg1->verticalScrollBar()->setValue(0);
  const bool paintNext =
      onShow && (holdsCells(std::string_view(text).substr(0, setEnd), kPaintNextCells) ||
                 setting.elapsed() >= kSetPaintNextMs);
  // the parts from a timer, not a posted event: the window's input and
  // timers come first (and after the paint, on a turn of their own)
  const auto partsNext = [this, inPart, shown = jg_shown_] {
    if (inPart && shown == jg_shown_) QTimer::singleShot(1, this, [this, shown] { addRestParts(shown); });
  };
  if (paintNext) {
    // (a report that fits the viewer without its scroll bar is laid out
    // again at the wider page then, ahead of the paint)
    // (against the viewer's height before the report came, as when painted
    // at once: a horizontal scroll bar the report brings does not count)
    QTimer::singleShot(1, this, [this, shown = jg_shown_, fitCheck = !inPart, height, partsNext] {
      if (shown == jg_shown_ && fitCheck && !tallerThan(jg1->document(), height))
        jg1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      paintReportHeld();
      partsNext();
    });
  } else {
    if (!inPart && !tallerThan(doc, height)) jg1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Shown at once: the window would otherwise paint at its next frame,
    // after the viewer has laid out the rest of a long report.
    paintReportHeld();
    partsNext();
  }
}

void TForm1::paintReportHeld() {
  if (jg1->updatesEnabled()) return;
  jg1->setUpdatesEnabled(true);
  jg1->viewport()->repaint();
}

void TForm1::cursorToStartLaidOut(unsigned long long shown, int waits) {
  if (shown != jg_shown_) return;
  QTextDocument* doc = jg1->document();
  // the viewer lays a document out from its start: its last block is laid
  // out last (a cursor moved away from the end before would have the viewer
  // lay out all that is left of the report at once, 40-60 ms for the
  // comparison of five groups of 100,000 subjects)
  const QTextBlock last = doc->lastBlock();
  const bool laidOut = !last.isValid() || (last.layout() && last.layout()->lineCount() > 0);
  if ((!laidOut || (jg_rows_ && !jg_rows_->done())) && waits > 0) {
    QTimer::singleShot(kStepMs, this, [this, shown, waits] { cursorToStartLaidOut(shown, waits - 1); });
    return;
  }
  const QTextCursor now = jg1->textCursor();
  if (!now.hasSelection() && now.atEnd()) {
    // where the user has scrolled meanwhile stays: the viewer would bring
    // the cursor into view, the report's top
    const int h = jg1->horizontalScrollBar()->value();
    const int v = jg1->verticalScrollBar()->value();
    jg1->setTextCursor(QTextCursor(doc));
    jg1->horizontalScrollBar()->setValue(h);
    jg1->verticalScrollBar()->setValue(v);
  }
}

void TForm1::addRestParts(unsigned long long shown) {
  if (shown != jg_shown_) return;
  if (jg_rest_) stepRest(0);   // a part
  // the whole report in (or added at once by anything reading the viewer
  // meanwhile) and shorter than the viewer: its scroll bar only as needed,
  // as a short report's
  if (!jg_rest_ && !tallerThan(jg1->document(), jg1->viewport()->height()))
    jg1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (jg_rest_) QTimer::singleShot(1, this, [this, shown] { addRestParts(shown); });
}

void TForm1::stepRest(qint64 budgetMs) {
  // The parts go in at the document's end.  What the user did meanwhile
  // stays: the scrolling, and a cursor or selection he placed (which takes
  // the whole report first: finishReport); the cursor that setting the
  // leading part left at its end goes along to the end, where setting the
  // whole report leaves it.
  const int h = jg1->horizontalScrollBar()->value();
  const int v = jg1->verticalScrollBar()->value();
  if (jg_rest_->step(jg1->document(), budgetMs < 0 ? std::numeric_limits<qint64>::max() : budgetMs))
    jg_rest_.reset();
  jg1->horizontalScrollBar()->setValue(h);
  jg1->verticalScrollBar()->setValue(v);
}

void TForm1::addReportParts(unsigned long long shown) {
  if (shown != jg_shown_) return;
  ReportSteps* steps = jg_steps_ ? jg_steps_.get() : jg_rows_.get();
  if (!steps || steps->done()) return;
  if (steps->step(jg1->document(), kStepMs)) {
    jg_steps_.reset();
    return;
  }
  // the next part on a timer's turn: a part posted at once would be taken
  // in the same pass of the event loop as this one and what came meanwhile
  QTimer::singleShot(kNextPartMs, this, [this, shown] { addReportParts(shown); });
}

namespace {

// The viewer's text layout takes a document without a page height for one
// page 8,388,607 pixels high (the limit of its fixed-point numbers): a table
// that starts within some 65,000 pixels of that line is moved down to it,
// leaving a blank stretch of that much in a report that tall.
// Such a report is given a page far taller than it.  With a page height the
// layout lays the whole document out at every change instead of in steps (a
// few tens of milliseconds for these reports, whose long tables are blocks of
// rows), so the page is set only once the whole report is in.
constexpr qreal kTallReport = 8000000;
constexpr qreal kTallPage = 30000000;

// A view this far down a report is laid out again in steps when the
// viewer's width changes (beforeViewerWidthChange): nearer the top, laying
// the report out down to the view at once is quick.
constexpr int kRelayoutFar = 500000;

}  // namespace

void TForm1::beforeViewerWidthChange() {
  QScrollBar* v = jg1->verticalScrollBar();
  if (jg_relayout_.active) {
    // changed again meanwhile: laid out from the top again
    jg_relayout_.next = 0;
    jg_relayout_.waits = 0;
    v->setValue(0);
    return;
  }
  if (v->value() < kRelayoutFar) return;
  // Where the view stands: the viewer would lay the document out down to it
  // at once, in one turn of the event loop (0.1-0.2 s for the comparison of
  // five groups of 100,000 subjects).  It is laid out from the top in steps
  // instead, the view held back meanwhile, and put back there when done.
  QTextDocument* doc = jg1->document();
  const int at = jg1->cursorForPosition(QPoint(0, 0)).position();
  const QTextBlock block = doc->findBlock(at);
  jg_relayout_.active = true;
  jg_relayout_.atEnd = v->value() >= v->maximum();
  jg_relayout_.position = block.position();
  jg_relayout_.offset = v->value() - qRound(doc->documentLayout()->blockBoundingRect(block).y());
  jg_relayout_.next = 0;
  jg_relayout_.waits = 0;
  jg1->viewport()->setUpdatesEnabled(false);
  v->setValue(0);
  QTimer::singleShot(1, this, [this, shown = jg_shown_] { relayoutStep(shown); });
}

void TForm1::relayoutStep(unsigned long long shown) {
  if (shown != jg_shown_ || !jg_relayout_.active) return;
  QTextDocument* doc = jg1->document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  // a report that has a page of its own gets it back first (the viewer
  // dropped it with the width), so that it is laid out once
  if (jg_tall_ && doc->pageSize().height() <= 0) doc->setPageSize(QSizeF(doc->pageSize().width(), kTallPage));
  QElapsedTimer clock;
  clock.start();
  const int blocks = doc->blockCount();
  // a few hundred paragraphs (blocks of rows) at a time, each call laying
  // the document out down to the one it names
  while (jg_relayout_.next < blocks - 1 && clock.elapsed() < kStepMs) {
    jg_relayout_.next = std::min(blocks - 1, jg_relayout_.next + 256);
    layout->blockBoundingRect(doc->findBlockByNumber(jg_relayout_.next));
  }
  if (jg_relayout_.next < blocks - 1) {
    QTimer::singleShot(1, this, [this, shown] { relayoutStep(shown); });
    return;
  }
  // where the view goes back to, once the scroll bar has its new range (the
  // viewer learns the document's new height on a later turn)
  QScrollBar* v = jg1->verticalScrollBar();
  const int height = jg1->viewport()->height();
  const int bottom = std::max(0, qCeil(layout->documentSize().height()) - height);
  int y = bottom;
  if (!jg_relayout_.atEnd) {
    const QTextBlock block = doc->findBlock(std::min(jg_relayout_.position, doc->characterCount() - 1));
    y = std::min(bottom, qRound(layout->blockBoundingRect(block).y()) + jg_relayout_.offset);
  }
  if (v->maximum() + 2 < y && ++jg_relayout_.waits < 100) {
    QTimer::singleShot(1, this, [this, shown] { relayoutStep(shown); });
    return;
  }
  // the blocks of rows on view there laid out for drawing, one a turn
  if (jg_rows_) {
    const QTextBlock top = doc->findBlock(layout->hitTest(QPointF(0, y), Qt::FuzzyHit));
    for (QTextBlock b = top; b.isValid() && layout->blockBoundingRect(b).y() < y + height; b = b.next()) {
      int table = -1, rows = -1;
      if (ReportSteps::rowsAt(doc, b.position(), &table, &rows) && jg_rows_->layOutRows(doc, table, rows)) {
        QTimer::singleShot(1, this, [this, shown] { relayoutStep(shown); });
        return;
      }
    }
  }
  jg_relayout_.active = false;
  v->setValue(jg_relayout_.atEnd ? v->maximum() : y);
  jg1->viewport()->setUpdatesEnabled(true);
  keepTallReportPage(layout->documentSize().height());
}

void TForm1::keepTallReportPage(qreal height) {
  QTextDocument* doc = jg1->document();
  // (not while the viewer is laid out again in steps: with a page height the
  // rest would be laid out at once)
  if (jg_relayout_.active) return;
  if (doc->pageSize().height() > 0 || (!jg_tall_ && height < kTallReport)) return;
  if (reportArriving()) return;
  jg_tall_ = true;
  doc->setPageSize(QSizeF(doc->pageSize().width(), kTallPage));
}

bool TForm1::reportArriving() const {
  return jg_steps_ != nullptr || jg_rest_ != nullptr || jg_preparing_ || jg_making_ != nullptr || (jg_rows_ && !jg_rows_->done());
}

void TForm1::finishReport() {
  if (jg_rest_) stepRest(-1);
}

void TForm1::setjg(const std::string& report) { setjg(std::string(report)); }

void TForm1::setjg(std::string&& report) {
  jgPageControl1->setCurrentIndex(0);
  setTabMark(0, -1);
  setTabMark(1, -1);
  jg_source_ = std::make_shared<const std::string>(std::move(report));
  showInViewer(*jg_source_);
}

void TForm1::setjg(const std::string& report, int page) { setjg(std::string(report), page); }

void TForm1::setjg(std::string&& report, int page) {
  if (page >= 0 && page < jgPageControl1->count()) jgPageControl1->setCurrentIndex(page);
  jg_source_ = std::make_shared<const std::string>(std::move(report));
  showInViewer(*jg_source_);
  markTabsFor(page);
}

void TForm1::markTabsFor(int page) {
  if (page == 0) {
    setTabMark(0, -1);
    setTabMark(1, 25);
  } else if (page == 1) {
    setTabMark(0, 25);
    setTabMark(1, -1);
  }
}

void TForm1::clearjg() {
  dropArriving();
  jg_source_ = std::make_shared<const std::string>();
  jg1->clear();
  dropRows();
}

void TForm1::dropRows() {
  if (jg_rows_handler_) jg_rows_handler_->steps = nullptr;
  jg_rows_.reset();
}

void TForm1::jgPageControl1Change(int) {
  setTabMark(0, -1);
  setTabMark(1, -1);
}

QString TForm1::viewerPlainText() const {
  const QTextDocument* doc = jg1->document();
  const QString plain = doc->toPlainText();
  if (!jg_rows_) return plain;
  QString out;
  out.reserve(plain.size());
  // toPlainText gives one character for each document position but the last
  for (int i = 0; i < plain.size(); ++i) {
    int table = -1, block = -1;
    if (plain.at(i) == QChar::ObjectReplacementCharacter && ReportSteps::rowsAt(doc, i, &table, &block))
      out += jg_rows_->rowsPlainText(doc, table, block);
    else
      out += plain.at(i);
  }
  return out;
}

void TForm1::selectWholeReport() {
  finishReport();
  jg1->selectAll();
  jg_select_all_ = jg_preparing_ || jg_making_;
}

QString TForm1::selectionCopyText() {
  awaitReport();
  if (jg_select_all_ && jg_preparing_) return QString::fromStdString(htmlcopyText(reportBody(*jg_source_)));
  const QTextCursor cur = jg1->textCursor();
  if (!cur.hasSelection() || jg_source_->empty()) return QString();
  const QTextDocument* doc = jg1->document();
  const int a = cur.selectionStart();
  const int b = cur.selectionEnd();
  const int last = doc->characterCount() - 1;   // the final paragraph end is not selectable
  std::string fragment;
  if (a <= 0 && b >= last) {
    fragment = reportBody(*jg_source_);
  } else {
    // A block of rows stands for its rows' text: their cells' characters,
    // each cell and row after a boundary, as the table would hold them.
    std::u32string chars;
    chars.reserve(static_cast<size_t>(doc->characterCount()));
    std::vector<size_t> at(static_cast<size_t>(doc->characterCount()) + 1);
    for (int i = 0; i < doc->characterCount(); ++i) {
      at[static_cast<size_t>(i)] = chars.size();
      int table = -1, block = -1;
      if (jg_rows_ && ReportSteps::rowsAt(doc, i, &table, &block)) {
        const QString rows = QString::fromStdString(htmlcopyText(jg_rows_->rowsHtml(table, block)));
        chars.push_back(QChar::ParagraphSeparator);
        for (const QChar c : rows)
          chars.push_back(c == '\t' || c == '\r' || c == '\n' ? QChar::ParagraphSeparator : c.unicode());
        continue;
      }
      chars.push_back(doc->characterAt(i).unicode());
    }
    at.back() = chars.size();
    if (b <= a || b >= static_cast<int>(at.size())) return QString();
    const DocMap m = mapDocumentToReport(*jg_source_, chars);
    const size_t from = at[static_cast<size_t>(a)], to = at[static_cast<size_t>(b)];
    if (to <= from) return QString();
    fragment = selectionFragment(*jg_source_, m.begin[from], m.end[to - 1]);
  }
  return QString::fromStdString(htmlcopyText(fragment));
}

void TForm1::htmlcopy(int mode) {
  if (mode != 1) return;
  awaitReport();
  finishReport();
  jg1->copy();
  const QString s = selectionCopyText();
  QClipboard* cb = QGuiApplication::clipboard();
  cb->clear();
  cb->setText(s);
}

// ---------------------------------------------------------------- life cycle

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!shown_once_) {
    shown_once_ = true;
    FormShow();
  }
}

void TForm1::FormShow() {
  if (!openModule) return;
  if (save_fun == "0")
    openModule(1);
  else
    openModule(isModuleNumber(fun_cur) ? fun_cur : 1);
}

void TForm1::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TForm1::FormActivate() {
  QString path;
  if (!getinifn(path, true)) return;
  IniFile ini;
  ini.load(toStd(path));
  const auto v = iniInt(ini.read("Options", "win_max"));
  if (v && *v == 1 && !isMaximized()) showMaximized();
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  rememberNormalRect();
  FormResize();
}

void TForm1::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  rememberNormalRect();
}

void TForm1::rememberNormalRect() {
  if (!(isMaximized() || isMinimized() || isFullScreen()))
    normal_rect_ = QRect(QWidget::pos(), size());
}

void TForm1::FormResize() {
  const int w = static_cast<int>(width() * 3 / 5);
  saved_left_width = w;
  mainSplitter1->setSizes({w, std::max(1, width() - w - mainSplitter1->handleWidth())});
  showLeftPanelToggleState();
}

// The arrow points the way the panel will go: left to hide it, right to bring
// it back (also after the splitter was dragged by hand).
void TForm1::showLeftPanelToggleState() {
  auto* qh = findChild<QToolButton*>("qhToolButton1");
  if (!qh) return;
  const bool open = !isVisible() || mainSplitter1->sizes().value(0) != 0;
  qh->setIcon(stdIcon(open ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
  qh->setToolTip(open ? "隐藏左侧面板" : "显示左侧面板");
}

void TForm1::qhToolButton1Click() {
  const QList<int> sizes = mainSplitter1->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (sizes.value(0) != 0) {
    saved_left_width = sizes.value(0);
    mainSplitter1->setSizes({0, total});
  } else {
    mainSplitter1->setSizes({saved_left_width, std::max(1, total - saved_left_width)});
  }
  showLeftPanelToggleState();
}

void TForm1::saveExitKeys() {
  if (exit_keys_written_) return;
  exit_keys_written_ = true;
  QString path;
  IniFile ini;
  // A settings file that cannot be read is left as it is.
  if (getinifn(path, true) && ini.load(toStd(path))) {
    ini.write("options", "win_max", isMaximized() ? "1" : "0");
    if (save_fun == "1") ini.write("Options", "fun_num", std::to_string(fun_cur));
    if (remember_flag != 0) {
      const int code = fun_cur >= 0 && fun_cur < kSubmenuSize ? submenu_pos[fun_cur] : 1;
      ini.write("Options", "menu_pos", std::to_string(code));
    }
    if (pos == "1") {
      const QRect r = formRect();
      ini.write("Options", "pos", "1");
      ini.write("Options", "pos_Top", std::to_string(r.top()));
      ini.write("Options", "pos_Left", std::to_string(r.left()));
      ini.write("Options", "pos_Width", std::to_string(r.width()));
      ini.write("Options", "pos_Height", std::to_string(r.height()));
    }
    if (ini.dirty()) ini.save();
  }
  // A checker still waiting for the server is asked to stop; never waited for.
  if (onlineService().CheckThreadFreed() == kCheckerRunning) onlineService().stopChecker();
}

bool TForm1::queryExit() {
  if (exit_agreed_) return true;
  // From here on nothing the user is leaving speaks: an online request
  // still under way is stopped quietly (not to be answered over the
  // question below), and a result made aside that comes meanwhile waits for
  // his answer.
  leaving_ = true;
  if (online_busy_) onlineService().stopChecker();
  if (sheetUnsaved()) {
    const auto answer = zmsg::show(this, "表格中的数据已修改，是否保存？", zmsg::Kind::Question,
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                   "退出");
    const bool stay = answer == QMessageBox::Cancel || answer == QMessageBox::NoButton ||
                      (answer == QMessageBox::Save && !saveSheetAs());
    if (stay) {
      stayAfterAll();
      return false;
    }
  }
  exit_agreed_ = true;
  // Every computation under way ends: told to stop, it stops within
  // milliseconds, and nothing of it shows.
  jg_making_.reset();
  dropArriving();
  saveExitKeys();
  return true;
}

void TForm1::stayAfterAll() {
  leaving_ = false;
  // a result made aside that came while he was asked
  if (jg_making_ && jg_making_->arrived)
    QTimer::singleShot(0, this, [this, m = jg_making_] { takeMade(m, false); });
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (!queryExit()) {
    e->ignore();
    return;
  }
  e->accept();
  QMainWindow::closeEvent(e);
}

void TForm1::tchExecute() {
  if (!queryExit()) return;
  if (appTerminate) appTerminate();
}

// ------------------------------------------------------- secondary windows

void TForm1::shzExecute() {
  auto* w = new TForm7(this);
  w->show();
}

void TForm1::gyExecute() {
  auto* w = new TForm2(this);
  w->show();
}

void TForm1::bzhExecute() {
  // As the version check: one request at a time, the window serving the
  // user while it runs.
  if (online_busy_) return;
  online_busy_ = true;
  QPointer<TForm1> self(this);
  onlineService().getifnetAsync([self](bool reachable) {
    if (!self) return;
    if (self->closing() || !reachable) {
      self->online_busy_ = false;
      if (!self->closing()) zmsg::show(self, "不能连接服务器6", zmsg::Kind::Warning);
      return;
    }
    onlineService().remotequeryAsync(helpQuery(), [self](bool ok, const std::vector<OnlineRow>& rows) {
      if (!self) return;
      self->online_busy_ = false;
      if (!self->closing()) self->bzhAnswer(ok, rows);
    });
  });
}

void TForm1::bzhAnswer(bool ok, const std::vector<OnlineRow>& rows) {
  // Only an https address counts as a help page.
  std::string page;
  if (ok && !rows.empty()) {
    const auto help = rows.front().find("help");
    if (help != rows.front().end() && isWebLink(help->second)) page = help->second;
  }
  if (page.empty()) {
    zmsg::show(this, "没有找到帮助文件", zmsg::Kind::Warning);
    return;
  }
  openurl(this, QString::fromStdString(page));
}
