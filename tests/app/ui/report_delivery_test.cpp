// ReportDelivery on a viewer of its own, without the main window: the stages
// a report goes through on its way in and what the window is told.  A report
// of many tables comes from its leading tables (AddingRest) and ends with
// the text of the whole report, at once when anything reads the viewer; one
// with a long table is prepared aside and set with blocks of rows.  A report
// made aside is set on its page through the window's callback, after what
// comes with it; a failure goes to the window's guard; a report
// that comes first drops it; "全选" made while it is made selects it whole.
#include <QApplication>
#include <QTextBrowser>
#include <QThread>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/htmlcopy.h"
#include "app/core/report.h"
#include "app/ui/report_delivery.h"
#include "app/ui/report_grid.h"

namespace {

using Stage = ReportDelivery::Stage;

// A report of `tables` tables (titled T1, T2, ...) of `rows` rows (labelled
// r1, r2, ...) of `cols` cells each.
std::string reportOf(int tables, int rows, int cols) {
  ReportEnv env;
  std::string h = env.html_head();
  for (int t = 0; t < tables; ++t) {
    h += ReportEnv::table_open_99() + rep::title("T" + std::to_string(t + 1), cols);
    for (int r = 0; r < rows; ++r) {
      std::vector<std::string> cells;
      for (int c = 0; c < cols; ++c) cells.push_back(std::to_string(t * 100000 + r * 10 + c));
      h += rep::row("r" + std::to_string(r + 1), cells);
    }
    h += "</table><br>";
  }
  return h + rep::tail(env);
}

// The plain text of the report set whole into a document of its own.
QString wholeText(const std::string& report) {
  QTextDocument doc;
  QTextCursor batch(&doc);
  batch.beginEditBlock();
  setReportHtml(&doc, viewerHtml(report, ReportDelivery::kPointSize));
  batch.endEditBlock();
  return doc.toPlainText();
}

}  // namespace

class ReportDeliveryTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTextBrowser> viewer_;
  std::unique_ptr<ReportDelivery> delivery_;
  std::vector<int> pages_;            // the pages reports made aside were set on
  std::vector<std::string> failures_;
  std::atomic<bool> release_{true};   // lets a blocked `make` end

  ReportDelivery& d() { return *delivery_; }

  // A `make` that waits for release_ (for at most ten seconds).
  void waitForRelease() {
    for (int i = 0; i < 1000 && !release_; ++i) QThread::msleep(10);
  }

 private slots:
  void init() {
    viewer_ = std::make_unique<QTextBrowser>();
    viewer_->resize(700, 500);
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    pages_.clear();
    failures_.clear();
    release_ = true;
    ReportDelivery::Window window;
    window.setOnPage = [this](int page, const std::function<void()>& set) {
      pages_.push_back(page);
      set();
    };
    // as the compute guard: a failure noted after `failed` has run
    window.guard = [this](const std::function<void()>& step, const std::function<void()>& failed) {
      try {
        step();
      } catch (const std::exception& x) {
        if (failed) failed();
        failures_.push_back(x.what());
      }
    };
    delivery_ = std::make_unique<ReportDelivery>(viewer_.get(), std::move(window));
  }

  void cleanup() {
    release_ = true;
    delivery_.reset();
    viewer_.reset();
  }

  void manyTablesComeFromTheLeadingOnes_data() {
    QTest::addColumn<bool>("readEarly");
    QTest::newRow("parts a turn each") << false;
    QTest::newRow("read before the last part") << true;
  }
  void manyTablesComeFromTheLeadingOnes() {
    QFETCH(bool, readEarly);
    const std::string report = reportOf(12, 12, 4);
    const QString whole = wholeText(report);
    d().show(report);
    QCOMPARE(d().stage(), Stage::AddingRest);
    QVERIFY(d().isArriving());
    QVERIFY(d().plainText().contains("T1"));
    QVERIFY(!d().plainText().contains("T12"));
    if (readEarly)
      d().finish();
    else
      QTRY_VERIFY_WITH_TIMEOUT(!d().isArriving(), 10000);
    QCOMPARE(d().stage(), Stage::Shown);
    QCOMPARE(d().plainText(), whole);
    QCOMPARE(d().report(), report);
    QVERIFY(d().rows() == nullptr);
  }

  void aLongTableIsPreparedAsideAndSetWithBlocksOfRows() {
    const std::string report = reportOf(1, 600, 4);
    d().show(report);
    QCOMPARE(d().stage(), Stage::Preparing);
    QTRY_VERIFY_WITH_TIMEOUT(!d().isArriving(), 20000);
    QVERIFY(d().rows() != nullptr);
    // every row's text, in order (the blocks of rows stand apart from the
    // lines around them)
    QCOMPARE(d().plainText().remove('\n'), wholeText(report).remove('\n'));
    // a short report after it has none
    d().show(reportOf(1, 2, 2));
    QCOMPARE(d().stage(), Stage::Shown);
    QVERIFY(d().rows() == nullptr);
  }

  void aReportMadeAside() {
    const std::string made = reportOf(1, 3, 2);
    bool beforeRan = false;
    bool beforeSawReport = true;
    d().makeAside(
        [&, made](const ReportDelivery::ReportLead&) {
          ReportDelivery::MadeReport m;
          m.report = made;
          m.before = [&] {
            beforeRan = true;
            beforeSawReport = viewer_->toPlainText().contains("T1");
          };
          return m;
        },
        1);
    QCOMPARE(d().stage(), Stage::Making);
    QTRY_VERIFY_WITH_TIMEOUT(!d().isArriving(), 10000);
    QVERIFY(beforeRan);
    QVERIFY(!beforeSawReport);   // what comes with the report goes first
    QCOMPARE(pages_, std::vector<int>{1});
    QCOMPARE(d().report(), made);
    QVERIFY(failures_.empty());
  }

  void aReportMadeAsideWaitedFor() {
    const std::string made = reportOf(2, 3, 2);
    d().makeAside([made](const ReportDelivery::ReportLead&) { return ReportDelivery::MadeReport{made, {}}; }, 0);
    d().selectAll();   // while it is made: the whole report once it comes
    QCOMPARE(d().report(), made);   // waits, and sets it at once
    QCOMPARE(d().stage(), Stage::Shown);
    QCOMPARE(pages_, std::vector<int>{0});
    const QTextCursor c = viewer_->textCursor();
    QCOMPARE(c.selectionStart(), 0);
    QCOMPARE(c.selectionEnd(), viewer_->document()->characterCount() - 1);
  }

  void aFailureOrNothingMadeGoesNowhere_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("make throws") << true;
    QTest::newRow("no report") << false;
  }
  void aFailureOrNothingMadeGoesNowhere() {
    QFETCH(bool, fails);
    d().show(reportOf(1, 2, 2));
    const QString before = d().plainText();
    d().makeAside(
        [fails](const ReportDelivery::ReportLead&) {
          if (fails) throw std::runtime_error("计算失败");
          return ReportDelivery::MadeReport{};
        },
        1);
    QTRY_VERIFY_WITH_TIMEOUT(!d().isArriving(), 10000);
    QCOMPARE(failures_.size(), size_t{fails ? 1u : 0u});
    if (fails) QCOMPARE(failures_.front(), std::string("计算失败"));
    QVERIFY(pages_.empty());
    QCOMPARE(d().plainText(), before);
  }

  void aNewerReportDropsTheOneBeingMade() {
    release_ = false;
    bool beforeRan = false;
    d().makeAside(
        [this, &beforeRan](const ReportDelivery::ReportLead& lead) {
          lead(reportOf(1, 5, 3));   // its first rows, shown meanwhile
          waitForRelease();
          return ReportDelivery::MadeReport{reportOf(1, 40, 3), [&beforeRan] { beforeRan = true; }};
        },
        1);
    QTRY_VERIFY_WITH_TIMEOUT(d().plainText().contains("r5"), 10000);
    QCOMPARE(d().stage(), Stage::Making);
    const std::string newer = reportOf(1, 2, 2);
    d().show(newer);
    release_ = true;
    QTest::qWait(200);
    QVERIFY(!beforeRan);
    QVERIFY(pages_.empty());
    QCOMPARE(d().report(), newer);
    QVERIFY(!d().plainText().contains("r5"));
  }

  void clearingDropsWhatIsArriving() {
    d().show(reportOf(12, 12, 4));
    QVERIFY(d().isArriving());
    d().clear();
    QCOMPARE(d().stage(), Stage::Shown);
    QVERIFY(d().report().empty());
    QTest::qWait(100);
    QVERIFY(viewer_->document()->isEmpty());
  }
};

QTEST_MAIN(ReportDeliveryTest)
#include "report_delivery_test.moc"
