// Drives the main window's frame offscreen: start-up keys, exit keys, the
// result viewer and its copy, the settings window and the About window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QTabBar>
#include <QtTest>
#include <functional>

#include "app/core/htmlcopy.h"
#include "app/core/inifile.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "app/ui/tform2.h"
#include "app/ui/tform7.h"
#include "online/online.h"

namespace {

// A file that cannot be opened reads as an empty text, so a later contains() check on it fails
// instead of the helper reporting the missing file itself.
QString readText(const QString& p) {
  QFile f(p);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// QVERIFY here leaves just this helper: the test is marked as failed, but its caller runs on to
// its own next line. The file is flushed and closed when f goes out of scope, so the text is on
// disk once the call returns.
void writeText(const QString& p, const QString& s) {
  QFile f(p);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(s.toUtf8());
}

// Loads the file afresh on each call, so a check sees what was written to disk and not what a
// window holds in memory. The default tells a missing key from one stored empty; a caller passing
// "x" gets the same distinction.
std::string key(const QString& path, const char* k, const char* def = "<absent>") {
  IniFile ini;
  ini.load(path.toStdString());
  return ini.read("Options", k, def);
}

// Tests vary these settings by replacing exact pieces of this text, such as "p_dec=4". A piece
// that no longer matches is left as it is without any error, so a value changed here must be
// changed in each replace() that names it. The comment line and unknown_key are there to show that
// saving keeps what the program does not use.
const char* kBaseIni =
    "[Options]\n"
    "test_dec=4\np_dec=4\nproc_dec=2\nrow_num=150\nsave_fun=0\nfun_num=1\nwin_max=0\n"
    "toolbar=1\npos=1\npos_Top=40\npos_Left=30\npos_Width=700\npos_Height=500\nmenu_pos=0\n"
    "font_name=Noto Sans CJK SC\nfont_size=10\nfont_color=0\nfont_style=\nfont_size_jg=85\n"
    "; kept as it is\nunknown_key=stays\n";

std::string sampleReport(ReportEnv& env) {
  return env.html_head() + ReportEnv::table_open_99() + rep::title("样本", 2) +
         rep::row("均数", std::vector<std::string>{"1.5", "2"}) + rep::prow(0.0123L, true, 2) +
         rep::decisionRows(0.0123L, 2) + rep::tail(env);
}

// A query that succeeds without adding a row: the help command then has a server to ask but
// nothing to open, which is a different message from having no connection.
class ReachableNoRows : public OnlineService {
 public:
  bool netflag() const override { return true; }
  bool remotequery(const std::string&, std::vector<OnlineRow>&) override { return true; }
};

// Reports its checker as still running, so that leaving the program has something to stop, and
// counts the stops in an integer owned by the test.
class RunningChecker : public OnlineService {
 public:
  int* stops;
  explicit RunningChecker(int* s) : stops(s) {}
  unsigned char CheckThreadFreed() const override { return kCheckerRunning; }
  void stopChecker() override { ++*stops; }
};

}  // namespace

// QtTest runs init() before each of the slots below. Each test makes its Recorder before the
// window, because the constructor of TForm1 already reads the settings and may give messages,
// which the recorder must catch rather than let a box wait for an answer.
class FrameTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString ini_;

 private slots:
  // The folder is shared by all the tests, so the settings file is written anew and the online
  // service taken away each time; otherwise keys saved by one test would be the start-up values of
  // the next.
  void init() {
    ini_ = dir_.filePath("quobel.ini");
    writeText(ini_, kBaseIni);
    setOnlineService(nullptr);
  }

