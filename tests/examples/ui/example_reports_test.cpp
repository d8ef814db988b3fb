// Every example of every module computed through the real window, and all it
// shows written down: the report, the texts of the page boxes and table
// grids, and the data sheet.  ctest runs this twice: under LC_ALL=C it writes
// what it saw to a file (Z_EXAMPLE_REPORTS_WRITE), and under a comma-decimal
// locale (LC_ALL=de_DE.UTF-8) it compares everything with that file byte for
// byte (Z_EXAMPLE_REPORTS_COMPARE): the user's system locale must not change
// a single character.
//
// The comma run also gives the C library back the user's numeric locale
// after the window is open (the program sets it to "C" at start), so that a
// number read or written through the C library's locale anywhere on the way
// would show as a difference.
#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <clocale>

#include "app/ui/nav_pages.h"
#include "support/window_fixture.h"

namespace {

// The example button(s) of each module (random numbers and charts apart).
struct ModuleButtons {
  int module;
  std::vector<const char*> buttons;
};

const std::vector<ModuleButtons>& exampleButtons() {
  static const std::vector<ModuleButtons> b = {
      {1, {"jbtjslButton1"}},       {2, {"kfsltoolButton1"}},
      {3, {"tjysltoolbarButton1"}}, {4, {"zjysltoolButton1"}},
      {5, {"zhjysltoolButton1"}},   {6, {"kklqjyslButton1"}},
      {7, {"ycjysltoolButton1"}},   {8, {"fcqxjysltoolButton1"}},
      {9, {"fcfxsltoolButton1", "fcfxsltoolButton2"}},
      {10, {"hgfxsltoolButton1"}},  {11, {"xgfxsltoolButton1"}},
      {12, {"scfxsltoolButton1"}},  {13, {"jlfxsltoolButton1"}},
      {22, {"yblgssltoolButton1"}}, {23, {"sjssltoolbarButton1"}},
  };
  return b;
}

// Choices a page offers before its example: tabs and radio buttons that load
// another data set.
struct Variant {
  const char* sub;
  const char* tabs;   // tab control, each of its tabs in turn
  const char* radio;  // or a radio button, ticked for a second run
};

const Variant kVariants[] = {
    {"exfb", "exfbPageControl1", nullptr}, {"bsfb", "bsfbPageControl1", nullptr},
    {"sgb", "kfPageControl1", nullptr},    {"djzlzhjy", nullptr, "zhjyRadioButton2"},
    {"kmscl", nullptr, "scfxRadioButton2"},
};

}  // namespace

class ExampleReportsTest : public WindowFixture {
  Q_OBJECT

  QByteArray seen_;

  // What the window shows after an example: the report, every box and grid
  // of the page on show (by object name) and the data sheet's used cells.
  QByteArray snapshot(const QString& label) {
    QByteArray s = "==== " + label.toUtf8() + "\n" + report().toUtf8() + "\n";
    auto edits = form().findChildren<QLineEdit*>();
    std::sort(edits.begin(), edits.end(),
              [](QLineEdit* a, QLineEdit* b) { return a->objectName() < b->objectName(); });
    for (QLineEdit* e : edits)
      if (e->isVisible() && !e->objectName().isEmpty() && !e->objectName().startsWith("qt_"))
        s += e->objectName().toUtf8() + "=" + e->text().toUtf8() + "\n";
    auto grids = form().findChildren<QTableWidget*>();
    std::sort(grids.begin(), grids.end(),
              [](QTableWidget* a, QTableWidget* b) { return a->objectName() < b->objectName(); });
    for (QTableWidget* g : grids) {
      if (!g->isVisible()) continue;
      s += g->objectName().toUtf8() + ":";
      for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
          if (auto* it = g->item(r, c); it && !it->text().isEmpty())
            s += QString(" %1,%2=%3").arg(r).arg(c).arg(it->text()).toUtf8();
      s += "\n";
    }
    const int rows = form().sheetRowsHoldingData();
    for (int r = 1; r <= rows + 1; ++r) {
      QByteArray line;
      for (int c = 1; c < form().sheetColCount(); ++c) line += form().sheetCell(c, r).toUtf8() + "\t";
      s += line + "\n";
    }
    return s;
  }

