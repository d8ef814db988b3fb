#include "analyses/measurement/ranksum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "analyses/measurement/decimal_arith.h"
#include "analyses/measurement/rank_common.h"
#include "analyses/measurement/rank_qverdict.h"
#include "app/core/parallel.h"
#include "app/core/sheet_numtest.h"
#include "numeric/calcarr.h"
#include "numeric/decimal_text.h"
#include "numeric/distrib.h"

namespace {

using rankc::PooledRanking;

// A tie factor or mean square this close to zero is taken as zero: the
// statistic that divides by it cannot be formed.
constexpr long double kTiny = 1e-12L;

std::string itext(long long n) { return std::to_string(n); }

// A whole count held as a floating value (the frequency totals), written as
// integer text.
std::string countText(long double n) {
  if (n >= 0 && n < 9e18L) return std::to_string(static_cast<long long>(n));
  return numtext(n);
}

std::string groupTitle(const Tcolarr& arr, const std::vector<std::string>& names, size_t g) {
  if (g < names.size() && !names[g].empty()) return htmlEscape(names[g]);
  return "C" + std::to_string(arr[g].col);
}

// The decision rows, or "-" in every verdict cell when there is no P value.
std::string decisions(bool valid, long double p, int span) {
  if (valid) return rep::decisionRows(p, span);
  return rep::spanrow("α=0.05", "-", span) + rep::spanrow("α=0.01", "-", span);
}

struct Ctx {
  const Tcolarr& arr;
  std::vector<std::string> titles;
  std::unique_ptr<rankc::SortedGroups> sorted;   // each group sorted ascending
  ReportEnv& env;
  int k() const { return static_cast<int>(arr.size()); }
  int tdec() const { return env.dec.test_dec; }
  int pdec() const { return env.dec.p_dec; }
};

void sortGroups(Ctx& c) {
  std::vector<rankc::Span> in;
  for (const auto& col : c.arr) in.push_back({col.v.data(), col.v.size()});
  c.sorted = std::make_unique<rankc::SortedGroups>(in);
}

// The descriptive block: title, headings and six rows of k + 1 columns.
std::string descriptiveBlock(Ctx& c) {
  const int k = c.k();
  Tcalcarr st;
  Tcalctotal tot;
  st.resize(k);
  calcarr1(c.arr, k, st, tot);
  std::vector<std::string> cnt, mn, mx, med, mean, sd;
  const int pd = c.env.dec.proc_dec;
  for (int g = 0; g < k; ++g) {
    const rankc::Span& sp = (*c.sorted)[g];
    const double* s = sp.p;
    const size_t n = sp.n;
    long double median = 0;
    if (n > 0)
      median = n % 2 ? static_cast<long double>(s[n / 2])
                     : (static_cast<long double>(s[n / 2]) + s[n / 2 - 1]) * 0.5L;
    cnt.push_back(itext(st.valcount[g + 1]));
    mn.push_back(numtext(st.minval[g + 1]));
    mx.push_back(numtext(st.maxval[g + 1]));
    med.push_back(fmtr(pd, median));
    mean.push_back(fmtr(pd, st.mean[g + 1]));
    sd.push_back(fmtr(pd, st.sd[g + 1]));
  }
  return rep::title("描述性统计量", k + 1) + rep::heading(c.titles) + rep::row("样本量", cnt) +
         rep::row("最小值", mn) + rep::row("最大值", mx) + rep::row("中位数", med) +
         rep::row("平均数", mean) + rep::row("标准差", sd);
}

// z and P of a signed-rank statistic; valid == false when no difference is
// left (sigma 0).
struct ZP {
  bool valid = false;
  long double z = 0;   // rounded to test_dec
  long double p = 0;   // rounded to p_dec
};

ZP zFromSigned(const rankc::SignedRanking& sr, long double T, const Ctx& c) {
  ZP r;
  const long double n = static_cast<long double>(sr.nprime);
  const long double var = n * (n + 1) * (2 * n + 1) / 24 - sr.tieSum / 48;
  if (sr.nprime == 0 || !(var > 0)) return r;
  const long double z = std::fabs(T - n * (n + 1) / 4) / std::sqrt(var);
  r.valid = true;
  r.z = RoundFloat(c.tdec(), z);
  r.p = RoundFloat(c.pdec(), NormalTwoTailP(static_cast<double>(r.z)));
  return r;
}

// Normal approximation of a rank sum T of a sample of size ns out of N, with
// the tie factor C: z = (T - ns(N + 1)/2) / sqrt(C ns nl (N + 1)/12).
ZP zFromRankSum(long double T, long double ns, long double nl, long double tieSum,
                const Ctx& c) {
  ZP r;
  const long double N = ns + nl;
  const long double n3 = N * N * N - N;
  if (!(n3 > 0)) return r;
  const long double C = 1 - tieSum / n3;
  const long double var = C * ns * nl * (N + 1) / 12;
  if (!(C > kTiny) || !(var > 0)) return r;
  const long double z = (T - ns * (N + 1) / 2) / std::sqrt(var);
  r.valid = true;
  r.z = RoundFloat(c.tdec(), z);
  r.p = RoundFloat(c.pdec(), NormalTwoTailP(static_cast<double>(r.z)));
  return r;
}

// H = 12/(N(N + 1)) * sum R_j^2/n_j - 3(N + 1), before the tie correction.
// Since the rank sums add up to N(N + 1)/2, sum R_j^2/n_j - N(N + 1)^2/4 is
// the sum of (R_j - n_j(N + 1)/2)^2/n_j: the same value summed from
// non-negative terms, so that groups of equal mean rank give exactly 0
// instead of the rounding error left by the difference of two large terms.
long double kruskalH(const std::vector<long double>& R, const std::vector<long double>& n,
                     long double N) {
  long double dev = 0;
  for (size_t j = 0; j < R.size(); ++j) {
    const long double e = R[j] - n[j] * (N + 1) / 2;
    dev += e * e / n[j];
  }
  return 12 * dev / (N * (N + 1));
}

std::string zRows(const ZP& zp, int span) {
  return rep::spanrow("z", zp.valid ? numtext(zp.z) : "-", span) +
         rep::spanrow("P(双侧)", zp.valid ? numtext(zp.p) : "-", span) +
         decisions(zp.valid, zp.p, span);
}

std::string closing(ReportEnv& env, const std::string& before, bool brAfter) {
  std::string s = before + env.example_note;
  env.example_note.clear();
  if (brAfter) s += "<br>";
  return s + "</table></body></html>";
}

AnalysisResult fail(const std::string& msg) {
  AnalysisResult r;
  r.message = msg;
  return r;
}

AnalysisResult done(std::string html) {
  AnalysisResult r;
  r.ok = true;
  r.html = std::move(html);
  return r;
}

// ---- code 1 and 2: signed-rank tests ---------------------------------------

// A number as its 15 significant digits show it (in the sheet and in the
// report), in extended precision.
long double asShown(long double v) {
  long double s = v;
  dtext::toLongDouble(dtext::general(v, 15), s);
  return s;
}
// The same for a sheet value, printed only where the digits cannot be told
// otherwise.
long double asShown(double v) {
  long double s;
  return meas::shownDecimal(v, s) ? s : asShown(static_cast<long double>(v));
}

// A number as decimal digits and decimals (value = digits / 10^decimals).
struct Digits {
  long long n = 0;
  int k = 0;
};

// The digits of the text "%.15Lg" prints, when it is a plain decimal number
// that fits.
bool digitsOfText(const char* s, Digits& d) {
  const bool neg = *s == '-';
  if (neg) ++s;
  long long n = 0;
  int k = 0, count = 0;
  bool point = false;
  for (; *s && *s != 'e'; ++s) {
    if (*s == '.') {
      point = true;
      continue;
    }
    if (*s < '0' || *s > '9' || ++count > 15) return false;
    n = n * 10 + (*s - '0');
    if (point) ++k;
  }
  if (*s == 'e') {
    long long e = 0;
    dtext::toInt(s + 1, e);
    k -= static_cast<int>(e);
    for (; k < 0; ++k) {
      if (n > 100000000000000LL) return false;
      n *= 10;
    }
  }
  while (k > 0 && n % 10 == 0) {
    n /= 10;
    --k;
  }
  d.n = neg ? -n : n;
  d.k = k;
  return true;
}

// RoundFloat(10, a - b) for the numbers a and b that the digits stand for,
// each held as its nearest extended value, without printing: the decimal
// difference, when it has at most 15 digits and 10 decimals and the two
// roundings of the operands and the one of their difference cannot move it
// by half a unit of its 15th digit (operands below 9,000 times the
// difference), is what the printed text gives.  False otherwise.
bool roundedDifference(const Digits& a, const Digits& b, long double& d) {
  if (a.k > 10 || b.k > 10) return false;
  static const long long p10[] = {1,       10,       100,       1000,       10000,      100000,
                                  1000000, 10000000, 100000000, 1000000000, 10000000000};
  const int K = std::max(a.k, b.k);
  const __int128 A = static_cast<__int128>(a.n) * p10[K - a.k];
  const __int128 B = static_cast<__int128>(b.n) * p10[K - b.k];
  const __int128 N = A - B;
  if (N == 0) {
    d = 0;
    return true;
  }
  auto abs128 = [](__int128 v) { return v < 0 ? -v : v; };
  const __int128 aN = abs128(N);
  if (aN >= static_cast<__int128>(1000000000000000LL)) return false;
  if (abs128(A) + abs128(B) + aN >= 9000 * aN) return false;
  d = static_cast<long double>(static_cast<long long>(N)) / static_cast<long double>(p10[K]);
  return true;
}

AnalysisResult signedRankTest(Ctx& c, const RankSumOptions& opt) {
  const bool paired = opt.code == kRankPaired;
  long double mu0 = 0;
  if (paired) {
    if (c.k() != 2) return fail("请选择两个计算列");
  } else {
    if (c.k() != 1) return fail("请选择一个计算列");
    if (!readNumber(opt.testValue, mu0)) return fail("请输入有效检验值");
    mu0 = asShown(mu0);
  }
  sortGroups(c);
  std::string html = c.env.html_head() + ReportEnv::table_open_99() + descriptiveBlock(c);

  // Each difference is taken between the numbers as the sheet shows them and
  // kept to 10 decimals, so equal differences tie and a value equal to the
  // test value drops out also where a double cannot hold the value to 10
  // decimals (3000000.3 - 3000000.1 is 0.2, not 0.2000000005).
  // The decimal digits of the values give most differences without printing.
  std::vector<long double> d;
  auto digitsOf = [](double x, Digits& g) { return meas::shownDigits(x, g.n, g.k); };
  if (paired) {
    const auto& a = c.arr[0].v;
    const auto& b = c.arr[1].v;
    const size_t n = std::min(a.size(), b.size());
    d.resize(n);
    Digits da, db;
    for (size_t i = 0; i < n; ++i)
      if (!digitsOf(a[i], da) || !digitsOf(b[i], db) || !roundedDifference(da, db, d[i]))
        d[i] = RoundFloat(10, asShown(a[i]) - asShown(b[i]));
  } else {
    const auto& a = c.arr[0].v;
    d.resize(a.size());
    const std::string mu0Text = dtext::general(mu0, 15);   // "%.15Lg"
    Digits dmu, da;
    const bool muDigits = digitsOfText(mu0Text.c_str(), dmu);
    for (size_t i = 0; i < a.size(); ++i)
      if (!muDigits || !digitsOf(a[i], da) || !roundedDifference(da, dmu, d[i]))
        d[i] = RoundFloat(10, asShown(a[i]) - mu0);
  }
  const rankc::SignedRanking sr = rankc::signedRank(d);
  const long double T = std::min(sr.tplus, sr.tminus);
  const ZP zp = zFromSigned(sr, T, c);

  if (paired) {
    html += rep::title("配对样本秩和检验", 3) + rep::spanrow("T(+)", numtext(sr.tplus), 2) +
            rep::spanrow("T(-)", numtext(sr.tminus), 2) + rep::spanrow("T", numtext(T), 2) +
            rep::title("近似Z检验", 3) + zRows(zp, 2);
    return done(html + closing(c.env, "</table><br><br><br>", true));
  }
  html += rep::title("单样本秩和检验", 2) + rep::row("检验值", numtext(mu0)) +
          rep::row("T", numtext(T)) + rep::title("近似Z检验", 2) + zRows(zp, 1);
  return done(html + closing(c.env, "</table><br><br>", true));
}

// ---- code 3: two independent samples ---------------------------------------

AnalysisResult twoSampleTest(Ctx& c) {
  if (c.k() != 2) return fail("请选择两个计算列");
  sortGroups(c);
  std::string html = c.env.html_head() + ReportEnv::table_open_99() + descriptiveBlock(c);
  const PooledRanking pr = rankc::poolRankSorted(c.sorted->spans());
  const long double n1 = static_cast<long double>((*c.sorted)[0].n);
  const long double n2 = static_cast<long double>((*c.sorted)[1].n);
  const long double R1 = pr.rankSum[0], R2 = pr.rankSum[1];
  long double T, ns;
  if (n1 == n2) {
    T = std::min(R1, R2);
    ns = n1;
  } else if (n1 < n2) {
    T = R1;
    ns = n1;
  } else {
    T = R2;
    ns = n2;
  }
  const long double Tr = RoundFloat(c.tdec(), T);
  const long double U1 = n1 * n2 + n1 * (n1 + 1) / 2 - R1;
  const long double U2 = n1 * n2 - U1;
  const long double U = RoundFloat(c.tdec(), std::min(U1, U2));
  const ZP zp = zFromRankSum(Tr, ns, n1 + n2 - ns, pr.tieSum, c);

  html += rep::title("独立样本秩和检验", 3) + rep::heading(c.titles) +
          rep::row("秩和", {numtext(R1), numtext(R2)}) +
          rep::spanrow("Wilcoxon T", numtext(Tr), 2) +
          rep::spanrow("Mann-whitney U", numtext(U), 2) + rep::title("近似Z检验", 3) +
          zRows(zp, 2);
  return done(html + closing(c.env, "</table><br><br>", true));
}

// ---- code 4: graded data ----------------------------------------------------

struct GradeRanks {
  std::vector<long double> size;     // n_j, the frequency totals
  std::vector<long double> rankSum;  // R_j
  long double tieSum = 0;
};

GradeRanks rankGrades(const Tcolarr& arr) {
  const size_t k = arr.size();
  size_t grades = 0;
  for (const auto& col : arr) grades = std::max(grades, col.v.size());
  GradeRanks r;
  r.size.assign(k, 0.0L);
  r.rankSum.assign(k, 0.0L);
  long double cum = 0;
  for (size_t i = 0; i < grades; ++i) {
    long double t = 0;
    for (size_t j = 0; j < k; ++j)
      if (i < arr[j].v.size()) t += arr[j].v[i];
    const long double mid = ((cum + 1) + (cum + t)) / 2;
    for (size_t j = 0; j < k; ++j) {
      if (i >= arr[j].v.size()) continue;
      r.size[j] += arr[j].v[i];
      r.rankSum[j] += arr[j].v[i] * mid;
    }
    r.tieSum += t * t * t - t;
    cum += t;
  }
  for (auto& n : r.size) n = std::trunc(n);
  return r;
}

// Frequencies must be whole numbers of zero or more.
bool frequenciesValid(const Tcolarr& arr) {
  for (const auto& col : arr)
    for (double f : col.v)
      if (!(f >= 0) || f != std::floor(f) || f > 1e15) return false;
  return true;
}

AnalysisResult gradedTest(Ctx& c, const RankSumOptions& opt) {
  const int k = c.k();
  if (opt.gradedWilcoxon) {
    if (k != 2) return fail("请选择两个计算列");
    if (c.arr[0].v.size() != c.arr[1].v.size()) return fail("两个计算列行数不一致");
  } else if (opt.gradedKruskal) {
    if (k < 2) return fail("请选择多个计算列");
    for (int j = 0; j + 1 < k; ++j)
      if (c.arr[j].v.size() != c.arr[j + 1].v.size()) return fail("计算列行数不一致");
  } else {
    return AnalysisResult{};
  }
  if (!frequenciesValid(c.arr)) return fail("频数必须是非负整数");
  const GradeRanks gr = rankGrades(c.arr);
  std::string html = c.env.html_head() + ReportEnv::table_open_99();

  if (opt.gradedWilcoxon) {
    long double ns, nl, T;
    if (gr.size[0] <= gr.size[1]) {
      ns = gr.size[0];
      nl = gr.size[1];
      T = gr.rankSum[0];
    } else {
      ns = gr.size[1];
      nl = gr.size[0];
      T = gr.rankSum[1];
    }
    ZP zp;
    if (ns > 0) zp = zFromRankSum(T, ns, nl, gr.tieSum, c);
    html += rep::title("等级资料秩和检验", 2) + rep::row("T", fmtr(c.tdec(), T)) +
            rep::row("n1", countText(ns)) + rep::row("n2", countText(nl)) +
            rep::title("近似Z检验", 2) + zRows(zp, 1);
    return done(html + closing(c.env, "</table><br><br>", true));
  }

  // Kruskal-Wallis on the frequency table
  long double N = 0;
  bool valid = true;
  for (int j = 0; j < k; ++j) {
    if (!(gr.size[j] > 0)) valid = false;
    N += gr.size[j];
  }
  long double Hr = 0, P = 0;
  const long double n3 = N * N * N - N;
  if (valid && n3 > 0) {
    const long double H = kruskalH(gr.rankSum, gr.size, N);
    const long double C = 1 - gr.tieSum / n3;
    if (C > kTiny) {
      Hr = RoundFloat(c.tdec(), H / C);
      P = RoundFloat(c.pdec(), kf2p(k - 1, Hr, c.pdec()));
    } else {
      valid = false;
    }
  } else {
    valid = false;
  }
  std::vector<std::string> rs;
  for (int j = 0; j < k; ++j) rs.push_back(numtext(gr.rankSum[j]));
  const std::string h = valid ? numtext(Hr) : "-";
  html += rep::title("频数表或等级资料Kruskal-Wallis H 检验", k + 1) + rep::heading(c.titles) +
          rep::row("秩和", rs) + rep::spanrow("H", h, k) + rep::title("近似卡方检验", k + 1) +
          rep::spanrow("卡方值", h, k) + rep::spanrow("自由度", itext(k - 1), k) +
          rep::spanrow("P", valid ? numtext(P) : "-", k) + decisions(valid, P, k);
  return done(html + closing(c.env, "</table><br><br>", false));
}

// ---- code 5: Kruskal-Wallis H with Nemenyi comparisons ---------------------

AnalysisResult kruskalTest(Ctx& c, const RankSumOptions& opt) {
  const int k = c.k();
  if (k < 2) return fail("请选择多个计算列");
  sortGroups(c);
  std::string html = c.env.html_head() + ReportEnv::table_open_99() + descriptiveBlock(c);
  const PooledRanking pr = rankc::poolRankSorted(c.sorted->spans());
  const long double N = static_cast<long double>(pr.N);
  std::vector<long double> n(k);
  for (int j = 0; j < k; ++j) n[j] = static_cast<long double>((*c.sorted)[j].n);
  const long double C = 1 - pr.tieSum / (N * N * N - N);
  const bool cValid = C > kTiny;   // false when every value is the same
  long double H = kruskalH(pr.rankSum, n, N);
  if (pr.anyTie) H /= C;
  const bool valid = cValid;
  const long double Hr = valid ? RoundFloat(c.tdec(), H) : 0;
  const long double P = valid ? RoundFloat(c.pdec(), kf2p(k - 1, Hr, c.pdec())) : 0;

  std::vector<std::string> rs;
  for (int j = 0; j < k; ++j) rs.push_back(numtext(pr.rankSum[j]));
  const std::string h = valid ? numtext(Hr) : "-";
  html += rep::title("Kruskal-Wallis H 检验", k + 1) + rep::heading(c.titles) +
          rep::row("秩和", rs) + rep::spanrow("H", h, k) + rep::title("近似卡方检验", k + 1) +
          rep::spanrow("卡方值", h, k) + rep::spanrow("自由度", itext(k - 1), k) +
          rep::spanrow("P", valid ? numtext(P) : "-", k) + decisions(valid, P, k) +
          "</table><br>";

  if (opt.nemenyi) {
    html += ReportEnv::table_open_99() + rep::title("Nemenyi检验", 6) +
            rep::row("分组", {"卡方值", "P", "α=0.05"});
    for (int i = 0; i < k; ++i) {
      for (int j = i + 1; j < k; ++j) {
        std::string chi = "-", p = "-", v = "-";
        if (cValid) {
          const long double diff = pr.rankSum[i] / n[i] - pr.rankSum[j] / n[j];
          const long double x =
              diff * diff / ((1 / n[i] + 1 / n[j]) * N * (N + 1) / 12 * C);
          const long double xr = RoundFloat(c.tdec(), x);
          const long double pij = RoundFloat(c.pdec(), kf2p(k - 1, xr, c.pdec()));
          chi = numtext(xr);
          p = numtext(pij);
          v = rep::decision(pij, 0.05L);
        }
        html += rep::row(c.titles[i] + "-" + c.titles[j], {chi, p, v});
      }
    }
    html += "</table>";
  }
  return done(html + closing(c.env, "<br><br>", true));
}

// ---- code 6: Friedman M with q comparisons ---------------------------------

AnalysisResult friedmanTest(Ctx& c, const RankSumOptions& opt) {
  const int k = c.k();
  size_t nmax = 0;
  for (const auto& col : c.arr) nmax = std::max(nmax, col.v.size());
  for (const auto& col : c.arr)
    if (col.v.size() != nmax) return fail("所有列的行数都应该相同");
  if (k < 2) return fail("请选择多个计算列");
  sortGroups(c);
  std::string html = c.env.html_head() + ReportEnv::table_open_99() + descriptiveBlock(c);

  // The blocks are ranked in parts side by side when they are many: a rank
  // is a whole or half number and a tie's term a whole one, so the rank sums
  // and the ties' sum are exact in any order.
  const size_t parts = nmax * static_cast<size_t>(k) >= meas::kThreadedDecimals ? meas::kDecimalThreads : 1;
  std::vector<std::vector<long double>> partR(parts, std::vector<long double>(k, 0.0L));
  std::vector<long double> partTie(parts, 0.0L);
  runTogether(parts, [&](size_t p) {
    std::vector<long double>& Rp = partR[p];
    std::vector<long double> ranks;
    std::vector<double> block(k);
    long double tie = 0;
    for (size_t i = nmax * p / parts, to = nmax * (p + 1) / parts; i < to; ++i) {
      for (int j = 0; j < k; ++j) block[j] = c.arr[j].v[i];
      tie += rankc::rankBlock(block, ranks);
      for (int j = 0; j < k; ++j) Rp[j] += ranks[j];
    }
    partTie[p] = tie;
  });
  std::vector<long double> R(k, 0.0L);
  long double tie = 0;
  for (size_t p = 0; p < parts; ++p) {
    for (int j = 0; j < k; ++j) R[j] += partR[p][j];
    tie += partTie[p];
  }
  const long double n = static_cast<long double>(nmax);
  const long double kk = k;
  long double S = 0;
  for (int j = 0; j < k; ++j) S += R[j] * R[j];
  const long double M = S - n * n * kk * (kk + 1) * (kk + 1) / 4;
  const long double C = 1 - tie / (n * (kk * kk * kk - kk));
  const bool valid = C > kTiny;   // false when every block is fully tied
  const long double chi = valid ? RoundFloat(c.tdec(), 12 * M / (n * kk * (kk + 1) * C)) : 0;
  const long double P = valid ? RoundFloat(c.pdec(), kf2p(k - 1, chi, c.pdec())) : 0;

  std::vector<std::string> rs;
  for (int j = 0; j < k; ++j) rs.push_back(numtext(R[j]));
  html += rep::title("Friedman M检验", k + 1) + rep::heading(c.titles) + rep::row("秩和", rs) +
          rep::spanrow("Friedman M", numtext(M), k + 1) + rep::title("近似卡方检验", k + 1) +
          rep::spanrow("卡方值", valid ? numtext(chi) : "-", k + 1) +
          rep::spanrow("自由度", itext(k - 1), k + 1) +
          rep::spanrow("P", valid ? numtext(P) : "-", k + 1) + decisions(valid, P, k + 1) +
          "</table><br>";

  if (opt.qtest) {
    // treatments in ascending order of rank sum, equal sums in column order
    std::vector<int> order(k);
    for (int j = 0; j < k; ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return R[a] < R[b]; });
    const long long df = static_cast<long long>(nmax - 1) * (k - 1);
    const long double total = n * kk * (kk + 1) * (2 * kk + 1) / 6;
    const long double num = total - S / n - tie / 12;
    // an error mean square of 0 (every block ranks the treatments alike)
    // leaves q undefined
    const bool msValid = num > kTiny * total;
    const long double MS = num / static_cast<long double>(df);
    html += ReportEnv::table_open_99() + rep::title("q检验", 6) +
            rep::title("自由度=" + itext(df), 6) + rep::row("分组", {"a", "q", "α=0.05"});
    for (int i = 0; i < k; ++i) {
      for (int j = i + 1; j < k; ++j) {
        const int g = order[i], h = order[j];
        const int a = j - i + 1;
        std::string q = "-", v = "-";
        if (msValid) {
          const long double qr = RoundFloat(c.tdec(), std::fabs(R[g] - R[h]) / std::sqrt(n * MS));
          q = numtext(qr);
          v = rankq::qVerdict(static_cast<int>(std::min<long long>(df, 1000000000)), a, qr);
        }
        html += rep::row(c.titles[g] + "-" + c.titles[h], {itext(a), q, v});
      }
    }
    html += "</table>";
  }
  return done(html + closing(c.env, "<br><br>", true));
}

}  // namespace

