#include "online/netservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

bool permittedServiceUrl(const QUrl& u) {
  if (!u.isValid() || u.isRelative() || !u.userInfo().isEmpty()) return false;
  const QString host = u.host().toLower();
  if (host.isEmpty()) return false;
  if (u.scheme() == "https") return host != "invalid" && !host.endsWith(".invalid");
  if (u.scheme() == "http") return QHostAddress(host).isLoopback();
  return false;
}

bool parseServiceAnswer(const QByteArray& body, const NetLimits& limits,
                        std::vector<OnlineRow>& rows) {
  if (body.size() > limits.maxAnswerBytes) return false;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonValue list = doc.object().value("rows");
  if (!list.isArray()) return false;
  const QJsonArray arr = list.toArray();
  if (arr.size() > limits.maxRows) return false;
  std::vector<OnlineRow> out;
  out.reserve(static_cast<size_t>(arr.size()));
  for (const QJsonValue& v : arr) {
    if (!v.isObject()) return false;
    const QJsonObject o = v.toObject();
    OnlineRow row;
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (!it.value().isString()) return false;
      const QString text = it.value().toString();
      if (text.size() > limits.maxFieldChars || it.key().size() > 64) return false;
      row[it.key().toStdString()] = text.toStdString();
    }
    out.push_back(std::move(row));
  }
  rows = std::move(out);
  return true;
}

NetService::NetService(ParamSource params, NetLimits limits, ReachTiming timing)
    : params_(std::move(params)), limits_(limits), timing_(timing) {}

NetService::~NetService() {
  // No handler of ours may run any more; what is still on the way is aborted.
  ctx_.reset();
  for (const QPointer<QNetworkReply>& r : pending_)
    if (r) {
      r->abort();
      r->deleteLater();
    }
  if (nam_) nam_->deleteLater();
}

QObject* NetService::context() {
  if (!ctx_) ctx_ = std::make_unique<QObject>();
  return ctx_.get();
}

int NetService::pendingRequests() const {
  return static_cast<int>(std::count_if(pending_.begin(), pending_.end(),
                                        [](const QPointer<QNetworkReply>& r) { return !r.isNull(); }));
}

void NetService::forget(QNetworkReply* r) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [r](const QPointer<QNetworkReply>& p) { return p.isNull() || p == r; }),
                 pending_.end());
  r->deleteLater();
}

QNetworkReply* NetService::send(const std::string& statement) {
  if (!QCoreApplication::instance() || !isFixedStatement(statement)) return nullptr;
  ServiceParams p;
  try {
    p = params_();
  } catch (...) {
    return nullptr;
  }
  const QUrl url(QString::fromStdString(p.server), QUrl::StrictMode);
  if (!permittedServiceUrl(url)) return nullptr;
  if (!nam_) {
    // Owned by the application object, so that it goes before the
    // application does even when this client outlives it.
    nam_ = new QNetworkAccessManager(QCoreApplication::instance());
  }
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  req.setRawHeader("Accept", "application/json");
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  req.setTransferTimeout(limits_.transferTimeoutMs);
  QJsonObject body;
  body["database"] = QString::fromStdString(p.database);
  body["user"] = QString::fromStdString(p.user);
  body["sql"] = QString::fromStdString(statement);
  QNetworkReply* r = nam_->post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
  pending_.emplace_back(r);
  const qint64 cap = limits_.maxAnswerBytes;
  auto tooBig = [r, cap] {
    if (r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > cap || r->bytesAvailable() > cap)
      r->abort();
  };
  QObject::connect(r, &QNetworkReply::metaDataChanged, r, tooBig);
  QObject::connect(r, &QNetworkReply::readyRead, r, tooBig);
  // The overall deadline dies with the reply.
  QTimer::singleShot(limits_.deadlineMs, r, [r] { r->abort(); });
  return r;
}

bool NetService::readAnswer(QNetworkReply* r, std::vector<OnlineRow>& rows) const {
  if (r->error() != QNetworkReply::NoError) return false;
  if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return false;
  const QByteArray body = r->read(limits_.maxAnswerBytes + 1);
  return parseServiceAnswer(body, limits_, rows);
}

void NetService::startChecker() {
  ++checkers_;
  checker_started_ = true;
  QNetworkReply* r = send(reachQuery());
  if (!r) return;  // refused at once: this checker has ended without an answer
  QObject::connect(r, &QNetworkReply::finished, context(), [this, r] {
    std::vector<OnlineRow> rows;
    // Only a success sets the flag, so a later checker cannot hide an
    // earlier one's answer; getifnet clears it when a check begins.
    if (readAnswer(r, rows) && !rows.empty()) flag_ = true;
    forget(r);
  });
}

void NetService::getifnetAsync(ReachDone done) {
  // A check still under way gives way to the new one and ends unanswered.
  ++reachRun_;
  if (ReachDone earlier = std::exchange(reachDone_, nullptr)) earlier(false);
  flag_ = false;
  checkers_ = 0;
  if (!QCoreApplication::instance()) {
    done(false);
    return;
  }
  reachDone_ = std::move(done);
  // The first checker at once, the flag read after the first wait; then
  // after each further wait the flag is read and, twice, one more checker
  // started; the check ends after the third such wait (at most 1.7 s).
  startChecker();
  reachStep(0, timing_.first);
}

void NetService::reachStep(int k, int ms) {
  const int run = reachRun_;
  QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, context(), [this, run, k] {
    if (run != reachRun_) return;
    if (flag_ || k == 3) return finishReach();
    if (k >= 1) startChecker();
    reachStep(k + 1, timing_.between);
  });
}

void NetService::finishReach() {
  ++reachRun_;
  if (ReachDone done = std::exchange(reachDone_, nullptr)) done(flag_);
}

void NetService::getifnet() {
  bool answered = false;
  QEventLoop loop;
  getifnetAsync([&](bool) {
    answered = true;
    loop.quit();
  });
  if (!answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

unsigned char NetService::CheckThreadFreed() const {
  // Any request still on the way counts as running, so that the exit stops
  // a query as well as a checker.
  for (const QPointer<QNetworkReply>& r : pending_)
    if (r && r->isRunning()) return kCheckerRunning;
  return checker_started_ ? kCheckerEnded : kCheckerNone;
}

void NetService::stopChecker() {
  // A check under way ends at once, unanswered, and starts no further checker.
  ++reachRun_;
  flag_ = false;
  // Abort emits finished at once; the handlers then forget the replies (and
  // a query's caller hears that it failed).
  const std::vector<QPointer<QNetworkReply>> running = pending_;
  for (const QPointer<QNetworkReply>& r : running)
    if (r && r->isRunning()) r->abort();
  if (ReachDone done = std::exchange(reachDone_, nullptr)) done(false);
}

void NetService::remotequeryAsync(const std::string& query, QueryDone done) {
  QNetworkReply* r = send(query);
  if (!r) {
    done(false, {});
    return;
  }
  QObject::connect(r, &QNetworkReply::finished, context(), [this, r, done = std::move(done)]() mutable {
    std::vector<OnlineRow> rows;
    const bool ok = readAnswer(r, rows);
    // The caller may show a dialog: nothing of this handler is used after.
    QueryDone answer = std::move(done);
    forget(r);
    answer(ok, rows);
  });
}

bool NetService::remotequery(const std::string& query, std::vector<OnlineRow>& rows) {
  bool answered = false, ok = false;
  QEventLoop loop;
  remotequeryAsync(query, [&](bool good, const std::vector<OnlineRow>& got) {
    answered = true;
    ok = good;
    if (good) rows = got;
    loop.quit();
  });
  if (!answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return ok;
}
