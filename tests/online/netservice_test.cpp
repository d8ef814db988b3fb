// The network client against a real HTTP server on 127.0.0.1 that each test
// starts itself: the reachability check and its waits, queries and every
// way an answer can be wrong, and stopping requests still on the way.
#include "online/netservice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include "online/version.h"
#include "support/http_stub.h"
#include "support/event_turns.h"

namespace {

class QtApp : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "netservice_test";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QCoreApplication* app_ = nullptr;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtApp);

NetService::ParamSource at(const std::string& url) {
  return [url] { return ServiceParams{url, "productinfo", "zorbelta-client"}; };
}

NetLimits quick() {
  NetLimits l;
  l.transferTimeoutMs = 1000;
  l.deadlineMs = 1500;
  return l;
}

qint64 timedCheck(NetService& net) {
  QElapsedTimer t;
  t.start();
  net.getifnet();
  return t.elapsed();
}

// Generous upper bounds: the machine may be busy with other builds.
constexpr qint64 kSlack = 4000;

}  // namespace

TEST(Reachability, FastAnswerReturnsAfterTheFirstWait) {
  HttpStub stub;
  stub.rows(R"([{"soid":"20001"}])");
  NetService net(at(stub.url()));
  EXPECT_EQ(net.CheckThreadFreed(), kCheckerNone);
  const qint64 ms = timedCheck(net);
  EXPECT_TRUE(net.netflag());
  EXPECT_GE(ms, 195);
  EXPECT_LT(ms, 1200);
  EXPECT_EQ(net.checkersStarted(), 1);
  ASSERT_EQ(stub.requests.size(), 1);
  EXPECT_EQ(stub.requests[0]["sql"].toString().toStdString(), reachQuery());
  EXPECT_EQ(stub.requests[0]["database"].toString(), "productinfo");
  EXPECT_EQ(stub.requests[0]["user"].toString(), "zorbelta-client");
  EXPECT_FALSE(stub.requests[0].contains("password"));
  EXPECT_EQ(net.CheckThreadFreed(), kCheckerEnded);
}

// No row, no listener, a listener that never answers: three checkers and the
// whole 1.7 s, then "not reachable".
TEST(Reachability, UnreachableTakesTheFullWait) {
  struct Case {
    const char* name;
    std::function<void(HttpStub&)> set;
  };
  const Case cases[] = {
      {"zero rows", [](HttpStub& s) { s.rows("[]"); }},
      {"no listener", [](HttpStub& s) { s.close(); }},
      {"silent", [](HttpStub& s) { s.silent = true; }},
      {"server error", [](HttpStub& s) {
         s.answer = [](const QJsonObject&) { return HttpStub::Answer{500, R"({"rows":[{"a":"1"}]})"}; };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpStub stub;
    c.set(stub);
    NetService net(at(stub.url()));
    const qint64 ms = timedCheck(net);
    EXPECT_FALSE(net.netflag());
    EXPECT_GE(ms, 1690);
    EXPECT_LT(ms, 1700 + kSlack);
    EXPECT_EQ(net.checkersStarted(), 3);
    net.stopChecker();
  }
}

// The silent listener leaves the checkers running: the exit stops them at
// once and nothing waits for them.
TEST(Reachability, StopAbortsRunningRequestsWithoutWaiting) {
  HttpStub stub;
  stub.silent = true;
  auto net = std::make_unique<NetService>(at(stub.url()));
  net->getifnet();
  EXPECT_EQ(net->CheckThreadFreed(), kCheckerRunning);
  EXPECT_EQ(net->pendingRequests(), 3);
  QElapsedTimer t;
  t.start();
  net->stopChecker();
  EXPECT_EQ(net->pendingRequests(), 0);
  EXPECT_EQ(net->CheckThreadFreed(), kCheckerEnded);
  // A second check after the stop starts afresh; the client then goes with
  // requests on the way.
  net->getifnet();
  EXPECT_EQ(net->pendingRequests(), 3);
  net.reset();
  EXPECT_LT(t.elapsed(), 1700 + kSlack);
}

// A stop while the check waits (the program closing) ends the check at once
// and starts no further checker.
TEST(Reachability, StopDuringTheWaitsEndsTheCheck) {
  HttpStub stub;
  stub.silent = true;
  NetService net(at(stub.url()));
  QTimer::singleShot(300, [&net] { net.stopChecker(); });
  const qint64 ms = timedCheck(net);
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 1200);
  EXPECT_FALSE(net.netflag());
  EXPECT_EQ(net.checkersStarted(), 1);
  EXPECT_EQ(net.pendingRequests(), 0);
}

// The forms that do not wait return at once; the answers come in the event
// loop: the check after its waits, the query when the server answered.  A new
// check ends one still under way, unanswered.
TEST(Reachability, AnswersComeLaterWithoutWaiting) {
  HttpStub stub;
  stub.rows(R"([{"soid":"20001","help":"https://zorbelta.example.org/"}])");
  NetService net(at(stub.url()));
  QElapsedTimer t;
  t.start();
  std::vector<std::pair<bool, qint64>> answers;
  EXPECT_TRUE(returnsWithoutATurn(
      [&] { net.getifnetAsync([&](bool reachable) { answers.emplace_back(reachable, t.elapsed()); }); }));
  EXPECT_TRUE(answers.empty());
  QElapsedTimer w;
  w.start();
  while (answers.empty() && w.elapsed() < 1700 + kSlack) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].first);
  EXPECT_GE(answers[0].second, 195);

  int queries = 0;
  EXPECT_TRUE(returnsWithoutATurn([&] {
    net.remotequeryAsync(helpQuery(), [&](bool ok, const std::vector<OnlineRow>& rows) {
      ++queries;
      EXPECT_TRUE(ok);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].at("help"), "https://zorbelta.example.org/");
    });
  }));
  EXPECT_EQ(queries, 0);
  w.restart();
  while (queries == 0 && w.elapsed() < kSlack) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(queries, 1);

  stub.silent = true;
  std::vector<bool> first, second;
  net.getifnetAsync([&](bool r) { first.push_back(r); });
  net.getifnetAsync([&](bool r) { second.push_back(r); });
  EXPECT_EQ(first, std::vector<bool>({false}));
  EXPECT_TRUE(second.empty());
  net.stopChecker();
  EXPECT_EQ(second, std::vector<bool>({false}));
  EXPECT_EQ(net.pendingRequests(), 0);
}

