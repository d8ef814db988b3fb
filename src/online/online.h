#pragma once
// Services of the remote product-information server: the reachability check,
// remote queries and the state of the background checker.
//
// The program uses them through OnlineService.  The service in place answers
// that the server is not reachable; a real one (or a test double) is
// installed with setOnlineService().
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

class OnlineService {
 public:
  virtual ~OnlineService() = default;
  // Runs the reachability check; afterwards netflag() tells whether the
  // server answered.  May block the caller for a short while.
  virtual void getifnet() {}
  virtual bool netflag() const { return false; }
  // State of the last checker started (one of the kChecker... values).
  virtual unsigned char CheckThreadFreed() const { return kCheckerNone; }
  // Asks a running checker to stop; never waits for it.
  virtual void stopChecker() {}
  // Runs a query on the server.  False on any failure (rows untouched).
  virtual bool remotequery(const std::string& /*query*/, std::vector<OnlineRow>& /*rows*/) {
    return false;
  }
};

// The service in use (never null).
OnlineService& onlineService();
// Installs another service (null restores the built-in one).
void setOnlineService(std::unique_ptr<OnlineService> s);

// The query head of the online-help request, followed by the product number.
std::string helpQuery();
inline constexpr const char* kProductNumber = "20001";

// The hidden credits line the main window shows on request.  It is kept
// scrambled in the program and unscrambled when asked for.
std::string hiddenCredits();
