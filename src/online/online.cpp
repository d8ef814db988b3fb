/*
 * Holds the program's one service object and builds the texts it needs: connection parameters, the
 * three statements and the credits line. Stored texts are deciphered again at each call, all with
 * the same key, and the statement builders append the product number or version in plain text.
 * isFixedStatement goes through the same builders, so a change to one of them also changes what is
 * accepted.
 */
#include "online/online.h"

#include "online/blowfish.h"
#include "online/netservice.h"

namespace {

// The key of every stored text and the texts themselves (see blowfish.h).
constexpr const char* kStoredKey = "Qm7vTz2Lk9RwX4";
constexpr const char* kServer = "j+mPqVJcqTbJ9/IoQjMwJaS2UHnS+nu8U7Lded4TpEoFz7/eEv22n0";
constexpr const char* kDatabase = "yTH1uqfEFO8NGV8hVkXpIW";
constexpr const char* kUser = "KoVqichLkau7dxrQccqCrm";
constexpr const char* kReachHead = "yiFZNGMxyJ8kSs/WcL/Fylih+hj1+Xd6DM6DdO83igDvE9sLjmmlKW";
constexpr const char* kVersionHead =
    "DEgP8NKJidwwQXv2tYjKhdRyU7mtViEDDYH7wqFDG8VC9HJbRilUyNd+8SzhaPEc1wdOOuHSi7OdIQXEkKddSPEZbWn"
    "d5GHwUJYTbRSCBr8";
constexpr const char* kHelpHead = "V+Ve3r4shrfzVwQ/Z4+SPFih+hj1+Xd6DM6DdO83igDvE9sLjmmlKW";
constexpr const char* kCredits =
    "1dHDzpmsXmjcPGJtv+tlMe7tEIP/er+YRlwc+vvs3uRpcWEkE0h8C+QNqSuYvNf1wxyntXsGV+DIUk3AiI2RIoDmeDom"
    "htsBxWOY3P4me0EnLnK1MU12PIV7VYVbu7yOU+/1SortvmMakMsrQiBj6tTuewb+yoXl";

std::string open(const char* stored) { return b002(stored, kStoredKey); }

std::unique_ptr<OnlineService>& current() {
  static std::unique_ptr<OnlineService> s = std::make_unique<NetService>();
  return s;
}

}  // namespace

OnlineService& onlineService() { return *current(); }

// The old service is destroyed here, so a reference from onlineService() must not be kept across
// this call.
void setOnlineService(std::unique_ptr<OnlineService> s) {
  current() = s ? std::move(s) : std::make_unique<NetService>();
}

ServiceParams storedServiceParams() { return {open(kServer), open(kDatabase), open(kUser)}; }

std::string reachQuery() {
  // Quotes the number, ending in soid='20001'; the other two statements append it bare.
  return open(kReachHead) + " soid=" + "'" + kProductNumber + "'";
}

std::string versionQuery() {
  return open(kVersionHead) + " (soid=" + kProductNumber + ") and (verid>" + kRunningVersion + ")";
}

std::string helpQuery() { return open(kHelpHead) + " soid=" + kProductNumber; }

bool isFixedStatement(const std::string& sql) {
  return sql == reachQuery() || sql == versionQuery() || sql == helpQuery();
}

std::string hiddenCredits() { return open(kCredits); }
