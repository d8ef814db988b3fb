// The version check, the online help and web pages, driven from the menu
// against a real HTTP server on 127.0.0.1 that the test starts.  The URL
// opener is replaced, so no browser starts.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <ctime>
#include <memory>

#include "app/core/inifile.h"
#include "app/ui/msgbox.h"
#include "app/ui/openurl.h"
#include "app/ui/tform1.h"
#include "app/ui/tform2.h"
#include "online/netservice.h"
#include "support/http_stub.h"
#include "support/window_fixture.h"
#include "support/event_turns.h"

namespace {

const QString kQuestion = "有最新版本11.8，(修正若干问题)，是否下载？";

// A version record with the given changes to a normal (not forced) offer.
QByteArray record(std::map<std::string, std::string> changes = {}, const std::string& drop = "") {
  std::map<std::string, std::string> r = {{"version", "11.8"},
                                          {"link", "https://zorbelta.example.org/download"},
                                          {"message", "修正若干问题"},
                                          {"tzbb", "0"},
                                          {"tzbbh", "0"},
                                          {"tzts", "请更新到新版本"}};
  for (auto& [k, v] : changes) r[k] = v;
  r.erase(drop);
  QJsonObject o;
  for (auto& [k, v] : r) o[QString::fromStdString(k)] = QString::fromStdString(v);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The turns of the event loop while a request is under way, noted by a
// timer of 1 ms: how many, and the longest of the window's own time between
// two of them.
struct Turns : QObject {
  Turns() {
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this] {
      const double cpu = threadCpuMs();
      longestCpu = std::max(longestCpu, cpu - lastCpu);
      lastCpu = cpu;
      ++count;
    });
    lastCpu = threadCpuMs();
    timer.start();
  }
  QTimer timer;
  double lastCpu = 0, longestCpu = 0;
  int count = 0;
};

}  // namespace

class OnlineUiTest : public WindowFixture {
  Q_OBJECT

  std::unique_ptr<HttpStub> stub_;
  NetService* net_ = nullptr;
  QList<QUrl> opened_;
  bool openerAnswer_ = true;
  int terminated_ = 0;

  // The server answers the reachability query with `reach` rows and the
  // version and help queries with `answer` (a whole body).
  void serve(const QByteArray& reach, const QByteArray& answer, int status = 200) {
    stub_->answer = [reach, answer, status](const QJsonObject& req) {
      const std::string sql = req["sql"].toString().toStdString();
      if (sql == reachQuery()) return HttpStub::Answer{200, "{\"rows\":" + reach + "}"};
      return HttpStub::Answer{status, answer};
    };
  }
  void serveVersion(const QByteArray& rows) { serve("[{\"soid\":\"20001\"}]", "{\"rows\":" + rows + "}"); }

