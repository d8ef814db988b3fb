// Main window frame: start-up loader, settings file access, placement,
// result viewer and copy, shutdown, and the commands of the tool and help
// menus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <string_view>

#include "app/core/analysis.h"
#include "app/core/htmlcopy.h"
#include "app/core/inifile.h"
#include "app/core/settings.h"
#include "app/ui/msgbox.h"
#include "app/ui/openurl.h"
#include "app/ui/screen_fit.h"
#include "app/ui/tform1.h"
#include "app/ui/tform2.h"
#include "app/ui/tform7.h"
#include "numeric/colarr.h"
#include "online/online.h"
#include "online/version.h"

namespace {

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
        form_->delivery().finish();
        break;
      default:
        break;
    }
    if (e->type() == QEvent::MouseButtonPress) form_->delivery().dropSelectAll();
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->matches(QKeySequence::SelectAll)) {
        if (e->type() == QEvent::KeyPress) form_->delivery().selectAll();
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
  vf.setPointSize(static_cast<int>(ReportDelivery::kPointSize));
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
  add("jg1_selectall", "全选", QStyle::SP_FileDialogListView, [this] { delivery_->selectAll(); });
  jg1PopupMenu1->addSeparator();
  add("jg1_copy", "复制", QStyle::SP_FileDialogContentsView, [this] { htmlcopy(1); });
  jg1PopupMenu1->addSeparator();
  add("jg1_copygrid", "复制表格", QStyle::SP_FileDialogDetailedView, [this] {
    const std::string& report = delivery_->report();
    delivery_->finish();
    jg1->selectAll();
    auto* mime = new QMimeData;
    mime->setHtml(QString::fromStdString(report));
    // as text: the same tab-separated rows as the text copy
    mime->setText(QString::fromStdString(htmlcopyText(reportBody(report))));
    QGuiApplication::clipboard()->setMimeData(mime);
  });
  add("jg1_copytext", "复制全部文本", QStyle::SP_FileIcon, [this] {
    delivery_->selectAll();
    htmlcopy(1);
  });
  jg1PopupMenu1->addSeparator();
  add("jg1_clear", "清除", QStyle::SP_DialogResetButton, [this] { clearjg(); });
  connect(jg1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { jg1PopupMenu1->exec(jg1->viewport()->mapToGlobal(p)); });
  auto* keys = new JgKeyFilter(this);
  jg1->installEventFilter(keys);
  jg1->viewport()->installEventFilter(keys);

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

void TForm1::makeReportAside(ReportDelivery::Make make, int page, std::string_view beginning) {
  delivery_->makeAside(std::move(make), page, beginning);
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

void TForm1::setjg(const std::string& report) { setjg(std::string(report)); }

void TForm1::setjg(std::string&& report) {
  jgPageControl1->setCurrentIndex(0);
  setTabMark(0, -1);
  setTabMark(1, -1);
  delivery_->show(std::move(report));
}

void TForm1::setjg(const std::string& report, int page) { setjg(std::string(report), page); }

void TForm1::setjg(std::string&& report, int page) {
  showOnPage(page, [&] { delivery_->show(std::move(report)); });
}

void TForm1::showOnPage(int page, const std::function<void()>& set) {
  if (page >= 0 && page < jgPageControl1->count()) jgPageControl1->setCurrentIndex(page);
  set();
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

void TForm1::clearjg() { delivery_->clear(); }

void TForm1::jgPageControl1Change(int) {
  setTabMark(0, -1);
  setTabMark(1, -1);
}

void TForm1::htmlcopy(int mode) {
  if (mode != 1) return;
  delivery_->await();
  delivery_->finish();
  jg1->copy();
  const QString s = delivery_->selectionCopyText();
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
  delivery_->hold();
  if (online_busy_) onlineService().stopChecker();
  if (sheetUnsaved()) {
    const auto answer = zmsg::show(this, "表格中的数据已修改，是否保存？", zmsg::Kind::Question,
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                   "退出");
    const bool stay = answer == QMessageBox::Cancel || answer == QMessageBox::NoButton ||
                      (answer == QMessageBox::Save && !saveSheetAs());
    if (stay) {
      // he stays after all: what came meanwhile is taken
      leaving_ = false;
      delivery_->release();
      return false;
    }
  }
  exit_agreed_ = true;
  // Every computation under way ends: told to stop, it stops within
  // milliseconds, and nothing of it shows.
  delivery_->drop();
  saveExitKeys();
  return true;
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
