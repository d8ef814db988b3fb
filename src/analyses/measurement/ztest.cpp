/*
 * Works out z statistics with two-sided P values and writes them as HTML reports, from sheet
 * columns or from typed summary values. Each entry point checks its input first and returns a
 * refusal with a message at the first problem; a partly built report is then simply dropped.
 * Accepted input goes through the z formula, then zP, then the decision rows at 0.05 and 0.01. The
 * ReportEnv passed in supplies the decimals as well as the head and tail of the page.
 */
#include "analyses/measurement/ztest.h"

#include <algorithm>
#include <cmath>

#include "analyses/measurement/column_summary.h"
#include "app/core/sheet_numtest.h"
#include "numeric/distrib.h"

namespace {

using meas::kOutOfRange;

// P is rounded here, before it reaches the decision rows, so the verdict rests on the same figure
// the reader sees. With p_dec 3, a P of 0.0504 is both shown and judged as 0.05.
long double zP(long double z, int p_dec) {
  return RoundFloat(p_dec, NormalTwoTailP(static_cast<double>(z)));
}

}  // namespace

AnalysisResult zTestSheet(int mode, const Tcolarr& arr, const std::vector<std::string>& names,
                          const std::string& mu0Text, const std::string& sigmaText,
                          ReportEnv& env) {
  const Decimals& dec = env.dec;
  // Only the longest column counts: lengths 5 and 1 pass, lengths 1 and 1 are refused.
  int nmax = 0;
  for (const auto& c : arr) nmax = std::max(nmax, static_cast<int>(c.v.size()));
  if (arr.empty() || nmax < 2) return refuse("请选择计算列");
  // Tested after the columns, so without usable columns even an unknown mode gets the message
  // above.
  if (mode != kZOneSample && mode != kZIndependent) return refuse("");

  const std::vector<std::string> titles = meas::titlesFor(arr, names);
  const std::vector<meas::ColStats> st = meas::summarize(arr);
  // The tables have one label column beside the k data columns, hence the k + 1 in the title rows.
  const int k = static_cast<int>(arr.size());
  std::string html = env.html_head();

  if (mode == kZOneSample) {
    long double mu0 = 0, sigma = 0;
    if (mu0Text.empty()) return refuse("请输入总体均数");
    if (!readNumber(mu0Text, mu0)) return refuse("请输入有效平均数");
    // An empty field leaves sigma at 0, and 0 is the mark for "not known" from here on. A typed 0
    // therefore takes the same path, and its row shows "-".
    if (!sigmaText.empty() && !readNumber(sigmaText, sigma)) return refuse("请输入有效标准差");
    if (sigma < 0) return refuse("标准差不能为负数");
    std::vector<std::string> n, mn, mx, m, s, mu, sg;
    for (const auto& c : st) {
      n.push_back(std::to_string(c.n));
      mn.push_back(numtext(c.minval));
      mx.push_back(numtext(c.maxval));
      m.push_back(fmtr(dec.proc_dec, c.mean));
      s.push_back(fmtr(dec.proc_dec, c.sd));
      mu.push_back(numtext(mu0));
      sg.push_back(sigma == 0 ? std::string("-") : numtext(sigma));
    }
    html += ReportEnv::table_open_99() + rep::title("描述性统计量", k + 1) + rep::heading(titles) +
            rep::row("样本量", n) + rep::row("最小值", mn) + rep::row("最大值", mx) +
            rep::row("平均数", m) + rep::row("标准差", s) + rep::title("单样本Z检验", k + 1) +
            rep::heading(titles) + rep::row("总体均数μ", mu) + rep::row("总体标准差σ", sg);
    if (sigma != 0) {
      std::vector<std::string> zz, pp, d05, d01;
      for (const auto& c : st) {
        // The distance of the mean from mu0 in standard errors. Mean 52, mu0 50, sigma 10 and n 25
        // give 2 / (10 / 5) = 1.
        const long double z = (c.mean - mu0) / (sigma / std::sqrt(static_cast<long double>(c.n)));
        // One column whose z is not finite refuses the whole report, not just its own cell.
        if (!std::isfinite(z)) return refuse(kOutOfRange);
        const long double p = zP(z, dec.p_dec);
        zz.push_back(fmtr(dec.test_dec, z));
        pp.push_back(numtext(p));
        d05.push_back(rep::decision(p, 0.05L));
        d01.push_back(rep::decision(p, 0.01L));
      }
      html += rep::title("总体均数和总体标准差已知", k + 1) + rep::row("z", zz) +
              rep::row("P(双侧)", pp) + rep::row("α=0.05", d05) + rep::row("α=0.01", d01);
    } else {
      std::vector<std::string> zz;
      for (const auto& c : st) {
        // Equal values leave no standard error to divide by, so the column shows "-" and the
        // others are still worked out.
        if (c.sd == 0) {
          zz.push_back("-");
          continue;
        }
        // Without sigma the sample's own SD takes its place, which makes this a t statistic. It is
        // shown in the z row with advice to use a t test, and no P or decision is given.
        const long double t = (c.mean - mu0) / (c.sd / std::sqrt(static_cast<long double>(c.n)));
        if (!std::isfinite(t)) return refuse(kOutOfRange);
        zz.push_back(std::string(c.n < 30 ? "小样本建议使用t检验" : "参考t检验") + "<br>t=" +
                     fmtr(dec.test_dec, t));
      }
      html += rep::title("总体均数已知，总体标准差未知", k + 1) + rep::row("z", zz);
    }
    html += rep::tail(env);
    return AnalysisResult{true, html, ""};
  }

  // Only kZIndependent gets here, since the one-sample branch returns. The first column minus the
  // second sets the sign of z.
  if (k != 2) return refuse("请选择两个计算列");
  const meas::ColStats& a = st[0];
  const meas::ColStats& b = st[1];
  // One SD of 0 is accepted, because the other column still gives the difference a standard error.
  if (a.sd == 0 && b.sd == 0) return refuse("标准差=0,不能计算Z检验。");
  // Each sample adds its own variance over its size; nothing is pooled. Means 12 and 10, SDs 3 and
  // 4, sizes 9 and 16 give 2 / sqrt(1 + 1), about 1.414.
  const long double z =
      (a.mean - b.mean) / std::sqrt(a.sd * a.sd / a.n + b.sd * b.sd / static_cast<long double>(b.n));
  const long double p = zP(z, dec.p_dec);
  const int pd = dec.proc_dec;
  html += ReportEnv::table_open_99() + rep::title("描述性统计量", 3) +
          rep::heading({titles[0], titles[1]}) +
          rep::row("样本量", {std::to_string(a.n), std::to_string(b.n)}) +
          rep::row("最小值", {fmtr(pd, a.minval), fmtr(pd, b.minval)}) +
          rep::row("最大值", {fmtr(pd, a.maxval), fmtr(pd, b.maxval)}) +
          rep::row("平均数", {fmtr(pd, a.mean), fmtr(pd, b.mean)}) +
          rep::row("标准差", {fmtr(pd, a.sd), fmtr(pd, b.sd)}) + rep::title("独立样本Z检验", 3);
  // The two sizes are added: 14 and 15 bring the red note, 15 and 15 do not. It is advice only,
  // and the test is reported either way.
  if (a.n + b.n < 30)
    html += rep::title("<font color=\"red\"><b>样本数较少请参考t检验</b></font>", 3);
  html += rep::spanrow("z", fmtr(dec.test_dec, z), 2) + rep::prow(p, true, 2) +
          rep::decisionRows(p, 2) + rep::tail(env);
  return AnalysisResult{true, html, ""};
}

