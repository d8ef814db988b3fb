// The main window and the critical-value tables windows on a real X server
// with a window manager that draws their frames (run by
// tests/support/run_under_openbox.sh at 1280x800, 1366x768 and 1920x1080).
// The frame is read from the X server itself (xwininfo, xprop), not from Qt:
// every window opens with its frame wholly inside the work area, keeps its
// designed size where that fits, and on a screen 1920 wide every column of
// every table shows without sideways scrolling.
//
// With Z_SCREEN_SHOTS=<folder> each window is also photographed there
// (ImageMagick's import) as <width>x<height>_<window>.png.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "design/ui/tform4.h"
#include "support/window_fixture.h"

namespace {

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(5000)) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The numbers after "=" of an xprop line, e.g. "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5".
QList<int> xpropNumbers(const QStringList& args) {
  const QString out = run("xprop", args);
  QList<int> n;
  const int eq = out.indexOf('=');
  if (eq < 0) return n;
  for (const QString& part : out.mid(eq + 1).split(',')) {
    bool ok = false;
    const int v = part.trimmed().toInt(&ok);
    if (!ok) return {};
    n << v;
  }
  return n;
}

// A window as the X server has it: its own rectangle on the screen and the
// margins of the frame the window manager put around it.
struct XPlace {
  QRect client;
  QMargins margins;
  QRect frame() const { return client.marginsAdded(margins); }
  bool operator==(const XPlace& o) const { return client == o.client && margins == o.margins; }
};

std::optional<XPlace> xPlace(WId id) {
  const QString info = run("xwininfo", {"-id", QString::number(id)});
  auto field = [&info](const char* name) -> std::optional<int> {
    const QRegularExpressionMatch m =
        QRegularExpression(QString("%1:\\s*(-?\\d+)").arg(QRegularExpression::escape(name))).match(info);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
  };
  const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
  const auto w = field("Width"), h = field("Height");
  const QList<int> ext = xpropNumbers({"-id", QString::number(id), "_NET_FRAME_EXTENTS"});
  if (!x || !y || !w || !h || ext.size() != 4) return std::nullopt;
  // _NET_FRAME_EXTENTS: left, right, top, bottom
  return XPlace{QRect(*x, *y, *w, *h), QMargins(ext[0], ext[2], ext[1], ext[3])};
}

// The work area the window manager announces (the screen less its panels).
QRect xWorkArea() {
  const QList<int> n = xpropNumbers({"-root", "_NET_WORKAREA"});
  return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
}

// The place of window `w` once the window manager has framed it and it has
// stopped moving (the same for half a second), waiting at most 10 s.
std::optional<XPlace> settledPlace(QWidget* w) {
  if (!QTest::qWaitForWindowExposed(w, 10000)) return std::nullopt;
  std::optional<XPlace> last;
  QElapsedTimer t;
  t.start();
  int same = 0;
  while (t.elapsed() < 10000) {
    QTest::qWait(100);
    const std::optional<XPlace> now = xPlace(w->winId());
    if (now && last && *now == *last) {
      if (++same >= 5) return now;
    } else {
      same = 0;
      last = now;
    }
  }
  return std::nullopt;
}