TEST(Query, RowsByColumnName) {
  HttpStub stub;
  stub.rows(R"([{"help":"https://zorbelta.example.org/帮助/","extra":""},{"help":"https://b.example/"}])");
  NetService net(at(stub.url()));
  std::vector<OnlineRow> rows;
  ASSERT_TRUE(net.remotequery(helpQuery(), rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["help"], "https://zorbelta.example.org/帮助/");
  EXPECT_EQ(rows[0]["extra"], "");
  EXPECT_EQ(rows[1]["help"], "https://b.example/");
  EXPECT_EQ(stub.requests.at(0)["sql"].toString().toStdString(), helpQuery());

  stub.rows("[]");
  ASSERT_TRUE(net.remotequery(versionQuery(), rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(net.pendingRequests(), 0);
}

// Every malformed answer is a failed query and leaves the rows alone.
TEST(Query, MalformedAnswersFail) {
  const QByteArray huge(5000, 'x');
  struct Case {
    const char* name;
    int status;
    QByteArray body;
  };
  const Case cases[] = {
      {"not JSON", 200, "rows: help"},
      {"cut short", 200, R"({"rows":[{"help":"https://a.example/"})"},
      {"array at the top", 200, R"([{"help":"x"}])"},
      {"no rows", 200, R"({"data":[]})"},
      {"rows not a list", 200, R"({"rows":{"help":"x"}})"},
      {"row not an object", 200, R"({"rows":["x"]})"},
      {"number value", 200, R"({"rows":[{"help":12}]})"},
      {"null value", 200, R"({"rows":[{"help":null}]})"},
      {"nested value", 200, R"({"rows":[{"help":{"a":"b"}}]})"},
      {"huge text", 200, "{\"rows\":[{\"help\":\"" + huge + "\"}]}"},
      {"status 500", 500, R"({"rows":[{"help":"x"}]})"},
      {"redirect", 302, R"({"rows":[{"help":"x"}]})"},
      {"empty body", 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpStub stub;
    stub.answer = [&c](const QJsonObject&) { return HttpStub::Answer{c.status, c.body}; };
    NetService net(at(stub.url()));
    std::vector<OnlineRow> rows{{{"kept", "yes"}}};
    EXPECT_FALSE(net.remotequery(helpQuery(), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["kept"], "yes");
  }
}

TEST(Query, AnswerSizeAndRowCaps) {
  HttpStub stub;
  NetLimits small;
  small.maxAnswerBytes = 2000;
  small.maxRows = 3;
  NetService net(at(stub.url()), small);
  std::vector<OnlineRow> rows;
  stub.rows("[{\"a\":\"" + QByteArray(2100, 'y') + "\"}]");
  EXPECT_FALSE(net.remotequery(helpQuery(), rows));
  stub.rows(R"([{"a":"1"},{"a":"2"},{"a":"3"},{"a":"4"}])");
  EXPECT_FALSE(net.remotequery(helpQuery(), rows));
  stub.rows(R"([{"a":"1"},{"a":"2"},{"a":"3"}])");
  EXPECT_TRUE(net.remotequery(helpQuery(), rows));
  EXPECT_EQ(rows.size(), 3u);

  // The default cap holds against an answer of a few megabytes.
  NetService plain(at(stub.url()));
  stub.rows("[{\"a\":\"" + QByteArray(3 << 20, 'z') + "\"}]");
  EXPECT_FALSE(plain.remotequery(helpQuery(), rows));
  EXPECT_EQ(rows.size(), 3u);
}

TEST(Query, SilentServerEndsAtTheDeadline) {
  HttpStub stub;
  stub.silent = true;
  NetService net(at(stub.url()), quick());
  std::vector<OnlineRow> rows;
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(net.remotequery(helpQuery(), rows));
  EXPECT_GE(t.elapsed(), 900);
  EXPECT_LT(t.elapsed(), 1500 + kSlack);
  EXPECT_EQ(net.pendingRequests(), 0);
}

// Only the program's own statements leave, and only for allowed addresses.
TEST(Query, RefusedBeforeAnyConnection) {
  HttpStub stub;
  stub.rows(R"([{"a":"1"}])");
  NetService net(at(stub.url()));
  std::vector<OnlineRow> rows;
  for (const std::string& sql :
       {std::string("select * from users"), helpQuery() + " or 1=1", std::string(), reachQuery() + ";"})
    EXPECT_FALSE(net.remotequery(sql, rows)) << sql;
  EXPECT_EQ(stub.connections, 0);

  // Addresses are checked before anything is sent.
  const std::string port = std::to_string(stub.port());
  const std::vector<std::string> urls = {"ftp://127.0.0.1:" + port + "/", "file:///etc/passwd",
                                         "https://zorbelta.example.invalid/query", "https://invalid/q",
                                         "http://user:pw@127.0.0.1:" + port + "/", "127.0.0.1:" + port,
                                         ""};
  for (const std::string& url : urls) {
    NetService other(at(url));
    EXPECT_FALSE(other.remotequery(helpQuery(), rows)) << url;
  }
  EXPECT_EQ(stub.connections, 0);
}

TEST(Query, PermittedAddresses) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://service.example.org/q", true}, {"http://127.0.0.1:8092/q", true},
      {"http://[::1]:8092/q", true},           {"http://127.0.0.9/q", true},
      {"http://service.example.org/q", false}, {"http://192.0.2.1/q", false},
      {"http://localhost/q", false},           {"https://x.example.INVALID/q", false},
      {"ftp://service.example.org/", false},   {"javascript:alert(1)", false},
      {"file:///tmp/a", false},                {"https:///nohost", false},
  };
  for (const Case& c : cases) EXPECT_EQ(permittedServiceUrl(QUrl(c.url)), c.ok) << c.url;
}

// What the program ships: https under the reserved ".invalid" domain, so
// the check reports "not reachable" without a lookup; fixed statements.
// A long text of the service is cut with "…", never inside a surrogate pair
// (150 emoji shortened to 200 UTF-16 units showed "?…").
TEST(StoredTexts, ShortTextKeepsCharactersWhole) {
  std::string emoji;
  for (int k = 0; k < 150; ++k) emoji += "\xF0\x9F\x98\x80";   // U+1F600
  const std::string cut = shortText(emoji, 200);
  std::string want;
  for (int k = 0; k < 99; ++k) want += "\xF0\x9F\x98\x80";
  EXPECT_EQ(cut, want + "\xE2\x80\xA6");
  EXPECT_EQ(shortText("a" + emoji, 200), "a" + want + "\xE2\x80\xA6");   // the cut falls after a pair
  EXPECT_EQ(shortText("身高", 200), "身高");
  EXPECT_EQ(shortText(std::string(300, 'm'), 200), std::string(199, 'm') + "\xE2\x80\xA6");
}

TEST(StoredTexts, ShippedParametersAndStatements) {
  const ServiceParams p = storedServiceParams();
  const QUrl u(QString::fromStdString(p.server));
  EXPECT_EQ(u.scheme(), "https");
  EXPECT_TRUE(u.host().endsWith(".invalid"));
  EXPECT_FALSE(p.database.empty());
  EXPECT_EQ(reachQuery().rfind("select ", 0), 0u);
  EXPECT_TRUE(reachQuery().ends_with(" soid='20001'"));
  EXPECT_TRUE(versionQuery().ends_with(" (soid=20001) and (verid>11.775)"));
  EXPECT_TRUE(helpQuery().ends_with(" soid=20001"));
  for (const char* col : {"version", "link", "message", "tzbb", "tzbbh", "tzts"})
    EXPECT_NE(versionQuery().find(col), std::string::npos) << col;
  EXPECT_TRUE(isFixedStatement(helpQuery()));
  EXPECT_FALSE(isFixedStatement(helpQuery() + " "));
  EXPECT_TRUE(hiddenCredits().starts_with("Zorbelta"));

  NetService shipped;
  std::vector<OnlineRow> rows;
  EXPECT_FALSE(shipped.remotequery(helpQuery(), rows));
  const qint64 ms = timedCheck(shipped);
  EXPECT_FALSE(shipped.netflag());
  EXPECT_GE(ms, 1690);
  EXPECT_EQ(shipped.pendingRequests(), 0);
}
