/*
 * Counts the ones per column and per row in integers, forms Q from the two sets of sums and writes
 * the report table. P comes from the chi-square distribution with k - 1 degrees of freedom, using
 * Q as already rounded for display. Unusable data is refused before any html is built.
 */
#include "analyses/counts/cochran.h"

#include <cstdint>

AnalysisResult cochranQ(const Tcolarr& arr, const std::vector<std::string>& names,
                        ReportEnv& env) {
  const int k = static_cast<int>(arr.size());
  const int n = k > 0 ? arr[0].n : 0;
  if (k == 0 || n < 2) return refuse("");
  if (k < 2) return refuse("选择计算列过少");

  std::vector<int64_t> ones(k, 0);
  std::vector<int64_t> rowSum(n, 0);
  for (int g = 0; g < k; ++g) {
    const auto& v = arr[g].v;
    for (int i = 0; i < n; ++i) {
      const double x = v[i];
      if (x == 1) {
        ++ones[g];
        ++rowSum[i];
      } else if (x != 0) {
        return refuse("只能输入1和0，请检查数据");
      }
    }
  }
  // sums of squares held exactly as integers: k * sum C² - N² and
  // k * N - sum R² are differences of large whole numbers
  int64_t total = 0, sumC2 = 0, sumR2 = 0;
  for (int g = 0; g < k; ++g) {
    total += ones[g];
    sumC2 += ones[g] * ones[g];
  }
  for (int i = 0; i < n; ++i) sumR2 += rowSum[i] * rowSum[i];
  // Four rows with column counts 4, 2, 0 and row sums 2, 2, 1, 1 give num = 3*20 - 36 = 24 and den
  // = 3*6 - 10 = 8, so Q = 2*24/8 = 6.
  const long double num = static_cast<long double>(k) * sumC2 - static_cast<long double>(total) * total;
  const long double den = static_cast<long double>(k) * total - static_cast<long double>(sumR2);
  // A row with R ones adds R(k - R) to den, which is nothing when R is 0 or k, so den is 0 exactly
  // when no row is mixed.
  if (den == 0)
    return refuse("每一行的数据全为1或全为0，Cochran Q值无法计算");
  const long double q = RoundFloat(env.dec.test_dec, (k - 1) * num / den);
  const int df = k - 1;
  const long double p = kf2p(df, q, env.dec.p_dec);

  std::string s = env.html_head() + ReportEnv::table_open_99();
  s += rep::title("Cochran Q检验", k + 1);
  s += rep::title("H0:无显著性差异", k + 1);
  std::vector<std::string> titles, c1, c0, pct;
  for (int g = 0; g < k; ++g) {
    const std::string& name = g < static_cast<int>(names.size()) ? names[g] : std::string();
    titles.push_back(name.empty() ? "C" + std::to_string(arr[g].col) : htmlEscape(name));
    c1.push_back(std::to_string(ones[g]));
    c0.push_back(std::to_string(n - ones[g]));
    pct.push_back(numtext(RoundFloat(2, static_cast<long double>(ones[g] * 100) / n)));
  }
  s += rep::heading(titles);
  s += rep::row("1的个数", c1);
  s += rep::row("0的个数", c0);
  s += rep::row("比例(%)", pct);
  s += rep::spanrow("n", std::to_string(n), k);
  s += rep::spanrow("自由度", std::to_string(df), k);
  s += rep::spanrow("Cochran Q", numtext(q), k);
  s += rep::prow(p, true, k);
  s += rep::decisionRows(p, k);
  s += "</tr>" + rep::tail(env, true);
  return AnalysisResult{true, s, {}};
}