QString describe(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class ScreenX11Test : public WindowFixture {
  Q_OBJECT

  QRect work_;
  QSize screen_;

  void shoot(const QString& name) {
    const QString dir = qEnvironmentVariable("Z_SCREEN_SHOTS");
    if (dir.isEmpty()) return;
    if (QStandardPaths::findExecutable("import").isEmpty()) {
      qWarning("Z_SCREEN_SHOTS: ImageMagick's import is not installed, no picture taken");
      return;
    }
    QDir().mkpath(dir);
    const QString file =
        QDir(dir).filePath(QString("%1x%2_%3.png").arg(screen_.width()).arg(screen_.height()).arg(name));
    run("import", {"-window", "root", file});
    qInfo("picture: %s", qPrintable(file));
  }

  // The frame of `w` lies wholly inside the work area; gives its place.
  XPlace expectInside(QWidget* w, const QString& name) {
    const std::optional<XPlace> p = settledPlace(w);
    if (!p) {
      QTest::qFail(qPrintable(name + ": the window did not settle or has no frame"), __FILE__, __LINE__);
      return {};
    }
    shoot(name);
    qInfo("%s: frame %s, window %dx%d", qPrintable(name), qPrintable(describe(p->frame())),
          p->client.width(), p->client.height());
    if (!work_.contains(p->frame()))
      QTest::qFail(qPrintable(QString("%1: frame %2 is not inside the work area %3")
                                  .arg(name, describe(p->frame()), describe(work_))),
                   __FILE__, __LINE__);
    // the frame Qt reckons with is the one the X server has
    if (w->frameGeometry() != p->frame())
      QTest::qFail(qPrintable(QString("%1: Qt's frame %2, the X server's %3")
                                  .arg(name, describe(w->frameGeometry()), describe(p->frame()))),
                   __FILE__, __LINE__);
    return *p;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == "xcb", "run by tests/support/run_under_openbox.sh");
    work_ = xWorkArea();
    QVERIFY2(work_.isValid(), "no window manager announces a work area");
    screen_ = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), work_);
  }

  // The main window at its default placement, then each tables window opened
  // from it; on a screen 1920 wide every table shows all its columns.
  void windowsOpenInsideTheScreen() {
    openWindow(Decimals{}, true);
    if (QTest::currentTestFailed()) return;
    const XPlace main = expectInside(&form(), "main");
    if (QTest::currentTestFailed()) return;
    // The designed size where it fits: 1280 wide, 1280 x 0.59 high, or the
    // height left by the title bar less 8 on a shorter screen.
    const QSize room = work_.marginsRemoved(main.margins).size();
    const int clientHeight = work_.height() - form().style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int partHeight = clientHeight < 755 ? clientHeight - 8 : 755;
    QCOMPARE(main.client.width(), std::min(1280, room.width()));
    QCOMPARE(main.client.height(), std::min(partHeight, room.height()));

    const struct { const char* action; int width; } tables[] = {
        {"kfzb", 930}, {"tzb", 710}, {"fzb", 900}, {"zhzb", 900}, {"rzb", 810}};
    for (const auto& t : tables) {
      trigger(t.action);
      TForm4* f = form().Form4;
      QVERIFY(f);
      const XPlace p = expectInside(f, t.action);
      if (QTest::currentTestFailed()) return;
      // as high as the main window and at least as wide as designed, as far
      // as the screen allows
      QCOMPARE(p.client.height(), std::min(form().height(), work_.height() - p.margins.top() - p.margins.bottom()));
      QVERIFY2(p.client.width() >= std::min(t.width, work_.width() - p.margins.left() - p.margins.right()),
               t.action);
      if (screen_.width() >= 1920) {
        QWidget* page = f->jzbNotebook1->currentWidget();
        for (QTableView* g : page->findChildren<QTableView*>()) {
          // bring the grid's tab to the front
          for (QWidget* w = g; w && w != page; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
              tabs->setCurrentWidget(w);
          QTest::qWait(50);
          const QString what = g->objectName();
          QVERIFY2(g->horizontalHeader()->length() <= g->viewport()->width(),
                   qPrintable(what + QString(" shows %1 of %2 pixels of columns")
                                         .arg(g->viewport()->width()).arg(g->horizontalHeader()->length())));
          QVERIFY2(!g->horizontalScrollBar()->isVisible(), qPrintable(what + " scrolls sideways"));
          // the last column's widest text is not cut either
          const int last = g->model()->columnCount() - 1;
          int widest = 0;
          for (int r = 0; r < g->model()->rowCount(); ++r)
            widest = std::max(widest, g->fontMetrics().horizontalAdvance(g->model()->index(r, last).data().toString()));
          QVERIFY2(g->columnWidth(last) >= widest + 8, qPrintable(what));
        }
        if (QString(t.action) == "fzb") shoot("fzb_whole");
      }
      f->close();
    }
    closeWindow();
  }

  // A stored rectangle partly off the screen (left of and above it, and
  // larger than the work area) is brought inside it.
  void storedRectangleIsBroughtInside() {
    QVERIFY(dir_.isValid());
    const QString ini = dir_.filePath("quobel.ini");
    QFile::remove(ini);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QString("[Options]\ntest_dec=4\np_dec=4\nproc_dec=2\nrow_num=150\nsave_fun=0\nfun_num=1\n"
                    "win_max=0\ntoolbar=1\npos=1\npos_Top=-60\npos_Left=-90\npos_Width=%1\n"
                    "pos_Height=700\nmenu_pos=0\nfont_name=Noto Sans CJK SC\nfont_size=10\n"
                    "font_color=0\nfont_style=\nfont_size_jg=85\n")
                .arg(work_.width() + 40)
                .toUtf8());
    f.close();
    zmsg::Recorder rec;
    TForm1 w(ini);
    w.show();
    const XPlace p = expectInside(&w, "stored");
    if (QTest::currentTestFailed()) return;
    QCOMPARE(p.frame().topLeft(), work_.topLeft());
    QCOMPARE(p.client.width(), work_.width() - p.margins.left() - p.margins.right());
    QCOMPARE(p.client.height(), std::min(700, work_.height() - p.margins.top() - p.margins.bottom()));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ScreenX11Test t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "screen_x11_test.moc"
