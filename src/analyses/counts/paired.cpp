/*
 * Reads the four cells of a paired table, fills the totals boxes and builds one report with both
 * chi-square forms, kappa and the odds ratio. The tests use only the discordant cells b and c,
 * while kappa uses all four. A value that cannot be formed is shown as a dash instead of stopping
 * the report.
 */
#include "analyses/counts/paired.h"

#include <cmath>

#include "app/core/sheet_numtest.h"

namespace {

// "卡方值", "P(双侧)" and the two decisions of one statistic; all "-" when
// the statistic does not exist (no discordant pairs).
std::string section(bool defined, long double chi, int p_dec) {
  if (!defined)
    return rep::row("卡方值", "-") + rep::row("P(双侧)", "-") + rep::row("α=0.05", "-") +
           rep::row("α=0.01", "-");
  const long double p = kf2p(1, chi, p_dec);
  return rep::row("卡方值", numtext(chi)) + rep::row("P(双侧)", numtext(p)) +
         rep::decisionRows(p);
}

}  // namespace

PairedForm pdzlCompute(const std::string& sa, const std::string& sb, const std::string& sc,
                       const std::string& sd, ReportEnv& env) {
  PairedForm f;
  long double a, b, c, d;
  if (!readNumber(sa, a) || !readNumber(sb, b) || !readNumber(sc, c) ||
      !readNumber(sd, d)) {
    f.res.message = "请输入有效数值";
    f.res.html = env.html_head() + "</tr>" + rep::tail(env);
    return f;
  }
  if (a < 0 || b < 0 || c < 0 || d < 0) {
    f.res.message = "四格表的数值不能为负数";
    return f;
  }
  const long double n = ((a + b) + c) + d;
  f.boxes = {{"pdzlEdit3", numtext(a + b)},
             {"pdzlEdit6", numtext(c + d)},
             {"pdzlEdit7", numtext(a + c)},
             {"pdzlEdit8", numtext(b + d)},
             {"pdzlEdit9", numtext(n)}};

  const int td = env.dec.test_dec, pd = env.dec.p_dec;
  const long double bc = b + c;
  const bool defined = bc > 0;
  long double chi = 0, chic = 0;
  if (defined) {
    const long double diff = b - c;
    // With b = 15 and c = 5 the plain value is 100/20 = 5 and the corrected one 9*9/20 = 4.05.
    const long double dc = std::fabs(diff) - 1;
    chi = RoundFloat(td, diff * (diff / bc));
    chic = RoundFloat(td, dc * (dc / bc));
  }

  std::string s = env.html_head() + ReportEnv::table_open_99();
  // Both forms are printed either way; b + c decides which comes first and which one the closing
  // line recommends.
  if (bc >= 40) {
    s += rep::title("卡方检验", 2) + rep::row("自由度", "1") + section(defined, chi, pd);
    s += rep::title("卡方检验(校正)", 2) + rep::row("自由度", "1") + section(defined, chic, pd);
    s += rep::title("(b+c)>=40，*建议取非校正值", 2);
  } else {
    s += rep::row("自由度", "1") + rep::title("卡方检验(校正)", 2) + section(defined, chic, pd);
    s += rep::title("卡方检验", 2) + section(defined, chi, pd);
    s += rep::title("(b+c)<40，*建议取校正值", 2);
  }

  // kappa = (Po - Pe) / (1 - Pe) with both fractions over N²: exact zero
  // tests for whole counts, no cancellation in 1 - Pe
  const long double t = (a + c) * (a + b) + (b + d) * (c + d);
  // With a = 20, b = 5, c = 10, d = 15, t is 1250 and den is 2500 - 1250 = 1250, so kappa = (50*35
  // - 1250)/1250 = 0.4.
  const long double den = n * n - t;
  std::string kappa = "-";
  if (n > 0 && den != 0) kappa = numtext(RoundFloat(td, (n * (a + d) - t) / den));
  s += rep::row("Kappa", kappa);

  std::string orText = "-", ci = "-";
  // A zero c leaves no ratio; a zero b still gives OR 0 but no interval, since 1/b and ln 0 do not
  // exist.
  if (c > 0) {
    const long double orv = b / c;
    orText = numtext(RoundFloat(td, orv));
    if (b > 0) {
      const long double se = std::sqrt(1 / b + 1 / c);
      const long double lnor = std::log(orv);
      const long double low = std::exp(lnor - 1.96L * se), high = std::exp(lnor + 1.96L * se);
      // a vanishing count makes the upper bound overflow: no interval then
      if (std::isfinite(low) && std::isfinite(high)) ci = fmtr(td, low) + "-" + fmtr(td, high);
    }
  }
  s += rep::row("OR (OR=b/c)", orText);
  s += rep::row("OR 95% CI：", ci);
  s += "</tr>" + rep::tail(env);
  f.res.ok = true;
  f.res.html = s;
  return f;
}
