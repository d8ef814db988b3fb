#pragma once
// The network client of the product-information service.
//
// Wire format (documented in the README): one HTTP POST per statement to the
// server address, body {"database": ..., "user": ..., "sql": ...} as JSON;
// the answer is status 200 with {"rows": [{"column": "text", ...}, ...]},
// every value a JSON string.  Anything else is a failed query.
//
// Everything runs on the thread that owns the client (the user-interface
// thread): requests are asynchronous, and the reachability check's waits are
// timers, so the program's event loop serves the user throughout and there
// are no threads to stop.  (getifnet and remotequery wait for the answer in a
// local event loop, for callers without one of their own.)  Requests are
// refused unless the address is https (or http to a loopback address, for
// tests) and the statement is one of the program's fixed statements; each has
// an inactivity timeout, an overall deadline and a cap on the answer's size.
#include <QByteArray>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "online/online.h"

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QUrl;

struct NetLimits {
  int transferTimeoutMs = 8000;    // no byte moved for this long: abort
  int deadlineMs = 15000;          // a request never runs longer
  qint64 maxAnswerBytes = 256 * 1024;
  int maxRows = 1000;
  int maxFieldChars = 4000;        // longer texts make the answer malformed
};

// The waits of the reachability check, in milliseconds: the first checker's
// grace time, then the pause before each further checker and after the last.
struct ReachTiming {
  int first = 200;
  int between = 500;
};

class NetService : public OnlineService {
 public:
  using ParamSource = std::function<ServiceParams()>;
  explicit NetService(ParamSource params = storedServiceParams, NetLimits limits = {},
                      ReachTiming timing = {});
  ~NetService() override;
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  void getifnet() override;
  void getifnetAsync(ReachDone done) override;
  bool netflag() const override { return flag_; }
  // Running while any request (checker or query) is on the way.
  unsigned char CheckThreadFreed() const override;
  void stopChecker() override;
  bool remotequery(const std::string& query, std::vector<OnlineRow>& rows) override;
  void remotequeryAsync(const std::string& query, QueryDone done) override;

  // Requests still running, and the checkers the last getifnet started.
  int pendingRequests() const;
  int checkersStarted() const { return checkers_; }

 private:
  QNetworkReply* send(const std::string& statement);
  bool readAnswer(QNetworkReply* r, std::vector<OnlineRow>& rows) const;
  void startChecker();
  void forget(QNetworkReply* r);
  QObject* context();
  // The check's timeline: step k runs `ms` milliseconds after the one before.
  void reachStep(int k, int ms);
  void finishReach();

  ParamSource params_;
  NetLimits limits_;
  ReachTiming timing_;
  QPointer<QNetworkAccessManager> nam_;
  std::unique_ptr<QObject> ctx_;
  std::vector<QPointer<QNetworkReply>> pending_;
  bool checker_started_ = false;
  bool flag_ = false;
  int checkers_ = 0;
  int reachRun_ = 0;      // a step of an earlier check (or a stopped one) is void
  ReachDone reachDone_;   // the check under way, if any
};

// Whether the client may send to this address: https to a real host, or
// plain http to a loopback address.  Names under the reserved domain
// ".invalid" never resolve and are refused without a lookup.
bool permittedServiceUrl(const QUrl& u);

// Reads a service answer: {"rows": [{"name": "text", ...}, ...]}.  False for
// anything else (not JSON, wrong shape, a value that is not a string, more
// rows or longer texts than the limits allow).
bool parseServiceAnswer(const QByteArray& body, const NetLimits& limits, std::vector<OnlineRow>& rows);
