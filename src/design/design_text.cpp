/*
 * Turns typed text into numbers, checking the whole trimmed text first and writing the output only
 * on success.
 */
#include "design/design_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/core/sheet_numtest.h"

namespace design {

bool parseReal(const std::string& text, long double& x) {
  const std::string t = trim32s(text);
  if (!isNumberText(t)) return false;
  x = std::strtold(t.c_str(), nullptr);
  return true;
}

bool parseInt(const std::string& text, int& n) {
  const std::string t = trim32s(text);
  if (t.empty()) return false;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  // strtoll reports overflow through errno but never clears it; 3000000000 raises no ERANGE and is
  // refused by the INT_MAX test.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  n = static_cast<int>(v);
  return true;
}

}  // namespace design
