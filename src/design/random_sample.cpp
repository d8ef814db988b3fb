/*
 * Checks a typed request for random numbers, then fills columns of text with drawn values.
 * checkRandomRequest gives either a plan or a refusal with its message; drawRandomColumns seeds
 * the generator, draws every value through one Drawer and formats it with roundedText. The check
 * must come first, because the drawing code does not test the plan's sizes or parameters again.
 */
#include "design/random_sample.h"

#include <charconv>
#include <cmath>

#include "app/core/report.h"
#include "app/core/sheet_numtest.h"
#include "numeric/random.h"

namespace {

constexpr double kPow10[11] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

RandomPlan refusal(const char* msg) {
  RandomPlan p;
  p.message = msg;
  return p;
}

// One value of the plan's law.  The normal law uses both values of each
// polar-method pair (the second is kept for the next call).
class Drawer {
 public:
  explicit Drawer(const RandomPlan& p) : p_(p) {}
  double next() {
    switch (p_.law) {
      case RandomLaw::Uniform: {
        const double lo = static_cast<double>(p_.a), hi = static_cast<double>(p_.b);
        return RandomUniform() * (hi - lo) + lo;
      }
      case RandomLaw::Normal: return normal() * static_cast<double>(p_.b) + static_cast<double>(p_.a);
      case RandomLaw::ChiSquare: return RandomChiSquare(static_cast<int>(p_.a));
      case RandomLaw::StudentT: return RandomStudentT(static_cast<int>(p_.a));
      case RandomLaw::F: return RandomF(static_cast<int>(p_.a), static_cast<int>(p_.b));
      case RandomLaw::Poisson: return RandomPoisson(static_cast<double>(p_.a));
    }
    return 0;
  }