  void press(const char* button) {
    auto* b = form().w<QAbstractButton>(button);
    QVERIFY2(b, button);
    b->click();
  }

  // Every sub-procedure of `m`, each tab or radio choice, each button.
  void runModule(const ModuleButtons& m) {
    for (const nav::Sub* sub : nav::subsOf(m.module)) {
      const Variant* v = nullptr;
      for (const Variant& x : kVariants)
        if (sub->action == QByteArray(x.sub)) v = &x;
      int runs = v && v->radio ? 2 : 1;
      if (v && v->tabs) {
        form().dkwz(m.module);
        trigger(sub->action);
        auto* t = form().w<QTabWidget>(v->tabs);
        QVERIFY2(t, v->tabs);
        runs = t->count();
      }
      for (int k = 0; k < runs; ++k)
        for (const char* button : m.buttons) {
          form().dkwz(m.module);
          trigger(sub->action);
          if (v && v->tabs) {
            auto* t = form().w<QTabWidget>(v->tabs);
            t->setCurrentIndex(k);
          }
          if (v && v->radio) check(v->radio, k == 1);
          form().sjybSeed = 20261213;   // random numbers repeat run to run
          form().clearjg();
          press(button);
          seen_ += snapshot(QString("%1 %2 %3 #%4").arg(m.module).arg(sub->action).arg(button).arg(k));
        }
    }
  }

 private slots:
  void everyExampleWhateverTheLocale() {
    const QByteArray writeTo = qgetenv("Z_EXAMPLE_REPORTS_WRITE");
    const QByteArray compareWith = qgetenv("Z_EXAMPLE_REPORTS_COMPARE");
    if (!compareWith.isEmpty()) {
      // The run must really be under a comma-decimal locale, or it proves nothing.
      const char* user = std::setlocale(LC_NUMERIC, "");
      QVERIFY2(user, "the comma-decimal locale of LC_ALL is not installed (scripts/test generates de_DE.UTF-8)");
      QVERIFY2(std::string(std::localeconv()->decimal_point) == ",",
               "LC_ALL does not name a comma-decimal locale");
    }
    openWindow(Decimals{4, 4, 2});
    if (!compareWith.isEmpty()) {
      QVERIFY(std::setlocale(LC_NUMERIC, ""));   // undo the program's "C", see the top
      QCOMPARE(std::string(std::localeconv()->decimal_point), std::string(","));
    }
    rec_->answer = QMessageBox::Yes;   // examples empty the sheet after asking
    for (const ModuleButtons& m : exampleButtons()) {
      runModule(m);
      if (QTest::currentTestFailed()) return;
    }
    std::setlocale(LC_NUMERIC, "C");
    closeWindow();
    QVERIFY(seen_.count("==== ") >= 60);
    if (!writeTo.isEmpty()) {
      QFile f(QString::fromLocal8Bit(writeTo));
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(f.write(seen_), seen_.size());
    }
    if (!compareWith.isEmpty()) {
      QFile f(QString::fromLocal8Bit(compareWith));
      QVERIFY2(f.open(QIODevice::ReadOnly), "no reference run under LC_ALL=C");
      const QByteArray ref = f.readAll();
      // Compared example by example: every one that differs is named, with
      // its first differing line.
      const auto blocks = [](const QByteArray& all) {
        QList<QByteArray> r;
        for (const QByteArray& b : all.split('\n'))
          if (b.startsWith("==== ") || r.isEmpty()) r << b + "\n";
          else r.back() += b + "\n";
        return r;
      };
      const QList<QByteArray> a = blocks(ref), b = blocks(seen_);
      QCOMPARE(b.size(), a.size());
      QByteArray diff;
      int differing = 0;
      for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++differing;
        const QList<QByteArray> x = a[i].split('\n'), y = b[i].split('\n');
        for (qsizetype j = 0; j < std::min(x.size(), y.size()); ++j)
          if (x[j] != y[j]) {
            diff += x[0] + "\n  C:      " + x[j].left(300) + "\n  locale: " + y[j].left(300) + "\n";
            break;
          }
      }
      QVERIFY2(differing == 0, QByteArray::number(differing) + " of " + QByteArray::number(a.size()) +
                                   " examples differ under the comma locale:\n" + diff);
    }
  }
};

QTEST_MAIN(ExampleReportsTest)
#include "example_reports_test.moc"
