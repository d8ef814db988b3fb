#pragma once
// Services of the remote product-information server: the reachability check,
// remote queries and the state of the background checker.
//
// The program uses them through OnlineService.  The service in use is the
// network client (NetService, netservice.h) on the address kept enciphered in
// the program; tests install another one with setOnlineService().
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Answers of CheckThreadFreed about the last checker started.
enum : unsigned char {
  kCheckerUnknown = 0,   // its state cannot be read
  kCheckerRunning = 1,
  kCheckerEnded = 2,
  kCheckerNone = 3,      // no checker was started
};

using OnlineRow = std::map<std::string, std::string>;

// The base answers that the server is not reachable.
class OnlineService {
 public:
  virtual ~OnlineService() = default;
  // Runs the reachability check; afterwards netflag() tells whether the
  // server answered.  May block the caller for a short while.
  virtual void getifnet() {}
  virtual bool netflag() const { return false; }
  // State of the last checker started (one of the kChecker... values).
  virtual unsigned char CheckThreadFreed() const { return kCheckerNone; }
  // Stops every request still running; never waits for them.
  virtual void stopChecker() {}
  // Runs a query on the server.  False on any failure (rows untouched).
  virtual bool remotequery(const std::string& /*query*/, std::vector<OnlineRow>& /*rows*/) {
    return false;
  }

  // The same two without making the caller wait: they return at once and
  // `done` runs later on this thread, while the caller's event loop goes on
  // serving the user.  The check answers after its waits (at once when it is
  // stopped) with netflag(); the query when its answer is in or has failed.
  // The base runs the waiting forms and answers before returning.
  using ReachDone = std::function<void(bool reachable)>;
  using QueryDone = std::function<void(bool ok, const std::vector<OnlineRow>& rows)>;
  virtual void getifnetAsync(ReachDone done) {
    getifnet();
    done(netflag());
  }
  virtual void remotequeryAsync(const std::string& query, QueryDone done) {
    std::vector<OnlineRow> rows;
    const bool ok = remotequery(query, rows);
    done(ok, rows);
  }
};

// The service in use (never null; the network client unless replaced).
OnlineService& onlineService();
// Installs another service (null restores the network client).
void setOnlineService(std::unique_ptr<OnlineService> s);

inline constexpr const char* kProductNumber = "20001";
// The running version as the service compares it.
inline constexpr const char* kRunningVersion = "11.775";

// Where the service is and under which names the client asks; the client
// holds no password (the service answers only its fixed read-only queries).
struct ServiceParams {
  std::string server;     // an https address (http only to a loopback address)
  std::string database;
  std::string user;
};
// The parameters kept enciphered in the program.
ServiceParams storedServiceParams();

// The program's fixed statements: the only ones the client ever sends.
std::string reachQuery();     // reachability: at least one row when reachable
std::string versionQuery();   // records of versions newer than the running one
std::string helpQuery();      // the help page's address in column "help"
bool isFixedStatement(const std::string& sql);

// The hidden credits line the main window shows on request, kept enciphered.
std::string hiddenCredits();