 private:
  double normal() {
    if (haveSpare_) {
      haveSpare_ = false;
      return spare_;
    }
    double u, v, s;
    // Points on or outside the unit circle are drawn again, and so is the centre, where log(0) and
    // the division by s would give no finite factor.
    do {
      u = 2.0 * RandomUniform() - 1.0;
      v = 2.0 * RandomUniform() - 1.0;
      s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = v * f;
    haveSpare_ = true;
    return u * f;
  }
  // Held by reference, so the plan must outlive the Drawer.
  const RandomPlan& p_;
  bool haveSpare_ = false;
  double spare_ = 0;
};

}  // namespace

std::string roundedText(double v, int d) {
  if (d < 0) d = 0;
  if (d > 10) d = 10;
  const double scaled = v * kPow10[d];
  // The negated test also sends NaN to numtext, and what passes fits a long long with room to
  // spare.
  if (!(std::fabs(scaled) < 1e15)) return numtext(v);   // no digits below 10^-d to round
  const long long m = static_cast<long long>(std::nearbyint(scaled));
  // Also keeps the sign off a tiny negative: -0.001 at 2 decimals gives "0".
  if (m == 0) return "0";
  const unsigned long long am = m < 0 ? 0ULL - static_cast<unsigned long long>(m) : m;
  // With d = 7 the limit is 100, so m = 12 is written as the number 12/10^7.
  if (d >= 5 && am < static_cast<unsigned long long>(kPow10[d - 5]))
    return numtext(static_cast<long double>(m) / kPow10[d]);   // below 1e-5: exponent form
  // The decimal digits of m with the point d places from the right.
  char digits[24];
  const auto res = std::to_chars(digits, digits + sizeof digits, am);
  int len = static_cast<int>(res.ptr - digits);
  int frac = d;
  // Stops at the point, so the zeros of a whole 100 stay; m is not 0, so a digit always remains.
  while (frac > 0 && digits[len - 1] == '0') {   // trailing zeros of the decimals
    --len;
    --frac;
  }
  char out[40];
  char* o = out;
  if (m < 0) *o++ = '-';
  // Digits before the point. For 0.05 at d = 3, m = 50 is cut to "5" with frac 2, so intLen is -1
  // and one zero is put after "0.".
  const int intLen = len - frac;
  if (intLen <= 0) {
    *o++ = '0';
    *o++ = '.';
    for (int i = intLen; i < 0; ++i) *o++ = '0';
    for (int i = 0; i < len; ++i) *o++ = digits[i];
  } else {
    for (int i = 0; i < intLen; ++i) *o++ = digits[i];
    if (frac > 0) {
      *o++ = '.';
      for (int i = intLen; i < len; ++i) *o++ = digits[i];
    }
  }
  return std::string(out, o);
}

RandomPlan checkRandomRequest(const RandomRequest& req) {
  // Tested before the cast, so no code outside 1 to 6 becomes a law.
  if (req.code < 1 || req.code > 6) return refusal("请选择随机数的分布");
  RandomPlan p;
  p.law = static_cast<RandomLaw>(req.code);
  if (!readInteger(req.count, p.n) || p.n < 1) return refusal("请输入有效样本数");
  if (p.n > kMaxRandomCount) return refusal("每组最多生成1000000个随机数");
  if (!readInteger(req.decimals, p.d) || p.d < 0 || p.d > 10)
    return refusal("请输入有效小数位(0~10)");
  if (!readInteger(req.groups, p.g) || p.g < 1) return refusal("请输入有效组数");
  if (p.g > kMaxRandomGroups) return refusal("最大生成60000组随机数");
  // Widened before multiplying: counts and groups within their own limits can still have a product
  // too large for an int.
  if (static_cast<long long>(p.n) * p.g > kMaxRandomValues)
    return refusal("一次最多生成5000000个随机数(数量×组数)");

  int df1 = 0, df2 = 0;
  switch (p.law) {
    case RandomLaw::Uniform:
      if (!readNumber(req.param1, p.a)) return refusal("请输入有效最小数");
      if (!readNumber(req.param2, p.b)) return refusal("请输入有效最大数");
      // Equal bounds are accepted and give a constant column, as a standard deviation of 0 does
      // below.
      if (p.b < p.a) return refusal("最大值小于最小值，请修改。");
      break;
    case RandomLaw::Normal:
      if (!readNumber(req.param1, p.a)) return refusal("请输入有效平均数");
      if (!readNumber(req.param2, p.b)) return refusal("请输入有效标准差");
      if (p.b < 0) return refusal("标准差不能小于0");
      break;
    case RandomLaw::ChiSquare:
    case RandomLaw::StudentT:
      if (!readInteger(req.param1, df1)) return refusal("请输入有效自由度");
      if (df1 < 1) return refusal("自由度应为大于0的正整数");
      p.a = df1;
      break;
    case RandomLaw::F:
      if (!readInteger(req.param1, df1)) return refusal("请输入有效自由度1");
      if (!readInteger(req.param2, df2)) return refusal("请输入有效自由度2");
      if (df1 <= 1 || df2 <= 1) return refusal("自由度应为大于1的正整数");
      p.a = df1;
      p.b = df2;
      break;
    case RandomLaw::Poisson:
      if (!readNumber(req.param1, p.a)) return refusal("请输入有效平均数");
      // Written as a negation so that NaN is refused too.
      if (!(p.a > 0)) return refusal("平均数应大于0");
      if (p.a > 1e9L) return refusal("平均数不能大于1000000000");
      break;
  }
  // Set only here, after every test has passed.
  p.ok = true;
  return p;
}

// The first offset cells of each column stay empty. On false, cols is left partly filled and
// should not be used.
bool drawRandomColumns(const RandomPlan& plan, std::uint32_t seed,
                       std::vector<std::vector<std::string>>& cols, int offset) {
  RandomSeed(seed);
  cols.assign(plan.g, {});
  const bool whole = plan.law == RandomLaw::Poisson;
  // One Drawer serves all columns, so a spare normal value left by one column starts the next.
  Drawer draw(plan);
  for (auto& col : cols) {
    col.resize(static_cast<size_t>(offset) + plan.n);
    for (size_t j = offset; j < col.size(); ++j) {
      const double v = draw.next();
      if (!std::isfinite(v)) return false;
      col[j] = roundedText(v, whole ? 0 : plan.d);
    }
  }
  return true;
}