bool RankSumNothingToDo(const Tcolarr& arr) {
  size_t n = 0;
  for (const auto& col : arr) n = std::max(n, col.v.size());
  return arr.empty() || n < 2;
}

bool RankSumWantsColumnCheck(const RankSumOptions& opt) {
  return opt.code == kRankKruskal ||
         (opt.code == kRankGraded && !opt.gradedWilcoxon && opt.gradedKruskal);
}

AnalysisResult RankSumCompute(const Tcolarr& arr, const std::vector<std::string>& names,
                              const RankSumOptions& opt, ReportEnv& env) {
  if (RankSumNothingToDo(arr)) return AnalysisResult{};
  for (const auto& col : arr)
    if (!rankc::allFinite(col.v)) return fail("数据中含有无效数值");
  Ctx c{arr, {}, nullptr, env};
  for (size_t g = 0; g < arr.size(); ++g) c.titles.push_back(groupTitle(arr, names, g));
  switch (opt.code) {
    case kRankPaired:
    case kRankOneSample: return signedRankTest(c, opt);
    case kRankTwoSample: return twoSampleTest(c);
    case kRankGraded: return gradedTest(c, opt);
    case kRankKruskal: return kruskalTest(c, opt);
    case kRankFriedman: return friedmanTest(c, opt);
    default: return AnalysisResult{};
  }
}
