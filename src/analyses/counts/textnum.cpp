/*
 * Turns typed text into whole or decimal numbers by trimming the ends, checking the characters and
 * only then calling the C library; a failure returns false and leaves the output argument
 * unchanged.
 */
#include "analyses/counts/textnum.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace counts {

namespace {

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

}  // namespace

bool parseInt64(const std::string& s, int64_t& out) {
  const std::string t = trimmed(s);
  if (t.empty()) return false;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i >= t.size()) return false;
  for (size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  // strtoll clamps a value beyond 64 bits and tells of it only through errno, so errno has to be
  // cleared right before the call.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0') return false;
  out = v;
  return true;
}

bool parseInt32(const std::string& s, int& out) {
  int64_t v = 0;
  if (!parseInt64(s, v) || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool parseNumber(const std::string& s, long double& out) {
  const std::string t = trimmed(s);
  if (t.empty()) return false;
  // digits, one point, an exponent: no hexadecimal, no "inf" or "nan"
  for (char ch : t) {
    const bool ok = (ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' ||
                    ch == 'e' || ch == 'E';
    if (!ok) return false;
  }
  errno = 0;
  char* end = nullptr;
  const long double v = std::strtold(t.c_str(), &end);
  // The character test lets shapes such as "1e" or "1-2" through; strtold stops early on them, and
  // the end check then rejects the text.
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e300L) return false;
  out = v;
  return true;
}

}  // namespace counts