  // A table of many columns in the narrow result pane: its numbers stay
  // whole on one line (the table scrolls sideways) instead of being split
  // between two lines as "1." and "6047".
  void numbersInNarrowColumnsStayWhole() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.resize(1280, 755);
    f.show();
    std::string rows = "<tr>";
    for (int c = 0; c < 16; ++c) rows += "<td>期初例数" + std::to_string(c) + "</td>";
    rows += "</tr><tr>";
    // The numbers run from 1000.6047 to 1015.6047, one different number in each column, so the
    // search below finds each cell by its own text.
    for (int c = 0; c < 16; ++c) rows += "<td>" + std::to_string(1000 + c) + ".6047</td>";
    rows += "</tr>";
    f.setjg(f.env.html_head() + ReportEnv::table_open_99() + rows + "</table></body></html>");
    QCoreApplication::processEvents();
    QTextDocument* doc = f.jg1->document();
    doc->documentLayout()->documentSize();   // lays the document out
    for (int c = 0; c < 16; ++c) {
      const QTextCursor at = doc->find(QString("%1.6047").arg(1000 + c));
      QVERIFY(!at.isNull());
      // The line count comes from the finished layout, which is why documentSize() is asked for
      // first. A number broken after its point would give its block 2 lines.
      QCOMPARE(at.block().layout()->lineCount(), 1);
    }
  }

  void missingSettingsFileEndsStartup() {
    zmsg::Recorder rec;
    TForm1 f(dir_.filePath("no_such.ini"));
    QCOMPARE(rec.texts, QStringList({"配置文件不存在", "配置文件错误1"}));
    QVERIFY(!f.startupOk());
  }

  // A settings file far larger than any (a damaged one, ten million lines)
  // gets the messages of a settings file start-up cannot use, at once.
  void oversizedSettingsFileEndsStartup() {
    {
      QFile f(ini_);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(kBaseIni));
      // 2^20 newlines written ten times make 10,485,760 lines, about 10 MB. Valid settings stand
      // in front of them, so the refusal comes from the size and not from missing keys. The inner
      // block closes the file before the window reads it.
      const QByteArray lines(1 << 20, '\n');
      for (int k = 0; k < 10; ++k) f.write(lines);
    }
    zmsg::Recorder rec;
    TForm1 f(ini_);
    QCOMPARE(rec.texts, QStringList({"配置文件错误1"}));
    QVERIFY(!f.startupOk());
  }

  void startupAppliesTheKeys() {
    // One file with several cases: decimals of 6 and 0 are taken as they are, -1 is not accepted
    // and p_dec ends as 4, and the section is found although its name is in capitals.
    writeText(ini_, QString(kBaseIni)
                        .replace("test_dec=4", "test_dec=6")
                        .replace("p_dec=4", "p_dec=-1")
                        .replace("proc_dec=2", "proc_dec=0")
                        .replace("[Options]", "[OPTIONS]")
                        .replace("toolbar=1", "toolbar=0")
                        .replace("win_max=0", "win_max=1")
                        .replace("row_num=150", "row_num=40")
                        .replace("font_size_jg=85", "font_size_jg=120"));
    zmsg::Recorder rec;
    TForm1 f(ini_);
    QVERIFY(f.startupOk());
    QCOMPARE(rec.count(), 0);   // a stored rectangle: no placement warning
    QCOMPARE(f.env.dec.test_dec, 6);
    QCOMPARE(f.env.dec.p_dec, 4);
    QCOMPARE(f.env.dec.proc_dec, 0);
    QCOMPARE(f.row_num, 40);
    QVERIFY(f.topPanel1->isHidden());
    QVERIFY(f.isMaximized());
    QCOMPARE(f.env.font_size_jg, 120);
    // The window is maximised, yet formRect() still gives the stored place: pos_Left=30 is x and
    // pos_Top=40 is y.
    QCOMPARE(f.formRect().topLeft(), QPoint(30, 40));
    QCOMPARE(f.jgPageControl1->currentIndex(), 0);
    QVERIFY(f.jg1p->isHidden());
  }

  void firstShowOpensTheModule() {
    // With save_fun 0 the stored number is ignored and module 1 opens. With save_fun 1 the numbers
    // 9 and 31 open as stored, while 17 falls back to module 1.
    struct C { const char* save_fun; const char* fun_num; int opened; } cases[] = {
        {"0", "9", 1}, {"1", "9", 9}, {"1", "31", 31}, {"1", "17", 1}};
    for (const auto& c : cases) {
      writeText(ini_, QString(kBaseIni)
                          .replace("save_fun=0", QString("save_fun=") + c.save_fun)
                          .replace("fun_num=1", QString("fun_num=") + c.fun_num));
      zmsg::Recorder rec;
      TForm1 f(ini_);
      QList<int> opened;
      // Set between construction and the first show, so that the show calls this recorder with the
      // module's number instead of opening the module.
      f.openModule = [&](int n) { opened << n; };
      f.show();
      f.hide();
      f.show();   // only the first show opens a module
      QCOMPARE(opened, QList<int>({c.opened}));
    }
  }

  void activationMaximisesWhileTheFileSaysSo() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.show();
    f.FormActivate();
    QVERIFY(!f.isMaximized());
    // The file is changed behind the window's back: FormActivate() must read win_max from disk
    // again, not use the value from start-up. That is also why a window restored with showNormal()
    // is maximised once more at the next activation.
    writeText(ini_, QString(kBaseIni).replace("win_max=0", "win_max=1"));
    f.FormActivate();
    QVERIFY(f.isMaximized());
    f.showNormal();
    f.FormActivate();
    QVERIFY(f.isMaximized());
    QCOMPARE(rec.count(), 0);
  }

  void offScreenRectangleIsIgnored() {
    writeText(ini_, QString(kBaseIni).replace("pos_Left=30", "pos_Left=90000"));
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // The bound is loose on purpose of the check: it proves that 90000 was not used, and leaves
    // open where the window is placed instead.
    QVERIFY(f.formRect().left() < 10000);
  }

  // A stored rectangle partly off the screen, or larger than it, is brought
  // inside the screen's available area, frame included, keeping its size
  // where it fits; one on the screen stays as stored.  The offscreen
  // platform's frame is 2 pixels wide on every side.
  void storedRectangleIsBroughtOnScreen() {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected frames below are worked out for this screen, so the test stops here on one of
    // another size.
    QCOMPARE(avail, QRect(0, 0, 1920, 1080));
    // The stored size leaves out the frame, which adds 2 pixels on each side: 900 x 650 becomes
    // 904 x 654. Past the right and bottom edges the frame is pushed back to 1920 - 904 = 1016 and
    // 1080 - 654 = 426. A window too large for the screen gets a frame of exactly 1920 x 1080.
    const struct { QRect stored, frame; } cases[] = {
        {{30, 40, 900, 650}, {30, 40, 904, 654}},
        {{-90, -60, 900, 650}, {0, 0, 904, 654}},         // left of and above the screen
        {{1500, 900, 900, 650}, {1016, 426, 904, 654}},   // past its right and bottom edges
        {{-10, 20, 2500, 1500}, {0, 0, 1920, 1080}},      // larger than the screen
    };
    for (const auto& c : cases) {
      writeText(ini_, QString(kBaseIni)
                          .replace("pos_Top=40", QString("pos_Top=%1").arg(c.stored.top()))
                          .replace("pos_Left=30", QString("pos_Left=%1").arg(c.stored.left()))
                          .replace("pos_Width=700", QString("pos_Width=%1").arg(c.stored.width()))
                          .replace("pos_Height=500", QString("pos_Height=%1").arg(c.stored.height())));
      zmsg::Recorder rec;
      TForm1 f(ini_);
      f.show();
      QVERIFY(QTest::qWaitForWindowExposed(&f));
      QTRY_COMPARE(f.frameGeometry(), c.frame);
      // formRect() joins the frame's top left corner with the size inside the frame, hence the 4
      // pixels taken off width and height. These are the same terms as the stored keys, so saving
      // and starting again does not make the window creep or grow.
      QCOMPARE(f.formRect(), QRect(c.frame.topLeft(), c.frame.size() - QSize(4, 4)));
      QCOMPARE(rec.count(), 0);
    }
  }

  void exitKeysAreWrittenOnce() {
    writeText(ini_, QString(kBaseIni).replace("save_fun=0", "save_fun=1"));
    zmsg::Recorder rec;
    int stops = 0;
    setOnlineService(std::make_unique<RunningChecker>(&stops));
    {
      TForm1 f(ini_);
      int terminated = 0;
      // Replaces the ending of the program by a counter, so the test can go on to look at the file
      // after the exit command.
      f.appTerminate = [&] { ++terminated; };
      f.show();
      f.fun_cur = 9;
      f.remember_flag = 1;
      // menu_pos is the entry of submenu_pos for the current module: with fun_cur 9 and this entry
      // at 3, the file must get 3. It is written because remember_flag is 1.
      f.submenu_pos[9] = 3;
      f.move(55, 66);
      f.resize(1300, 700);
      const QSize sz = f.size();   // at least the layout's minimum
      f.tchExecute();
      QCOMPARE(terminated, 1);
      QCOMPARE(key(ini_, "fun_num"), std::string("9"));
      QCOMPARE(key(ini_, "menu_pos"), std::string("3"));
      QCOMPARE(key(ini_, "win_max"), std::string("0"));
      QCOMPARE(key(ini_, "pos_Left"), std::string("55"));
      QCOMPARE(key(ini_, "pos_Top"), std::string("66"));
      QCOMPARE(key(ini_, "pos_Width"), std::to_string(sz.width()));
      QCOMPARE(key(ini_, "pos_Height"), std::to_string(sz.height()));
      QCOMPARE(stops, 1);
      // The close that follows the exit command writes nothing more.
      f.fun_cur = 3;
      // The module is changed to 3 before closing, so a second writing would show as fun_num=3,
      // and a second stop of the checker as 2.
      f.close();
      QCOMPARE(key(ini_, "fun_num"), std::string("9"));
      QCOMPARE(stops, 1);
    }
    QVERIFY(readText(ini_).contains("; kept as it is\nunknown_key=stays\n"));
    QCOMPARE(rec.count(), 0);
  }

  void closeWritesKeysAndMissingFileIsReportedOnce() {
    zmsg::Recorder rec;
    {
      TForm1 f(ini_);
      f.show();
      f.save_fun = "0";
      f.remember_flag = 0;
      f.fun_cur = 5;
      f.close();
      QCOMPARE(key(ini_, "fun_num"), std::string("1"));    // save_fun 0: not written
      QCOMPARE(key(ini_, "menu_pos"), std::string("0"));   // remember_flag 0: not written
    }
    TForm1 g(ini_);
    // The window has started with its file in place and loses it afterwards. Two activations and
    // the close all meet the missing file, but one message is given in total, and closing does not
    // create the file again.
    QFile::remove(ini_);
    g.FormActivate();
    g.FormActivate();
    g.close();
    QCOMPARE(rec.texts, QStringList({"配置文件不存在"}));
    QVERIFY(!QFile::exists(ini_));
  }

  void viewerMarksAndDisplay() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    ReportEnv env;
    const std::string r = sampleReport(env);
    f.jgPageControl1->setCurrentIndex(1);
    f.setjg(r);
    QCOMPARE(f.jgPageControl1->currentIndex(), 0);
    QVERIFY(!f.tabMarked(0) && !f.tabMarked(1));
    QVERIFY(f.jg1->toPlainText().contains("P<0.05"));   // "<" shown as a browser shows it
    QCOMPARE(f.currentReport(), r);                     // the source is kept unchanged

    // The second argument names the tab to bring to the front, and the other tab gets the mark: 1
    // shows the chart tab and marks tab 0, and 0 further down does the reverse. Without that
    // argument the report goes to tab 0 and no tab is marked.
    f.setjg(r, 1);
    QCOMPARE(f.jgPageControl1->currentIndex(), 1);
    QVERIFY(f.tabMarked(0) && !f.tabMarked(1));
    f.clearjg();
    QVERIFY(f.jg1->toPlainText().isEmpty());
    QVERIFY(f.tabMarked(0));
    // Calls the handler of a tab change directly. It removes both marks, whereas clearjg() above
    // empties the text and leaves them.
    f.jgPageControl1Change(0);
    QVERIFY(!f.tabMarked(0) && !f.tabMarked(1));
    f.setjg(r, 0);
    QVERIFY(!f.tabMarked(0) && f.tabMarked(1));
  }

  // Changing the result tabs with the keyboard (arrows on the tab bar,
  // Ctrl+Tab inside the pages) removes the marks as a click does.
  void keyboardTabChangeClearsMarks() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.show();
    ReportEnv env;
    const std::string r = sampleReport(env);
    QTabBar* bar = f.jgPageControl1->tabBar();
    struct {
      const char* name;
      std::function<void()> press;
    } moves[] = {
        {"arrow on the tab bar", [&] { QTest::keyClick(bar, Qt::Key_Left); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(f.jg1, Qt::Key_Tab, Qt::ControlModifier); }},
    };
    for (const auto& m : moves) {
      // Done for each move, because the move before it ended on tab 0 with its marks removed. From
      // tab 1 both Left and Ctrl+Tab must arrive at tab 0.
      f.setjg(r, 1);   // the chart tab in front, the result tab marked
      QVERIFY2(f.tabMarked(0), m.name);
      m.press();
      QVERIFY2(f.jgPageControl1->currentIndex() == 0, m.name);
      QVERIFY2(!f.tabMarked(0) && !f.tabMarked(1), m.name);
    }
    // a key that does not change the tab leaves the marks
    f.setjg(r, 1);
    // Tab 1 has no tab to its right, so the key changes nothing and the mark on tab 0 must stay.
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(f.jgPageControl1->currentIndex(), 1);
    QVERIFY(f.tabMarked(0));
  }

  void copyConvertsTheSelection() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    ReportEnv env;
    const std::string r = sampleReport(env);
    f.setjg(r);
    QClipboard* cb = QGuiApplication::clipboard();
    // nothing selected: an empty text
    cb->setText("old");
    QTest::keyClick(f.jg1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(cb->text(), QString());
    // "复制全部文本": the whole report
    const QString whole = QString::fromStdString(htmlcopyText(reportBody(r)));
    // The converter's text is pinned here once, with tabs between cells and \r\n after each row;
    // the later copies are then compared with it.
    QCOMPARE(whole, QString("\t样本\r\n均数\t1.5\t2\r\nP(双侧)\t0.0123\r\nα=0.05\tP<0.05\r\nα=0.01\tP>0.01\r\n"));
    f.w<QAction>("jg1_copytext")->trigger();
    QCOMPARE(cb->text(), whole);
    // Ctrl+C after select all
    f.jg1->selectAll();
    // Emptied first, so that the text left by the copy before cannot pass for the result of this
    // one.
    cb->clear();
    QTest::keyClick(f.jg1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(cb->text(), whole);
    // a part of one cell, then a selection over two rows
    const QString plain = f.jg1->document()->toPlainText();
    QTextCursor c(f.jg1->document());
    const int at = plain.indexOf("1.5");
    QVERIFY(at >= 0);
    // An index in the plain text serves as a cursor position. Characters 1 to 3 of "1.5" are ".5",
    // and a selection inside one cell is copied as it is, without tab or line end.
    c.setPosition(at + 1);
    c.setPosition(at + 3, QTextCursor::KeepAnchor);
    f.jg1->setTextCursor(c);
    f.htmlcopy(1);
    QCOMPARE(cb->text(), QString(".5"));
    const int p = plain.indexOf("0.0123");
    c.setPosition(at);
    // The selection runs from the start of "1.5" to just after the "0." of "0.0123". Because it
    // touches two rows, both are copied whole: the label 均数 in front of the selection and the
    // remaining digits come along, while the title and the decision rows stay out.
    c.setPosition(p + 2, QTextCursor::KeepAnchor);
    f.jg1->setTextCursor(c);
    f.w<QAction>("jg1_copy")->trigger();
    QCOMPARE(cb->text(), QString("均数\t1.5\t2\r\nP(双侧)\t0.0123\r\n"));
    // "清除" empties the viewer
    f.w<QAction>("jg1_clear")->trigger();
    QVERIFY(f.jg1->toPlainText().isEmpty());
  }

  void settingsWindowSaves() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.show();
    int rowsSet = -1;
    // These two hooks take the place of the data sheet: one records the row count asked for, the
    // other claims 500 rows of data. The -1 above would remain if no count were ever asked for.
    f.setSheetRowCount = [&](int n) { rowsSet = n; };
    f.sheetRowsWithData = [] { return 500; };
    f.fun_cur = 9;
    f.submenu_pos[9] = 2;
    f.shzExecute();
    auto* w = f.findChild<TForm7*>("TForm7");
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QString("系统设置"));
    // filled from the file; the absent key ticks its box
    QCOMPARE(w->findChild<QLineEdit*>("bgLabeledEdit1")->text(), QString("150"));
    QCOMPARE(w->findChild<QLineEdit*>("wsLabeledEdit3")->text(), QString("2"));
    QVERIFY(!w->findChild<QCheckBox*>("gnwzCheckBox1")->isChecked());
    QVERIFY(!w->findChild<QCheckBox*>("cdwzCheckBox1")->isChecked());   // menu_pos 0
    QCOMPARE(w->findChild<QLineEdit*>("jgztEdit1")->text(), QString("85"));

    w->findChild<QCheckBox*>("ckwzCheckBox1")->setChecked(false);
    w->findChild<QCheckBox*>("cdwzCheckBox1")->setChecked(true);
    w->findChild<QLineEdit*>("bgLabeledEdit1")->setText("10");
    for (int i = 0; i < 3; ++i) w->findChild<TForm7UpDown*>("wsUpDown3")->down();   // test_dec 4 -> 1
    for (int i = 0; i < 20; ++i) w->findChild<TForm7UpDown*>("wsUpDown2")->up();     // p_dec stops at 10
    // typing a size moves the slider; a size below its range stays as typed
    auto* jgEdit = w->findChild<QLineEdit*>("jgztEdit1");
    jgEdit->clear();
    // Typed key by key so that the edit's own signals run as they do for a user. The link works
    // both ways: typing 200 moves the slider, and moving the slider to 120 rewrites the edit.
    QTest::keyClicks(jgEdit, "200");
    QCOMPARE(w->findChild<QSlider*>("jgztTrackBar1")->value(), 200);
    jgEdit->clear();
    QTest::keyClicks(jgEdit, "30");
    QCOMPARE(jgEdit->text(), QString("30"));
    w->findChild<QSlider*>("jgztTrackBar1")->setValue(120);
    QCOMPARE(jgEdit->text(), QString("120"));
    QPointer<TForm7> guard(w);
    QVERIFY(w->Button1Click());
    QCOMPARE(rec.texts, QStringList({"保存成功"}));
    // The window is freed from the event loop, not inside Button1Click(), so w must not be used
    // from here on. The wait also matters further down, where findChild() has to find the newly
    // opened window and not this one.
    QTRY_VERIFY(guard.isNull());   // closed and freed

    QCOMPARE(key(ini_, "save_fun"), std::string("0"));
    QCOMPARE(key(ini_, "fun_num"), std::string("1"));
    QCOMPARE(key(ini_, "pos"), std::string("0"));
    // The default "x" shows that the key is still there with an empty value: giving up the
    // remembered place blanks the rectangle instead of removing its keys.
    QCOMPARE(key(ini_, "pos_Top", "x"), std::string(""));
    QCOMPARE(key(ini_, "pos_Height", "x"), std::string(""));
    QCOMPARE(key(ini_, "menu_pos"), std::string("2"));
    QCOMPARE(key(ini_, "row_num"), std::string("10"));
    QCOMPARE(key(ini_, "test_dec"), std::string("1"));
    QCOMPARE(key(ini_, "p_dec"), std::string("10"));
    QCOMPARE(key(ini_, "font_size_jg"), std::string("120"));
    QCOMPARE(key(ini_, "font_name"), std::string("Noto Sans CJK SC"));   // no font chosen
    QVERIFY(readText(ini_).contains("unknown_key=stays"));
    QCOMPARE(f.row_num, 10);
    // The new default of 10 would give 10 + 2 = 12 rows, fewer than the 500 with data, so 500
    // wins. In the second round 30 + 2 = 32 is more than 7 and is used.
    QCOMPARE(rowsSet, 500);   // rows holding data are never cut
    QCOMPARE(f.remember_flag, 1);
    QCOMPARE(f.env.dec.test_dec, 1);
    QCOMPARE(f.env.font_size_jg, 120);
    QVERIFY(f.env.html_head().find("font-size:120%") != std::string::npos);

    // A row count above the data rows gives the sheet that count + 2.
    f.sheetRowsWithData = [] { return 7; };
    f.shzExecute();
    w = f.findChild<TForm7*>("TForm7");
    QVERIFY(w);
    w->findChild<QLineEdit*>("bgLabeledEdit1")->setText("30");
    rec.clear();
    QVERIFY(w->Button1Click());
    QCOMPARE(rowsSet, 32);
  }

  // The real data sheet: a smaller default row count never cuts rows that
  // hold data; a larger one grows the sheet to that count + 2 rows.
  void settingsRowCountKeepsSheetData() {
    // Data in row 300 with a default of 10 keeps 301 rows, since 12 would cut it. A default of
    // 1000 gives 1002 rows, and 20 with data in row 5 gives 22.
    struct C { int dataRow; const char* rows; int expectedRows; } cases[] = {
        {300, "10", 301}, {300, "1000", 1002}, {5, "20", 22}};
    for (const auto& c : cases) {
      zmsg::Recorder rec;
      TForm1 f(ini_);
      f.setSheetCell(2, c.dataRow, "7.5");
      f.shzExecute();
      auto* w = f.findChild<TForm7*>("TForm7");
      QVERIFY(w);
      w->findChild<QLineEdit*>("bgLabeledEdit1")->setText(c.rows);
      QVERIFY(w->Button1Click());
      QCOMPARE(f.sheetRowCount(), c.expectedRows);
      QCOMPARE(f.sheetCell(2, c.dataRow), QString("7.5"));
      QCOMPARE(f.row_num, QString(c.rows).toInt());
      QCOMPARE(key(ini_, "row_num"), std::string(c.rows));
    }
  }

  void settingsWindowRangeMessageAndFailedWrite() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // One size below the range and one above it. Such a size costs its own message and is left
    // out, with 85 staying in the file, while the other settings are saved: the ticked box arrives
    // as save_fun=1.
    for (const char* bad : {"0", "301"}) {
      rec.clear();
      f.shzExecute();
      auto* w = f.findChild<TForm7*>("TForm7");
      QVERIFY(w);
      w->findChild<QLineEdit*>("jgztEdit1")->setText(bad);
      w->findChild<QCheckBox*>("gnwzCheckBox1")->setChecked(true);
      QPointer<TForm7> guard(w);
      QVERIFY(w->Button1Click());
      QCOMPARE(rec.texts, QStringList({"结果字体大小不在范围", "保存成功"}));
      QCOMPARE(key(ini_, "font_size_jg"), std::string("85"));
      QCOMPARE(key(ini_, "save_fun"), std::string("1"));
      QTRY_VERIFY(guard.isNull());
    }
    QCOMPARE(f.env.font_size_jg, 85);

    // The file cannot be replaced: "保存失败", never "保存成功".
    QDir(dir_.path()).mkdir(QString("quobel.ini.tmp%1").arg(QCoreApplication::applicationPid()));
    rec.clear();
    f.shzExecute();
    auto* w = f.findChild<TForm7*>("TForm7");
    QVERIFY(w);
    w->findChild<QCheckBox*>("zdhCheckBox1")->setChecked(false);
    w->findChild<QLineEdit*>("bgLabeledEdit1")->setText("77");
    // The directory made above has the name quobel.ini.tmp with the process number, so a file of
    // that name cannot be opened for writing. The save returns false, the old file keeps
    // row_num=150 in place of the 77 typed, and the window stays open.
    QVERIFY(!w->Button1Click());
    QCOMPARE(rec.texts, QStringList({"保存失败"}));
    QCOMPARE(key(ini_, "row_num"), std::string("150"));
    // The folder is shared with the tests that follow, which could not save their settings while
    // this directory stood there.
    QDir(dir_.path()).rmdir(QString("quobel.ini.tmp%1").arg(QCoreApplication::applicationPid()));
    w->Button2Click();
  }

  void aboutWindowAndOnlineHelp() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.gyExecute();
    f.gyExecute();
    // Each call makes a window of its own, so two exist now. Closing the first one below must free
    // that one and leave the other.
    auto windows = f.findChildren<TForm2*>("TForm2");
    QCOMPARE(windows.size(), 2);
    TForm2* a = windows.first();
    QCOMPARE(a->windowTitle(), QString("关于..."));
    QCOMPARE(a->findChild<QLabel*>("gyPanel1")->text(), QString("ZorbeltaV11.7.75"));
    a->findChild<QToolButton*>("gyButton1")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), TForm2::contactAddress());
    QCOMPARE(rec.texts, QStringList({"复制成功"}));
    auto* link = a->findChild<QLabel*>("gwLabel1");
    a->gwLabel1MouseMove();
    QCOMPARE(link->font().pointSize(), 12);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    a->gwLabel1MouseLeave();
    QCOMPARE(link->font().pointSize(), 11);
    QPointer<TForm2> guard(a);
    a->findChild<QPushButton*>("Button1")->click();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(f.findChildren<TForm2*>("TForm2").size(), 1);

    // The blank label beside the Cochran Q compute button: a double-click
    // shows the credits, almost white, on the result panel.
    auto* zz1 = f.w<QLabel>("zzLabel1");
    auto* zz2 = f.w<QLabel>("zzLabel2");
    QVERIFY(zz1 && zz2);
    QVERIFY(zz2->text().isEmpty());
    QVERIFY(f.rightPanel1->isAncestorOf(zz2));
    QTest::mouseDClick(zz1, Qt::LeftButton);
    QVERIFY(zz2->text().startsWith("Zorbelta"));
    QVERIFY(zz2->text().contains("统计助手"));
    QVERIFY(zz2->styleSheet().contains("253, 253, 253"));

    rec.clear();
    f.w<QAction>("bzh")->trigger();
    // the check answers after its waits, in the event loop
    QTRY_COMPARE_WITH_TIMEOUT(rec.texts, QStringList({"不能连接服务器6"}), 8000);
    // With a server that answers, the message is there as soon as bzhExecute() returns, so it is
    // compared without waiting, unlike the unreachable case above.
    setOnlineService(std::make_unique<ReachableNoRows>());
    rec.clear();
    f.bzhExecute();
    QCOMPARE(rec.texts, QStringList({"没有找到帮助文件"}));
    setOnlineService(nullptr);
  }

  void namedActionsAndMenus() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    QVERIFY(f.w<QAction>("tch"));
    QCOMPARE(f.fileMenu->actions().last()->objectName(), QString("tch"));
    QCOMPARE(f.w<QAction>("tch")->text(), QString("退出"));
    QCOMPARE(f.w<QAction>("shz")->text(), QString("设置"));
    QVERIFY(f.toolMenu->actions().contains(f.w<QAction>("shz")));
    QVERIFY(f.helpMenu->actions().contains(f.w<QAction>("bzh")));
    QVERIFY(f.helpMenu->actions().contains(f.w<QAction>("gy")));
    QStringList popup;
    // Separators have no text and are skipped; the order of the remaining entries is part of the
    // check.
    for (QAction* a : f.jg1PopupMenu1->actions())
      if (!a->isSeparator()) popup << a->text();
    QCOMPARE(popup, QStringList({"全选", "复制", "复制表格", "复制全部文本", "清除"}));
    QVERIFY(f.w<QToolButton>("qhToolButton1"));
  }

  void leftPanelToggle() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.resize(1280, 755);
    f.show();
    // The splitter has its real sizes after the window is laid out and exposed; the width read
    // next is the one to be restored.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const int before = f.leftPanel1->width();
    QVERIFY(before > 0);
    auto* toggle = f.findChild<QToolButton*>("qhToolButton1");
    QVERIFY(toggle);
    QCOMPARE(toggle->toolTip(), QString("隐藏左侧面板"));
    toggle->click();
    // Any of three ways of hiding counts: a width of 0, a hidden panel, or a splitter share of 0.
    // Showing it again is stricter and must bring back the exact width from before.
    QCOMPARE(f.leftPanel1->width() == 0 || f.leftPanel1->isHidden() ||
                 f.mainSplitter1->sizes().value(0) == 0,
             true);
    QCOMPARE(toggle->toolTip(), QString("显示左侧面板"));
    toggle->click();
    QCOMPARE(f.mainSplitter1->sizes().value(0), before);
    QCOMPARE(toggle->toolTip(), QString("隐藏左侧面板"));
  }
};

// Makes the main() that creates the application and runs the slots of the class. The .moc file is
// included below because the class with Q_OBJECT is declared in a .cpp file, so its generated code
// has to be compiled in here.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
