/*
 * Turns the texts of a sample-size page into sample sizes and an HTML report. sampleSize reads and
 * checks the inputs into a Params, has estimate compute the sizes for the entered alpha and beta,
 * and refuses them when they leave the int range. Only then does report call estimate again for
 * the 16 level pairs of its table, with the same Params. Rates are entered in percent and held in
 * Params as fractions, and a negative n2 marks a one-sample design throughout.
 */
#include "design/sample_size.h"

#include <climits>
#include <cstdlib>
#include <cmath>

#include "app/core/sheet_numtest.h"
#include "numeric/distrib.h"

namespace {

struct Params {
  // No default here: it must be set before estimate, title or report reads it.
  SizeDesign design;
  bool twoSided = true;
  long double delta = 0, sigma = 0, k = 1, p1 = 0, p2 = 0;   // p1 = pi0 on the one-rate page
};

// Sizes for one (alpha, beta); n2 < 0 on the one-sample pages.  Values are
// not yet checked against the 32-bit range.
struct Sizes {
  long double n1, n2;
};

// The effect enters squared, so the sign of delta does not matter, but it must not be 0. Two-sided
// tests put half of alpha in each tail: alpha 0.05 asks for the quantile at 0.975, one-sided at
// 0.95.
Sizes estimate(const Params& p, double alpha, double beta) {
  const long double za = InverseNormal(p.twoSided ? 1.0 - alpha * 0.5 : 1.0 - alpha);
  const long double zb = InverseNormal(1.0 - beta);
  const long double z = za + zb;
  switch (p.design) {
    case SizeDesign::OneMean: {
      const long double e = z * p.sigma / p.delta;
      // With sigma 10, delta 5, two-sided alpha 0.05 and beta 0.20, z is about 2.80 and e about
      // 5.60, so 31.4 + 1.9 = 33.3 gives 34.
      return {ceilSize(e * e + za * za * 0.5L), -1};
    }
    case SizeDesign::OneRate: {
      const long double e = z / p.delta;
      return {ceilSize(p.p1 * (1 - p.p1) * e * e), -1};
    }
    case SizeDesign::TwoMeans: {
      const long double e = z * p.sigma / p.delta;
      // n2 is rounded up first and n1 derived from the rounded value, so n1 is not below k times
      // the n2 that is reported: n2 = 51 with k = 1.5 gives 76.5, hence n1 = 77.
      const long double n2 = ceilSize((1 / p.k + 1) * e * e + za * za * 0.25L);
      return {ceilSize(n2 * p.k), n2};
    }
    case SizeDesign::TwoRates: {
      const long double e = z / p.delta;
      const long double n2 = ceilSize((p.p1 * (1 - p.p1) / p.k + p.p2 * (1 - p.p2)) * e * e);
      return {ceilSize(n2 * p.k), n2};
    }
  }
  return {0, -1};
}

// Also false for NaN and for the -1 marker, so callers look at the sign of n2 before asking.
bool fits(long double n) { return std::isfinite(n) && n >= 0 && n <= INT_MAX; }

// The bracket stays open in these texts; report closes it after the side.
const char* title(SizeDesign d) {
  switch (d) {
    case SizeDesign::OneMean: return "样本量估算表(单样本均数";
    case SizeDesign::OneRate: return "样本量估算表(单样本率";
    case SizeDesign::TwoMeans: return "样本量估算表(两样本均数";
    case SizeDesign::TwoRates: return "样本量估算表(两样本率";
  }
  return "";
}

// The entered levels may fit while a stricter pair of the table does not; such a cell shows a dash
// and the report still stands.
std::string sizeText(long double n) { return fits(n) ? numtext(n) : "-"; }

std::string report(const Params& p, const std::string& sides, const ReportEnv& env) {
  static const char* levels[4] = {"0.20", "0.10", "0.05", "0.01"};
  std::string h = env.html_head() + ReportEnv::table_open_99();
  h += "<tr><td colspan=\"6\">" + std::string(title(p.design)) + "-" + htmlEscape(sides) +
       ")</td></tr>";
  h += "<tr><td colspan=\"2\" rowspan=\"2\">&nbsp;</td><td colspan=\"4\">Ⅰ类错误概率-α</td></tr>";
  h += "<tr>";
  for (const char* a : levels) h += "<td>" + std::string(a) + "</td>";
  h += "</tr>";
  // Rows are beta and columns alpha, both from the same four levels; the beta caption spans the
  // four rows and is written with the first only.
  for (int b = 0; b < 4; ++b) {
    h += "<tr>";
    if (b == 0) h += "<td rowspan=\"4\">Ⅱ类错误概率-β</td>";
    h += "<td>" + std::string(levels[b]) + "</td>";
    for (const char* a : levels) {
      double alpha = 0, beta = 0;   // the level texts, read as the sheet reads numbers
      isNumberText(a, &alpha);
      isNumberText(levels[b], &beta);
      const Sizes s = estimate(p, alpha, beta);
      h += "<td>";
      h += s.n2 < 0 ? sizeText(s.n1) : sizeText(s.n1) + "+" + sizeText(s.n2);
      h += "</td>";
    }
    h += "</tr>";
  }
  h += "</table></body></html>";
  return h;
}

SizeResult refusal(const char* msg) {
  SizeResult r;
  r.res = refuse(msg);
  return r;
}

}  // namespace