AnalysisResult zTestTypedOne(const std::string& mu0s, const std::string& sigmas,
                             const std::string& ns, const std::string& means, ReportEnv& env) {
  long double mu0 = 0, sigma = 0, mean = 0;
  int n = 0;
  if (!readNumber(mu0s, mu0)) return refuse("请输入有效总体均数");
  if (!readNumber(sigmas, sigma)) return refuse("请输入有效总体标准差");
  if (!readInteger(ns, n)) return refuse("请输入有效样本量");
  if (!readNumber(means, mean)) return refuse("请输入有效样本均数");
  // A null result means that size and SD are accepted. This is the only range check on them before
  // the division below, and it has to follow the parsing of both.
  if (const char* why = meas::typedSizeSdRefusal(n, sigma)) return refuse(why);
  const Decimals& dec = env.dec;
  const long double z = (mean - mu0) / (sigma / std::sqrt(static_cast<long double>(n)));
  if (!std::isfinite(z)) return refuse(kOutOfRange);
  const long double p = zP(z, dec.p_dec);
  std::string html = env.html_head() + "<br>" + ReportEnv::table_open_99() +
                     rep::title("单样本Z检验", 2) + rep::row("总体均数", numtext(mu0)) +
                     rep::row("总体标准差", numtext(sigma)) + rep::row("样本量", std::to_string(n)) +
                     rep::row("样本均数", numtext(mean)) + rep::row("z", fmtr(dec.test_dec, z)) +
                     rep::prow(p, true) + rep::decisionRows(p) + rep::tail(env);
  return AnalysisResult{true, html, ""};
}

