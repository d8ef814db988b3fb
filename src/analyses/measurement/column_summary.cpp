// Column titles, the per-column summary record of the measurement
// procedures and the report pieces they share.
#include "analyses/measurement/column_summary.h"

#include "numeric/calcarr.h"

namespace meas {

std::string colTitle(const std::string& nameCell, int col) {
  if (!nameCell.empty()) return nameCell;
  return "C" + std::to_string(col);
}

std::vector<std::string> titlesFor(const Tcolarr& arr, const std::vector<std::string>& names) {
  std::vector<std::string> t;
  t.reserve(arr.size());
  // A names list shorter than arr is allowed: the missing entries fall back to the column number,
  // so arr[i].col = 3 gives "C3". Escaping happens here because colTitle returns the raw cell
  // text.
  for (size_t i = 0; i < arr.size(); ++i)
    t.push_back(htmlEscape(colTitle(i < names.size() ? names[i] : std::string(), arr[i].col)));
  return t;
}

ColStats summarize(const TColumn& c) {
  // Wrapping the column in a one-element array sends it through the array overload, so front()
  // always has an element.
  Tcolarr one{c};
  return summarize(one).front();
}

namespace {
std::vector<ColStats> statsOf(const Tcalcarr& stats, int k);
}  // namespace

std::vector<ColStats> summarize(const Tcolarr& arr) {
  Tcalcarr stats;
  Tcalctotal totals;
  summarizeColumns(arr, stats, totals);
  return statsOf(stats, static_cast<int>(arr.size()));
}

std::vector<ColStats> summarize(const Tcolarr& arr, const DecimalColumns& x) {
  Tcalcarr stats;
  Tcalctotal totals;
  summarizeColumns(arr, x, stats, totals);
  return statsOf(stats, static_cast<int>(arr.size()));
}

namespace {
std::vector<ColStats> statsOf(const Tcalcarr& stats, int k) {
  std::vector<ColStats> r(k);
  // The arrays in stats count columns from 1 and the result from 0: with k = 3, stats entry 3
  // lands in r[2]. k must not exceed the number of columns summarized; k = 0 returns an empty
  // vector.
  for (int g = 1; g <= k; ++g) {
    ColStats& s = r[g - 1];
    s.col = stats.colno[g];
    s.n = stats.valcount[g];
    s.sum = stats.sum[g];
    s.mean = stats.mean[g];
    s.ss = stats.ss[g];
    s.variance = stats.variance[g];
    s.sd = stats.sd[g];
    s.minval = stats.minval[g];
    s.maxval = stats.maxval[g];
  }
  return r;
}
}  // namespace

std::string tailNoNote() { return "</table><br><br></table></body></html>"; }

const char* typedSizeSdRefusal(long long n, long double sd) {
  // Zero is tested before the general minimum to get its own message; 1 and negative sizes fall to
  // the next test. Size problems are reported ahead of those of sd.
  if (n == 0) return "样本量不能为0";
  if (n < 2) return "样本量不能小于2";
  if (sd == 0) return "标准差不能为0";
  if (sd < 0) return "标准差不能为负数";
  return nullptr;
}

}  // namespace meas