long double ceilSize(long double x) {
  const long double r = std::nearbyint(x);
  // The tolerance is relative above 1 and absolute below it. A rounded zero is returned as plain 0
  // so that no negative zero reaches the texts. For an infinite x the difference is NaN, the test
  // fails and ceil hands the infinity on to fits.
  if (std::fabs(x - r) <= 1e-9L * std::fmax(1.0L, std::fabs(x))) return r == 0 ? 0.0L : r;
  return std::ceil(x);
}

SizeResult sampleSize(const SizeInput& in, const ReportEnv& env) {
  long double alpha = 0, beta = 0;
  if (!readNumber(in.alpha, alpha)) return refusal("α有误");
  // Written as a negated range so that NaN would be refused too.
  if (!(alpha > 0 && alpha < 1)) return refusal("α应为0与1之间的小数");
  if (!readNumber(in.beta, beta)) return refusal("β有误");
  if (!(beta > 0 && beta < 1)) return refusal("β应为0与1之间的小数");

  Params p;
  p.design = in.design;
  long double a = 0, b = 0;
  switch (in.design) {
    case SizeDesign::OneMean:
      if (in.knownMeans) {
        if (!readNumber(in.first, a)) return refusal("总体均数μ0有误");
        if (!readNumber(in.second, b)) return refusal("检验平均数μ1有误");
        p.delta = b - a;
      } else if (!readNumber(in.delta, p.delta)) {
        return refusal("平均数误差δ有误");
      }
      if (p.delta == 0) return refusal("均数误差δ不能为0");
      if (!readNumber(in.sigma, p.sigma)) return refusal("标准差σ有误");
      if (!(p.sigma > 0)) return refusal("标准差σ应大于0");
      break;
    case SizeDesign::OneRate:
      if (!readNumber(in.first, a)) return refusal("总体率π0有误");
      // The bounds are excluded because p1 * (1 - p1) would be 0 there and the estimate would
      // collapse to 0.
      if (!(a > 0 && a < 100)) return refusal("总体率π0应大于0且小于100");
      if (!readNumber(in.second, b)) return refusal("样本率π1有误");
      if (!(b >= 0 && b <= 100)) return refusal("样本率π1应在0与100之间");
      p.p1 = a / 100;
      p.p2 = b / 100;
      p.delta = p.p2 - p.p1;
      if (a == b) return refusal("样本率π1不能等于总体率π0");
      break;
    case SizeDesign::TwoMeans:
      if (in.knownMeans) {
        if (!readNumber(in.first, a)) return refusal("样本1平均数μ1有误");
        if (!readNumber(in.second, b)) return refusal("样本2平均数μ2有误");
        p.delta = a - b;
      } else if (!readNumber(in.delta, p.delta)) {
        return refusal("两样本均数差δ有误");
      }
      if (p.delta == 0) return refusal("两样本均数差δ不能为0");
      if (!readNumber(in.sigma, p.sigma)) return refusal("标准差σ有误");
      if (!(p.sigma > 0)) return refusal("标准差σ应大于0");
      if (!readNumber(in.ratio, p.k)) return refusal("两样本量比率有误");
      if (!(p.k > 0)) return refusal("两样本量比率应大于0");
      break;
    case SizeDesign::TwoRates:
      if (!readNumber(in.first, a)) return refusal("样本1比例p1有误");
      if (!(a >= 0 && a <= 100)) return refusal("样本1比例p1应在0与100之间");
      if (!readNumber(in.second, b)) return refusal("样本2比例p2有误");
      if (!(b >= 0 && b <= 100)) return refusal("样本2比例p2应在0与100之间");
      if (a == b) return refusal("样本1比例p1不能等于样本2比例p2");
      p.p1 = a / 100;
      p.p2 = b / 100;
      p.delta = p.p1 - p.p2;
      if (!readNumber(in.ratio, p.k)) return refusal("两样本量比率有误");
      if (!(p.k > 0)) return refusal("两样本量比率应大于0");
      break;
  }

  const std::string sides = trim32s(in.sides);
  if (sides != "双侧" && sides != "单侧") return refusal("双侧/单侧值有误");
  p.twoSided = sides == "双侧";

  const Sizes s = estimate(p, static_cast<double>(alpha), static_cast<double>(beta));
  // n2 is tested only where the design has one; the casts below rely on this check.
  if (!fits(s.n1) || (s.n2 >= 0 && !fits(s.n2)))
    return refusal("所需样本量超出计算范围，请检查输入的参数");
  SizeResult r;
  r.n1 = static_cast<long long>(s.n1);
  r.n2 = s.n2 < 0 ? 0 : static_cast<long long>(s.n2);
  r.res.ok = true;
  r.res.html = report(p, sides, env);
  return r;
}
