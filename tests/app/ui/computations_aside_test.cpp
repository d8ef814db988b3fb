// Computations made off the window's thread (a clustering of thousands of
// samples with its details) when the user leaves, presses again, or when
// taking what was made fails: closing ends the computation within a second,
// the newest press wins with one computation alive at a time, nothing of an
// abandoned computation speaks once the user asked to leave, and a failure
// on the window's thread gives the compute guard's message.
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <new>
#include <stdexcept>
#include <thread>

#include "app/ui/guard.h"
#include "support/window_fixture.h"

namespace {

const QString kSaveQuestion = "表格中的数据已修改，是否保存？";

}  // namespace

class ComputationsAsideTest : public WindowFixture {
  Q_OBJECT

  // The window's threads still running: computations made aside and
  // reports read for the viewer.
  int running() {
    int n = 0;
    for (QThread* t : form().findChildren<QThread*>()) n += t->isRunning();
    return n;
  }

  // n samples of two variables on the sample clustering page, the details
  // asked for: with 6,000 samples the clustering is made aside and takes
  // many seconds (a distance table of 36 million cells).
  void openLongClustering(int n) {
    form().setSheetCell(2, 1, "X1");
    form().setSheetCell(3, 1, "X2");
    for (int i = 1; i <= n; ++i) {
      form().setSheetCell(1, i + 1, QString("s%1").arg(i));
      form().setSheetCell(2, i + 1, QString::number((i * 37) % 101 * 0.13, 'f', 2));
      form().setSheetCell(3, i + 1, QString::number(i % 17 + 0.25 * i, 'f', 2));
    }
    for (int c = 1; c <= 3; ++c) form().tickColumn(c, true);
    form().dkwz(13);
    trigger("ypjlfx");
    check("jlfxCheckBox2", true);
  }

  // A report made aside in `ms` milliseconds whose taking on the window's
  // thread runs `before` first.
  void makeAside(int ms, std::function<void()> before, const std::string& report = "<html><body>甲报告</body></html>") {
    form().makeReportAside(
        [ms, before = std::move(before), report](const TForm1::ReportLead&) {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          TForm1::MadeReport m;
          m.report = report;
          m.before = before;
          return m;
        },
        0);
  }

 private slots:
  void init() { openWindow(); }
  void cleanup() {
    zguard::setFaultHook({});
    closeWindow();
  }

  // Closing the window 1.5 s into a long clustering: its thread has ended
  // within a second of the close (it ran on for tens of seconds, and the
  // window's destruction waited for it), nothing of it shows, and the
  // window goes at once.
  void closingEndsALongComputation() {
    openLongClustering(6000);
    trigger("jsjlfx");
    QVERIFY(form().delivery().isArriving());
    QTest::qWait(1500);
    QCOMPARE(running(), 1);
    rec_->answer = QMessageBox::Discard;
    rec_->clear();
    QElapsedTimer t;
    t.start();
    QVERIFY(form().close());
    QTRY_VERIFY_WITH_TIMEOUT(running() == 0, 1000);
    qInfo("the computation ended %lld ms after the close", static_cast<long long>(t.elapsed()));
    QTest::qWait(300);
    QCOMPARE(rec_->texts, QStringList({kSaveQuestion}));
    QElapsedTimer gone;
    gone.start();
    closeWindow();
    QVERIFY2(gone.elapsed() < 1000, qPrintable(QString::number(gone.elapsed())));
  }

  // A second press while the clustering is under way: the newest press
  // wins.  The older computation has ended when the press returns (only one
  // alive, never the memory of two), and a press of another compute action
  // leaves that one's report on show, the clustering's never coming.
  void theNewestPressWins() {
    openLongClustering(6000);
    trigger("jsjlfx");
    QTest::qWait(500);
    QCOMPARE(running(), 1);
    trigger("jsjlfx");
    QCOMPARE(running(), 1);
    QVERIFY(form().delivery().isArriving());
    QTest::qWait(500);
    // correlation of the same columns, made at once
    form().dkwz(11);
    trigger("jsxgfx");
    QCOMPARE(running(), 0);
    QVERIFY(!form().delivery().isArriving());
    const QString correlation = report();
    QVERIFY(correlation.contains("相关"));
    QTest::qWait(1000);
    QCOMPARE(report(), correlation);
    QCOMPARE(rec_->count(), 0);
  }

  // What runs on the window's thread when a report made aside comes (its
  // chart, its messages, setting the report) fails as a computation does:
  // the guard's message, the report not shown, the window going on.
  void failureTakingWhatWasMade() {
    struct Case {
      const char* name;
      std::function<void()> before;
      std::function<void()> hook;   // set once the computation is under way
      const char* message;
    } cases[] = {
        {"no memory for the chart", [] { throw std::bad_alloc(); }, {}, zguard::kOutOfMemory},
        {"unforeseen failure before the report", [] { throw std::runtime_error("x"); }, {}, zguard::kUnexpected},
        {"no memory setting the report", [] {}, [] { throw std::bad_alloc(); }, zguard::kOutOfMemory},
    };
    for (const Case& c : cases) {
      form().clearjg();
      rec_->clear();
      makeAside(100, c.before);
      zguard::setFaultHook(c.hook);
      QTRY_VERIFY2_WITH_TIMEOUT(!form().delivery().isArriving(), c.name, 5000);
      zguard::setFaultHook({});
      QVERIFY2(rec_->texts == QStringList({QString::fromUtf8(c.message)}), c.name);
      QVERIFY2(!viewerText().contains("甲报告"), c.name);
      QCOMPARE(running(), 0);
    }
    // and the next one is taken as always
    rec_->clear();
    makeAside(10, [] {});
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 5000);
    QCOMPARE(rec_->count(), 0);
    QVERIFY(viewerText().contains("甲报告"));
  }

  // A computation that ends while the user is asked whether to save before
  // leaving: its message waits for his answer, shown if he stays, never if
  // he goes.
  void nothingSpeaksOverTheQuestionToLeave() {
    form().setSheetCell(1, 2, "1");   // unsaved data: the question comes
    for (auto answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
      QStringList texts;
      zmsg::setInterceptor([&texts, answer](const QString& text, zmsg::Kind, QMessageBox::StandardButtons) {
        texts << text;
        // the question stays up a while, the event loop turning
        if (text == kSaveQuestion) QTest::qWait(800);
        return text == kSaveQuestion ? answer : QMessageBox::Ok;
      });
      makeAside(100, [this] { zmsg::show(&form(), "乙消息"); });
      QVERIFY(form().delivery().isArriving());
      const bool closed = form().close();
      QCOMPARE(closed, answer == QMessageBox::Discard);
      QCOMPARE(texts, QStringList({kSaveQuestion}));
      if (answer == QMessageBox::Cancel) {
        // he stays: what came meanwhile is taken now
        QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 5000);
        QCOMPARE(texts, QStringList({kSaveQuestion, "乙消息"}));
        QVERIFY(viewerText().contains("甲报告"));
        form().clearjg();
      } else {
        QTest::qWait(500);
        QCOMPARE(texts, QStringList({kSaveQuestion}));
        QCOMPARE(running(), 0);
      }
    }
    // (the boxes recorded again, not shown)
    rec_.reset();
    rec_ = std::make_unique<zmsg::Recorder>();
  }
};

QTEST_MAIN(ComputationsAsideTest)
#include "computations_aside_test.moc"
