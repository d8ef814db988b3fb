/*
 * Turns a text row from the service into a version offer, or into nothing when a check fails.
 * readVersionRecord first requires all six columns, then runs the number and link checks, and only
 * then fills the offer. Numbers are accepted in a narrow form after trimming, and long texts are
 * shortened for display. Versions are compared as decimal values, so 11.8 counts as newer than
 * 11.775.
 */
#include "online/version.h"

#include <QString>
#include <QUrl>

#include "numeric/decimal_text.h"

namespace {

const std::string* column(const OnlineRow& row, const char* name) {
  const auto it = row.find(name);
  return it == row.end() ? nullptr : &it->second;
}

std::string trimmed(const std::string& s) {
  return QString::fromStdString(s).trimmed().toStdString();
}

}  // namespace

bool parseDecimalText(const std::string& raw, long double& value) {
  const std::string s = trimmed(raw);
  if (s.empty() || s.size() > 15) return false;
  bool point = false;
  int digitsBefore = 0, digitsAfter = 0;
  for (char c : s) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++(point ? digitsAfter : digitsBefore);
    } else {
      return false;
    }
  }
  // "11.8" has two digits before the point and one after and passes; ".5" and "5." are refused
  // here.
  if (digitsBefore == 0 || (point && digitsAfter == 0)) return false;
  return dtext::toLongDouble(s, value);
}

bool parseIntegerText(const std::string& raw, long& value) {
  const std::string s = trimmed(raw);
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // Nine digits at most: 999999999 fits a long even where that type has 32 bits, so the cast below
  // loses nothing.
  if (s.size() == i || s.size() - i > 9) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  long long v = 0;
  if (!dtext::toInt(s, v)) return false;
  value = static_cast<long>(v);
  return true;
}

bool isWebLink(const std::string& url) {
  if (url.empty() || url.size() > 2000) return false;
  const QString text = QString::fromStdString(url);
  // No blanks or control characters anywhere, not even at the ends.
  for (QChar c : text)
    if (c.isSpace() || c.category() == QChar::Other_Control) return false;
  const QUrl u(text, QUrl::StrictMode);
  return u.isValid() && u.scheme() == "https" && !u.host().isEmpty() && u.userInfo().isEmpty();
}

std::string shortText(const std::string& utf8, int maxChars) {
  const QString s = QString::fromStdString(utf8);
  // Lengths count UTF-16 units. With 200 allowed, a text of 201 units keeps 199 and the ellipsis
  // becomes the 200th.
  if (s.size() <= maxChars) return utf8;
  // Cut before a surrogate pair, never inside it (an emoji would turn into "?").
  qsizetype keep = std::max(0, maxChars - 1);
  if (keep > 0 && s[keep - 1].isHighSurrogate()) --keep;
  return (s.left(keep) + QChar(0x2026)).toStdString();
}

std::optional<VersionOffer> readVersionRecord(const OnlineRow& row) {
  const std::string* version = column(row, "version");
  const std::string* link = column(row, "link");
  const std::string* message = column(row, "message");
  const std::string* tzbb = column(row, "tzbb");
  const std::string* tzbbh = column(row, "tzbbh");
  const std::string* tzts = column(row, "tzts");
  if (!version || !link || !message || !tzbb || !tzbbh || !tzts) return std::nullopt;
  long double newer = 0, running = 0, upTo = 0;
  long flag = 0;
  parseDecimalText(kRunningVersion, running);
  if (!parseDecimalText(*version, newer) || newer <= running) return std::nullopt;
  if (!parseIntegerText(*tzbb, flag) || !parseDecimalText(*tzbbh, upTo)) return std::nullopt;
  if (!isWebLink(*link)) return std::nullopt;
  VersionOffer o;
  // parseDecimalText accepts blanks around the number, so they are removed before it goes into the
  // question; the link is copied as it is because isWebLink refuses blanks.
  o.version = trimmed(*version);
  o.link = *link;
  o.message = shortText(*message, 200);
  o.notice = shortText(*tzts, 500);
  // With 11.775 running, tzbb 1 and tzbbh 11.775 force the update, while tzbbh 11.7 leaves it
  // optional.
  o.forced = flag == 1 && upTo >= running;
  return o;
}

std::string downloadQuestion(const VersionOffer& offer) {
  return "有最新版本" + offer.version + "，(" + offer.message + ")，是否下载？";
}
