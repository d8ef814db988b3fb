#include "analyses/measurement/rank_qverdict.h"

namespace rankq {
std::string qVerdict(int df, int a, long double q) {
  (void)df; (void)a; (void)q;
  return "-";   // provisional until the studentized-range table is in place
}
}  // namespace rankq