AnalysisResult zTestTypedTwo(const std::string& n1s, const std::string& m1s,
                             const std::string& s1s, const std::string& n2s,
                             const std::string& m2s, const std::string& s2s, ReportEnv& env) {
  int n1 = 0, n2 = 0;
  long double m1 = 0, s1 = 0, m2 = 0, s2 = 0;
  if (!readInteger(n1s, n1)) return refuse("请输入有效样本1样本量");
  if (!readNumber(m1s, m1)) return refuse("请输入有效样本1平均数");
  if (!readNumber(s1s, s1)) return refuse("请输入有效样本1标准差");
  if (!readInteger(n2s, n2)) return refuse("请输入有效样本2样本量");
  if (!readNumber(m2s, m2)) return refuse("请输入有效样本2平均数");
  if (!readNumber(s2s, s2)) return refuse("请输入有效样本2标准差");
  // Zero gets its own message, which leaves 1 and negative sizes to the next check.
  if (n1 == 0 || n2 == 0) return refuse("样本量不能为0");
  if (n1 < 2 || n2 < 2) return refuse("样本量不能小于2");
  if (s1 == 0 && s2 == 0) return refuse("标准差不能为0");
  // The formula squares the SDs, so a minus sign would vanish unnoticed: -3 would count as 3.
  if (s1 < 0 || s2 < 0) return refuse("标准差不能为负数");
  const Decimals& dec = env.dec;
  // Sizes of 50, means 10 and 8 and SDs of 5 give 2 / sqrt(0.5 + 0.5) = 2.
  const long double z = (m1 - m2) / std::sqrt(s1 * s1 / n1 + s2 * s2 / n2);
  if (!std::isfinite(z)) return refuse(kOutOfRange);
  const long double p = zP(z, dec.p_dec);
  std::string html = env.html_head() + ReportEnv::table_open_99() +
                     rep::title("描述性统计量", 3) + rep::heading({"样本1", "样本2"}) +
                     rep::row("样本量", {std::to_string(n1), std::to_string(n2)}) +
                     rep::row("平均数", {numtext(m1), numtext(m2)}) +
                     rep::row("标准差", {numtext(s1), numtext(s2)}) + rep::title("独立样本Z检验", 3) +
                     rep::spanrow("z", fmtr(dec.test_dec, z), 2) + rep::prow(p, true, 2) +
                     rep::decisionRows(p, 2) + rep::tail(env);
  return AnalysisResult{true, html, ""};
}
