#include "numeric/radix_sort.h"

#include <cstring>

namespace {

// A key with the order of the value: the sign bit flipped for positive
// values, all bits for negative ones.
inline uint64_t orderedKey(double x) {
  if (x == 0) x = 0;   // -0 as 0
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return (u & 0x8000000000000000ULL) ? ~u : (u | 0x8000000000000000ULL);
}

inline double valueOfKey(uint64_t k) {
  const uint64_t u = (k & 0x8000000000000000ULL) ? (k & ~0x8000000000000000ULL) : ~k;
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// Stable LSD radix sort of (key, payload) pairs by the key.  A pass whose
// digit is the same for every key is skipped.
template <class Payload>
void radixPass(std::vector<uint64_t>& keys, std::vector<Payload>& load) {
  const size_t n = keys.size();
  std::vector<uint64_t> k2(n);
  std::vector<Payload> l2(n);
  std::vector<size_t> count(65536);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0);
    for (uint64_t k : keys) ++count[(k >> shift) & 0xFFFF];
    if (count[(keys[0] >> shift) & 0xFFFF] == n) continue;
    size_t sum = 0;
    for (auto& c : count) {
      const size_t t = c;
      c = sum;
      sum += t;
    }
    for (size_t i = 0; i < n; ++i) {
      const size_t at = count[(keys[i] >> shift) & 0xFFFF]++;
      k2[at] = keys[i];
      l2[at] = load[i];
    }
    keys.swap(k2);
    load.swap(l2);
  }
}

}  // namespace

std::vector<double> radixSorted(const std::vector<double>& v) {
  const size_t n = v.size();
  std::vector<uint64_t> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = orderedKey(v[i]);
  if (n > 1) {
    std::vector<char> none(n);
    radixPass(keys, none);
  }
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = valueOfKey(keys[i]);
  return s;
}

void radixOrderBy(const std::vector<double>& key, std::vector<uint32_t>& order) {
  const size_t n = order.size();
  if (n < 2) return;
  std::vector<uint64_t> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = orderedKey(key[order[i]]);
  radixPass(keys, order);
}
