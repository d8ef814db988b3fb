/*
 * Takes the Friedman q verdict from the SNK table, passing a - 1.
 */
#include "analyses/measurement/rank_qverdict.h"

#include "analyses/measurement/critical_tables.h"

namespace rankq {
std::string qVerdict(int df, int a, long double q) {
  return CriticalTableLookup(crit::snkGrid1(), crit::kSnkLastRow, df, a - 1, q);
}
}  // namespace rankq
