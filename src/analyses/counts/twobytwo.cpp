/*
 * Builds the report of a two-by-two table from typed input. Each of the three form functions reads
 * its texts, works out the four cells and the read-only boxes, and passes the cells to sgbkf,
 * whose result it returns beside the boxes. sgbkf refuses negative and all-zero tables first, then
 * picks its advice from n and the smallest expected count, and adds Fisher and odds ratio rows
 * where their own conditions hold. The helpers above it do plain arithmetic and leave the checks
 * on zero margins to the caller.
 */
#include "analyses/counts/twobytwo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analyses/counts/fisher.h"
#include "app/core/sheet_numtest.h"

Torrec jsor(long double a, long double b, long double c, long double d, int test_dec) {
  Torrec r;
  const long double OR = a * d / (b * c);
  r.orval = RoundFloat(test_dec, OR);
  if (!(OR > 0) || !std::isfinite(OR)) {
    // a*d = 0: no logarithm and no interval
    r.orci = "-";
    return r;
  }
  // The interval is symmetric on the log scale, not around OR itself. Cells 10, 20, 5, 40 give OR
  // = 400 / 100 = 4 and s = sqrt(0.375) = 0.612, hence limits of about 1.20 and 13.28.
  const long double s = std::sqrt(1 / a + 1 / b + 1 / c + 1 / d);
  const long double z = 1.96L;
  const long double lnor = std::log(OR);
  const long double high = std::exp(lnor + z * s);
  const long double low = std::exp(lnor - z * s);
  if (!std::isfinite(s) || !std::isfinite(high) || !std::isfinite(low)) {
    r.orci = "-";
    return r;
  }
  r.orci = fmtr(test_dec, low) + "-" + fmtr(test_dec, high);
  return r;
}

// All four margins must be nonzero, since their product is the divisor. For 10, 20, 5, 40 the
// difference is 300 and n is 75, giving 5.56 plain; with Yates the difference shrinks by 37.5 to
// 262.5, giving 4.25.
long double chi2x2(long double a, long double b, long double c, long double d, bool yates) {
  const long double n = a + b + c + d;
  const long double den = (c + d) * (a + b) * (a + c) * (b + d);
  const long double diff = a * d - b * c;
  const long double top = yates ? std::fabs(diff) - 0.5L * n : diff;
  return top * top * n / den;
}

// The smallest expected count lies where the smaller row total meets the smaller column total, so
// the four need not be compared: 10, 20, 5, 40 gives 15 * 30 / 75 = 6. The grand total must not be
// 0.
long double minExpected2x2(long double a, long double b, long double c, long double d) {
  return std::min(a + c, b + d) * std::min(a + b, c + d) / (a + b + c + d);
}

namespace {

// One statistic block: title, df, value, P and the two decisions.
std::string chiBlock(const std::string& title, long double chi, int p_dec) {
  // P comes from the value as passed in, which sgbkf has already rounded, so the printed statistic
  // and the printed P belong together.
  const long double p = kf2p(1, chi, p_dec);
  return rep::title(title, 2) + rep::row("自由度", "1") + rep::row("卡方值", numtext(chi)) +
         rep::row("P(双侧)", numtext(p)) + rep::decisionRows(p);
}

}  // namespace

AnalysisResult sgbkf(long double a, long double b, long double c, long double d, ReportEnv& env) {
  AnalysisResult res;
  if (a < 0 || b < 0 || c < 0 || d < 0) {
    res.message = "四格表的数值不能为负数";
    return res;
  }
  // This has to come before the expected counts, which divide by n.
  if (a == 0 && b == 0 && c == 0 && d == 0) {
    res.message = "四格表的数值不能全为0";
    return res;
  }
  const int td = env.dec.test_dec, pd = env.dec.p_dec, cd = env.dec.proc_dec;
  const long double r1 = a + b, r2 = c + d, c1 = a + c, c2 = b + d, n = r1 + r2;
  const long double Ta = c1 * r1 / n, Tb = c2 * r1 / n, Tc = c1 * r2 / n, Td = c2 * r2 / n;
  const long double minT = minExpected2x2(a, b, c, d);

  const std::string E = "Ta=" + fmtr(cd, Ta) + "&nbsp; " + "Tb=" + fmtr(cd, Tb) + "<br> " +
                        "Tc=" + fmtr(cd, Tc) + "&nbsp; " + "Td=" + fmtr(cd, Td);
  std::string s = env.html_head();
  const std::string span2 = rep::colspan(2);
  // A row or column total of 0 makes minT 0 and ends up here, which keeps chi2x2 from dividing by
  // zero. The Fisher and odds ratio rows further down do not depend on this branch.
  if (n < 40 || minT < 1) {
    s += ReportEnv::table_open_99() + "<tr>" + span2 + "卡方检验</td></tr>";
    s += "<tr>" + span2 + E + "</td></tr>";
    s += "<tr>" + span2;
    if (n < 40) s += "<font color=\"blue\">n=" + numtext(n) + "，n<40</font><br> ";
    s += minT < 1 ? "<font color=\"blue\">min(T)<1</font></td></tr>" : "</td></tr>";
    s += "<tr>" + span2 + "<font color=\"blue\">请使用Fisher精确检验法检验" + "</font></td></tr>";
  } else {
    const long double chi = RoundFloat(td, chi2x2(a, b, c, d, false));
    const long double chic = RoundFloat(td, chi2x2(a, b, c, d, true));
    const std::string plain = chiBlock("卡方检验", chi, pd);
    const std::string corr = chiBlock("卡方检验(校正)", chic, pd);
    s += ReportEnv::table_open_99();
    // The block recommended by the advice line is printed first: plain from min(T) = 5 upwards,
    // corrected from 1 to below 5.
    if (minT >= 5) {
      s += plain + corr;
      s += "<tr>" + span2 + E + "<br> " + "n=" + numtext(n) + "，n≥40，" +
           "min(T)≥5<br> *建议卡方取非校正值</td></tr>";
    } else {
      s += corr + plain;
      s += "<tr>" + span2 + E + "<br> " + "n=" + numtext(n) + "，n≥40，" +
           "1≤min(T)<5<br> *建议卡方取Yates校正值</td></tr>";
    }
  }
  if (n < kTwoByTwoFisherLimit) {
    // fisher takes whole counts. Rounding before the cast matters because the cast alone would cut
    // 12.6 to 12 instead of 13; the other rows keep the cells as typed.
    auto whole = [](long double x) { return static_cast<int64_t>(RoundFloat(0, x)); };
    const Tfisherrec f = fisher(whole(a), whole(b), whole(c), whole(d));
    s += rep::row("Fisher(双侧)P", fmtr(pd, f.twosided));
    s += rep::row("Fisher(单侧)P", fmtr(pd, f.onesided));
  }
  // With b or c at 0 both rows are left out, as jsor requires. With only a or d at 0 they appear,
  // showing an odds ratio of 0 and "-" for the interval.
  if (b * c != 0) {
    const Torrec r = jsor(a, b, c, d, td);
    s += rep::row("OR", numtext(r.orval));
    s += rep::row("OR 95% CI", r.orci);
  }
  s += "</tr>" + rep::tail(env);
  res.ok = true;
  res.html = s;
  return res;
}

namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TwoByTwoForm sgbgsCompute(const std::string& sa, const std::string& sb, const std::string& sc,
                          const std::string& sd, ReportEnv& env) {
  TwoByTwoForm f;
  long double a, b, c, d;
  if (!readNumber(sa, a) || !readNumber(sb, b) || !readNumber(sc, c) ||
      !readNumber(sd, d)) {
    f.res.message = "请输入有效数值";
    return f;
  }
  // The boxes are filled before sgbkf runs, so the margins come back even for a table it refuses.
  f.boxes = Boxes{{"sgbgsEdit3", numtext(a + b)},
                  {"sgbgsEdit6", numtext(c + d)},
                  {"sgbgsEdit7", numtext(a + c)},
                  {"sgbgsEdit8", numtext(b + d)},
                  {"sgbgsEdit9", numtext(((a + b) + c) + d)}};
  f.res = sgbkf(a, b, c, d, env);
  return f;
}

TwoByTwoForm fssgsCompute(const std::string& sN1, const std::string& sx1, const std::string& sN2,
                          const std::string& sx2, ReportEnv& env) {
  TwoByTwoForm f;
  long double N1, N2, x1, x2;
  if (!readNumber(sN1, N1) || !readNumber(sN2, N2) ||
      !readNumber(sx1, x1) || !readNumber(sx2, x2)) {
    f.res.message = "请输入有效数值";
    return f;
  }
  if (N1 < x1 || N2 < x2) {
    f.res.message = "发生数大于样本数";
    return f;
  }
  f.boxes = Boxes{{"fssgsEdit3", numtext(N1 - x1)},
                  {"fssgsEdit6", numtext(N2 - x2)},
                  {"fssgsEdit7", numtext(N1 + N2)},
                  {"fssgsEdit8", numtext(x1 + x2)},
                  {"fssgsEdit9", numtext((N1 - x1) + (N2 - x2))}};
  // Sizes 30 and 45 with events 10 and 5 become the cells 10, 20, 5, 40. A negative event count
  // passes the size test above and is refused by sgbkf.
  f.res = sgbkf(x1, N1 - x1, x2, N2 - x2, env);
  return f;
}

TwoByTwoForm fslgsCompute(const std::string& sN1, const std::string& sp1, const std::string& sN2,
                          const std::string& sp2, ReportEnv& env) {
  TwoByTwoForm f;
  long double N1, N2, p1, p2;
  if (!readNumber(sN1, N1) || !readNumber(sN2, N2) ||
      !readNumber(sp1, p1) || !readNumber(sp2, p2)) {
    f.res.message = "请输入有效数值";
    return f;
  }
  // For a whole sample size this limit also keeps the events from exceeding it, so the non-events
  // do not turn negative.
  if (p1 > 100 || p2 > 100) {
    f.res.message = "发生率大于100";
    return f;
  }
  // Whole events, halves up (12.5 events are 13).  The product is first
  // taken to 15 significant digits: 8.15 % of 1000 is 81.5 and gives 82, not
  // the 81 of its binary value 81.4999999999999999.
  const auto events = [](long double p, long double N) {
    return RoundFloat(0, RoundFloat(10, p * N / 100));
  };
  const long double x1 = events(p1, N1);
  const long double x2 = events(p2, N2);
  f.boxes = Boxes{{"fslgsEdit3", numtext(x1)},
                  {"fslgsEdit7", numtext(x2)},
                  {"fslgsEdit4", numtext(N1 - x1)},
                  {"fslgsEdit8", numtext(N2 - x2)},
                  {"fslgsEdit9", numtext(N1 + N2)},
                  {"fslgsEdit10", numtext(x1 + x2)},
                  {"fslgsEdit11", numtext((N1 - x1) + (N2 - x2))}};
  // The test uses the rounded events, not the exact product, so the report agrees with the boxes.
  f.res = sgbkf(x1, N1 - x1, x2, N2 - x2, env);
  return f;
}