  // The commands return at once and finish in the event loop.
  void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!form().onlineBusy(), 20000); }
  void run(const char* action) {
    trigger(action);
    waitIdle();
  }
  // A client whose query gives up after 1 s without a byte from the server.
  void quickClient() {
    NetLimits quick;
    quick.transferTimeoutMs = 1000;
    quick.deadlineMs = 1500;
    auto net = std::make_unique<NetService>(
        [url = stub_->url()] { return ServiceParams{url, "productinfo", "zorbelta-client"}; }, quick);
    net_ = net.get();
    setOnlineService(std::move(net));
  }
  // The user at work while a request is under way: the event loop turns (a
  // timer due in 50 ms fires while the request is still on, a second or more
  // before it can end), typed keys reach a box, and pressing either online
  // command again starts nothing.
  void userIsServed(const QString& typed) {
    bool fired = false, duringRequest = false;
    QTimer::singleShot(50, &form(), [&] {
      fired = true;
      duringRequest = form().onlineBusy() && rec_->texts.isEmpty();
    });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 5000);
    QVERIFY2(duringRequest, "the timer fired after the request had ended");
    trigger("pzjsq");
    auto* e = box("kfpzEdit1");
    QVERIFY(e);
    e->clear();
    QTest::keyClicks(e, typed);
    QCOMPARE(e->text(), typed);
    QVERIFY(form().onlineBusy());
    // (a command started again would send a request at once, or end the
    // one under way with its message)
    const int pending = net_->pendingRequests(), checkers = net_->checkersStarted();
    trigger("jcgx");
    trigger("bzh");
    QCOMPARE(net_->pendingRequests(), pending);
    QCOMPARE(net_->checkersStarted(), checkers);
    QTest::qWait(100);
    QVERIFY(rec_->texts.isEmpty());
  }

  // What closing the window at some moment of a request did: whether the
  // close turned the event loop, whether the request was over as the close
  // returned, and how many checkers the check had started by then.
  struct CloseSeen {
    bool closed = false, turned = false, endedOnClose = false;
    int checkers = -1;
  };
  void closeNow(CloseSeen& seen) {
    seen.checkers = net_->checkersStarted();
    seen.turned = !returnsWithoutATurn([this] { form().close(); });
    seen.endedOnClose = !form().onlineBusy() && net_->pendingRequests() == 0;
    seen.closed = true;
  }

 private slots:
  void init() {
    stub_ = std::make_unique<HttpStub>();
    auto net = std::make_unique<NetService>(
        [url = stub_->url()] { return ServiceParams{url, "productinfo", "zorbelta-client"}; });
    net_ = net.get();
    setOnlineService(std::move(net));
    opened_.clear();
    openerAnswer_ = true;
    setUrlOpener([this](const QUrl& u) {
      opened_ << u;
      return openerAnswer_;
    });
    openWindow();
    terminated_ = 0;
    form().appTerminate = [this] { ++terminated_; };
  }
  void cleanup() {
    closeWindow();
    setOnlineService(nullptr);
    setUrlOpener({});
    stub_.reset();
  }

  void helpMenuHoldsTheVersionCheck() {
    QStringList names;
    for (QAction* a : form().helpMenu->actions()) names << a->objectName();
    QCOMPARE(names, QStringList({"bzh", "jcgx", "gy"}));
    QCOMPARE(form().w<QAction>("jcgx")->text(), QString("检查更新"));
  }

  // Every outcome of the menu command that offers nothing or fails.
  void versionCheckOutcomes() {
    struct Case {
      const char* name;
      QByteArray reach, answer;
      int status;
      QString message;
    };
    const QByteArray one = "[{\"soid\":\"20001\"}]";
    const Case cases[] = {
        {"no row from the reachability query", "[]", "{}", 200, "不能连接服务器8"},
        {"version query fails", one, "{}", 500, "不能连接服务器7"},
        {"version answer not JSON", one, "<html>", 200, "不能连接服务器7"},
        {"no newer version", one, "{\"rows\":[]}", 200, "已是最新版本"},
    };
    for (const Case& c : cases) {
      serve(c.reach, c.answer, c.status);
      rec_->clear();
      run("jcgx");
      QVERIFY2(rec_->texts == QStringList({c.message}), c.name);
      QCOMPARE(terminated_, 0);
    }
    QVERIFY(opened_.isEmpty());
  }

  // A silent server: the command gives the window back at once (without a
  // turn of the event loop, the check still on) and the user goes on
  // working, the event loop turning all the while; the message still comes
  // after the check's full 1.7 s, once, from three checkers.
  void windowServesTheUserDuringTheCheck() {
    stub_->silent = true;
    QElapsedTimer t;
    t.start();
    QVERIFY2(returnsWithoutATurn([&] { trigger("jcgx"); }), "the command turned the event loop");
    QVERIFY(form().onlineBusy());
    QVERIFY(rec_->texts.isEmpty());
    userIsServed("3.84");
    auto turns = std::make_unique<Turns>();
    QTRY_VERIFY_WITH_TIMEOUT(!rec_->texts.isEmpty(), 8000);
    QVERIFY2(t.elapsed() >= 1690, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!form().onlineBusy());
    // the rest of the check, more than a second: the event loop turned all
    // the while, its own steps taking the window well under a millisecond
    qInfo("%d turns in the rest of the check, the longest %.1f ms of the window's own time", turns->count,
          turns->longestCpu);
    QVERIFY(turns->count >= 2);
    QVERIFY2(turns->longestCpu < 50, qPrintable(QString::number(turns->longestCpu)));
    turns.reset();
    QTest::qWait(300);
    QCOMPARE(rec_->texts, QStringList({"不能连接服务器8"}));
    QCOMPARE(stub_->requests.size(), 3);
    // The online help behaves alike.
    rec_->clear();
    t.restart();
    QVERIFY(returnsWithoutATurn([&] { trigger("bzh"); }));
    QVERIFY(form().onlineBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!rec_->texts.isEmpty(), 8000);
    QVERIFY(t.elapsed() >= 1690);
    QCOMPARE(rec_->texts, QStringList({"不能连接服务器6"}));
  }

  // The same while the version query waits for a server that has stopped
  // answering: the message comes when the client gives up.
  void windowServesTheUserDuringTheQuery() {
    quickClient();
    serveVersion("[" + record() + "]");
    stub_->ignore = [](const QJsonObject& req) {
      return req["sql"].toString().toStdString() == versionQuery();
    };
    QVERIFY(returnsWithoutATurn([&] { trigger("jcgx"); }));
    QVERIFY(form().onlineBusy());
    QTRY_COMPARE_WITH_TIMEOUT(stub_->requests.size(), 2, 3000);
    QElapsedTimer q;
    q.start();
    userIsServed("12.5");
    QTRY_VERIFY_WITH_TIMEOUT(!rec_->texts.isEmpty(), 8000);
    QVERIFY2(q.elapsed() >= 900, qPrintable(QString::number(q.elapsed())));
    QTest::qWait(200);
    QCOMPARE(rec_->texts, QStringList({"不能连接服务器7"}));
    QCOMPARE(stub_->requests.size(), 2);
    QVERIFY(opened_.isEmpty());
  }

  void unreachableAfterTheFullWait() {
    stub_->close();
    QElapsedTimer t;
    t.start();
    run("jcgx");
    QVERIFY(t.elapsed() >= 1690);
    QVERIFY(t.elapsed() < 6000);
    QCOMPARE(rec_->texts, QStringList({"不能连接服务器8"}));
  }

  // Malformed records are failures, never an offer.
  void malformedRecordsOfferNothing() {
    const QByteArray cases[] = {
        record({{"tzbb", "x"}}),          record({{"tzbb", ""}}),
        record({{"tzbbh", "abc"}}),       record({{"tzbbh", "11,9"}}),
        record({{"version", "abc"}}),     record({{"version", "11.5"}}),
        record({{"version", "11.775"}}), record({{"link", "javascript:alert(1)"}}),
        record({{"link", "file:///etc/passwd"}}),
        record({{"link", "http://zorbelta.example.org/"}}),
        record({{"link", "/usr/bin/xterm"}}),
        record({{"link", "https://a.example/ x"}}),
        record({}, "tzts"),               record({}, "link"),
        "{\"version\":\"11.8\"}",
    };
    for (const QByteArray& r : cases) {
      serveVersion("[" + r + "]");
      rec_->clear();
      run("jcgx");
      QVERIFY2(rec_->texts == QStringList({"不能连接服务器7"}), r.constData());
    }
    QVERIFY(opened_.isEmpty());
    QCOMPARE(terminated_, 0);
  }

  void normalOfferOpensTheLinkOnYes() {
    for (const char* bh : {"0", "11.7", "99"}) {
      serveVersion("[" + record({{"tzbbh", bh}}) + "]");
      rec_->answer = QMessageBox::No;
      rec_->clear();
      run("jcgx");
      QCOMPARE(rec_->texts, QStringList({kQuestion}));
      QVERIFY(opened_.isEmpty());
      rec_->answer = QMessageBox::Yes;
      run("jcgx");
      QCOMPARE(opened_.size(), 1);
      QCOMPARE(opened_[0], QUrl("https://zorbelta.example.org/download"));
      opened_.clear();
    }
    // A forced flag whose version range stops below the running version.
    serveVersion("[" + record({{"tzbb", "1"}, {"tzbbh", "11.7"}}) + "]");
    rec_->clear();
    run("jcgx");
    QCOMPARE(rec_->texts, QStringList({kQuestion}));
    QCOMPARE(terminated_, 0);
  }

  // tzbb 1 up to the running version (equal counts): notice, question, then
  // the program ends through the exit command, whatever the answer.
  void forcedUpdateEndsThroughTheExitPath() {
    const QString ini = dir_.filePath("quobel.ini");
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
      {
        IniFile f;
        QVERIFY(f.load(ini.toStdString()));
        f.write("options", "win_max", "7");
        QVERIFY(f.save());
      }
      // The exit keys are written once per run: a fresh window each time.
      closeWindow();
      openWindow();
      form().appTerminate = [this] { ++terminated_; };
      terminated_ = 0;
      opened_.clear();
      serveVersion("[" + record({{"tzbb", "1"}, {"tzbbh", "11.775"}}) + "]");
      rec_->answer = answer;
      run("jcgx");
      QCOMPARE(rec_->texts, QStringList({"请更新到新版本", kQuestion}));
      QCOMPARE(opened_.size(), answer == QMessageBox::Yes ? 1 : 0);
      QCOMPARE(terminated_, 1);
      IniFile f;
      QVERIFY(f.load(ini.toStdString()));
      QCOMPARE(f.read("options", "win_max", ""), std::string("0"));
    }
  }

  // Texts of the service are shown as they came, cut when long.
  void serviceTextsArePlainAndShort() {
    const std::string markup = "<b>粗体</b><img src=x onerror=y>";
    const std::string longText(3000, 'm');
    serveVersion("[" + record({{"message", markup}, {"tzts", longText}, {"tzbb", "1"}, {"tzbbh", "12"}}) +
                 "]");
    rec_->answer = QMessageBox::No;
    run("jcgx");
    QCOMPARE(rec_->count(), 2);
    QVERIFY(rec_->texts[0].size() <= 500);
    QVERIFY(rec_->texts[0].endsWith(QChar(0x2026)));
    QCOMPARE(rec_->texts[1], QString::fromStdString("有最新版本11.8，(" + markup + ")，是否下载？"));
    QCOMPARE(terminated_, 1);
  }

  void quietModeSpeaksOnlyWithAnOffer() {
    serve("[]", "{}");
    form().jcgxpro(0);
    waitIdle();
    serveVersion("[]");
    form().jcgxpro(0);
    waitIdle();
    serveVersion("[" + record({{"tzbb", "zz"}}) + "]");
    form().jcgxpro(0);
    waitIdle();
    QCOMPARE(rec_->count(), 0);
    serveVersion("[" + record() + "]");
    form().jcgxpro(0);
    waitIdle();
    QCOMPARE(rec_->texts, QStringList({kQuestion}));
  }

  void onlineHelp() {
    struct Case {
      QByteArray reach, answer;
      QString message;
      QString url;
    };
    const QByteArray one = "[{\"soid\":\"20001\"}]";
    const Case cases[] = {
        {"[]", "{}", "不能连接服务器6", ""},
        {one, "{\"rows\":[]}", "没有找到帮助文件", ""},
        {one, "not json", "没有找到帮助文件", ""},
        {one, "{\"rows\":[{\"other\":\"https://a.example/\"}]}", "没有找到帮助文件", ""},
        {one, "{\"rows\":[{\"help\":\"javascript:alert(1)\"}]}", "没有找到帮助文件", ""},
        {one, "{\"rows\":[{\"help\":\"file:///etc/passwd\"}]}", "没有找到帮助文件", ""},
        {one, "{\"rows\":[{\"help\":\"https://zorbelta.example.org/help/\"}]}", "",
         "https://zorbelta.example.org/help/"},
    };
    for (const Case& c : cases) {
      serve(c.reach, c.answer);
      rec_->clear();
      opened_.clear();
      run("bzh");
      QCOMPARE(rec_->texts, c.message.isEmpty() ? QStringList() : QStringList({c.message}));
      QCOMPARE(opened_, c.url.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl(c.url)}));
    }
  }

  void openurlOpensOnlyHttpsPages() {
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm",
                             "C:\\Windows\\calc.exe", "ftp://a.example/", "http://a.example/",
                             "https://", "mailto:a@b.example", "https://a.example/\ncalc", ""};
    for (const char* u : refused) {
      rec_->clear();
      openurl(&form(), QString::fromUtf8(u));
      QCOMPARE(rec_->count(), 1);
      QVERIFY(rec_->last().startsWith("无法打开网页"));
    }
    QVERIFY(opened_.isEmpty());
    rec_->clear();
    openurl(&form(), "https://zorbelta.example.org/a?b=1");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(opened_, QList<QUrl>({QUrl("https://zorbelta.example.org/a?b=1")}));
    // The desktop cannot open it: a message.
    openerAnswer_ = false;
    openurl(&form(), "https://zorbelta.example.org/");
    QCOMPARE(rec_->count(), 1);
  }

  void aboutWindowLink() {
    trigger("gy");
    auto* about = form().findChild<TForm2*>("TForm2");
    QVERIFY(about);
    about->gwLabel1Click();
    QCOMPARE(opened_, QList<QUrl>({QUrl(TForm2::homePage())}));
    QCOMPARE(rec_->count(), 0);
  }

  // Closing the window while checkers still wait for a silent server: they
  // are aborted and nothing waits for them (the close turns no event loop:
  // a checker's end would come through it).
  void exitWithRequestsInFlight() {
    stub_->silent = true;
    run("jcgx");
    QCOMPARE(rec_->texts, QStringList({"不能连接服务器8"}));
    QCOMPARE(net_->CheckThreadFreed(), static_cast<unsigned char>(kCheckerRunning));
    QVERIFY(net_->pendingRequests() > 0);
    QVERIFY2(returnsWithoutATurn([&] { form().close(); }), "closing the window turned the event loop");
    QCOMPARE(net_->pendingRequests(), 0);
    QCOMPARE(net_->CheckThreadFreed(), static_cast<unsigned char>(kCheckerEnded));
  }

  // The window closed while the check still waits: the check ends at once
  // (on the close itself, which waits for nothing), says nothing, and the
  // exit keys are written.
  void closingDuringTheCheck() {
    stub_->silent = true;
    // 400 ms into the check: its second checker is due 700 ms in, after the
    // first wait of 200 ms and the next of 500
    CloseSeen seen;
    QTimer::singleShot(400, &form(), [&] { closeNow(seen); });
    trigger("jcgx");
    waitIdle();
    QVERIFY(seen.closed);
    QCOMPARE(seen.checkers, 1);
    QVERIFY2(!seen.turned, "closing the window turned the event loop");
    QVERIFY2(seen.endedOnClose, "the check went on after the close");
    QVERIFY(form().closing());
    QCOMPARE(net_->pendingRequests(), 0);
    // nothing comes later either: no message, no further checker
    QTest::qWait(1600);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(net_->checkersStarted(), 1);
    QVERIFY(stub_->requests.size() <= 1);
  }

  // Leaving with unsaved data while the check still waits: the check is
  // stopped before the question to save, and its failure never shows, over
  // the question or after it, whether the user leaves or stays.
  void noMessageOverTheQuestionToLeave() {
    const QString question = "表格中的数据已修改，是否保存？";
    form().setSheetCell(1, 2, "1");
    stub_->silent = true;
    for (auto answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
      QStringList texts;
      zmsg::setInterceptor([&texts, answer, question](const QString& text, zmsg::Kind, QMessageBox::StandardButtons) {
        texts << text;
        // the question stays up past the check's 1.7 s, the event loop turning
        if (text == question) QTest::qWait(2200);
        return text == question ? answer : QMessageBox::Ok;
      });
      trigger("jcgx");
      QVERIFY(form().onlineBusy());
      QTest::qWait(300);
      QCOMPARE(form().close(), answer == QMessageBox::Discard);
      QCOMPARE(texts, QStringList({question}));
      QVERIFY(!form().onlineBusy());
      QTest::qWait(500);
      QCOMPARE(texts, QStringList({question}));
    }
    // (the boxes recorded again, not shown)
    rec_.reset();
    rec_ = std::make_unique<zmsg::Recorder>();
  }

  // The same while the version query waits for a server that stopped
  // answering after the reachability check: closed on the turn after the
  // server got the query, the query ends on the close, long before its
  // 8 s without an answer.
  void closingDuringTheQuery() {
    serveVersion("[" + record() + "]");
    CloseSeen seen;
    stub_->ignore = [&](const QJsonObject& req) {
      if (req["sql"].toString().toStdString() != versionQuery()) return false;
      QTimer::singleShot(0, &form(), [&] { closeNow(seen); });
      return true;
    };
    trigger("jcgx");
    waitIdle();
    QVERIFY(seen.closed);
    QVERIFY2(!seen.turned, "closing the window turned the event loop");
    QVERIFY2(seen.endedOnClose, "the query went on after the close");
    QVERIFY(form().closing());
    QCOMPARE(stub_->requests.size(), 2);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(net_->pendingRequests(), 0);
  }
};

QTEST_MAIN(OnlineUiTest)
#include "online_ui_test.moc"
