// Running out of memory in a computation ends that computation with a
// message, never the program: every compute action, compute button and
// example button of the main window runs through one guard.  A test hook in
// the guard throws the allocation failure where the computation would.
#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <new>
#include <stdexcept>

#include "app/ui/guard.h"
#include "support/window_fixture.h"

class ComputeGuardTest : public WindowFixture {
  Q_OBJECT

 private:
  void fillSheet() {
    fillColumn(1, {"a", "b", "c", "d"}, "名称");
    fillColumn(2, {"1", "2", "3", "5"}, "x");
    fillColumn(3, {"2", "4", "4", "7"}, "y");
  }
  QStringList sheet() {
    QStringList cells;
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 5; ++r) cells << QString::fromStdString(form().sheetText(c, r));
    return cells;
  }

 private slots:
  void init() { openWindow(); }
  void cleanup() {
    zguard::setFaultHook({});
    closeWindow();
  }

  // Every compute action ("js..."), module by module, and every example
  // button: the allocation failure gives one message; the sheet and the
  // window stay.
  void everyComputationIsGuarded() {
    QStringList actions;
    for (QAction* a : form().findChildren<QAction*>())
      if (a->objectName().startsWith("js")) actions << a->objectName();
    // at least one compute action of each module
    for (const char* name : {"jsjbtjl", "jstjy", "jsfcfx", "jsfcqxjy", "jszhjy", "jsycjy",
                             "jssgbgs", "jshcl", "jspdzl", "jskklqjy", "jsexfb", "jsbsfb",
                             "jsplsgb", "jsxgfx", "jshgfx", "jsjlfx", "jsscfx", "jstjt",
                             "jssjyb", "jsybldybjs"})
      QVERIFY2(actions.contains(name), name);
    QStringList buttons;
    for (QAbstractButton* b : form().findChildren<QAbstractButton*>())
      if (b->objectName().contains("sltool") || b->objectName() == "jbtjslButton1")
        buttons << b->objectName();
    QVERIFY(buttons.contains("jlfxsltoolButton1"));

    fillSheet();
    const QStringList before = sheet();
    zguard::setFaultHook([] { throw std::bad_alloc(); });
    for (const QString& name : actions) {
      rec_->clear();
      form().w<QAction>(name)->trigger();
      QCOMPARE(rec_->texts, QStringList{QString::fromUtf8(zguard::kOutOfMemory)});
      QCOMPARE(sheet(), before);
    }
    for (const QString& name : buttons) {
      rec_->clear();
      QTest::mouseClick(form().w<QAbstractButton>(name), Qt::LeftButton);
      // a hidden button cannot be clicked; a visible one is guarded
      if (form().w<QAbstractButton>(name)->isVisible())
        QCOMPARE(rec_->texts, QStringList{QString::fromUtf8(zguard::kOutOfMemory)});
      QCOMPARE(sheet(), before);
    }
  }

  // The failures the guard tells apart, and a computation that finishes.
  void failureKinds() {
    fillSheet();
    struct Case {
      std::function<void()> hook;
      const char* message;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, zguard::kOutOfMemory},
        {[] { throw std::length_error("vector"); }, zguard::kOutOfMemory},
        {[] { throw std::runtime_error("x"); }, zguard::kUnexpected},
        {[] { throw 3; }, zguard::kUnexpected},
    };
    form().dkwz(11);   // correlation
    for (const Case& c : cases) {
      rec_->clear();
      zguard::setFaultHook(c.hook);
      trigger("jsxgfx");
      QCOMPARE(rec_->texts, QStringList{QString::fromUtf8(c.message)});
      QVERIFY(form().isVisible());
    }
    zguard::setFaultHook({});
    rec_->clear();
    trigger("jsxgfx");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(report().contains("相关"));
  }
};

QTEST_MAIN(ComputeGuardTest)
#include "compute_guard_test.moc"
