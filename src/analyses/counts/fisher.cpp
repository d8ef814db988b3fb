#include "analyses/counts/fisher.h"

#include <algorithm>
#include <cmath>

#include "app/core/sheet_numtest.h"

namespace {

bool anyNegative(int64_t a, int64_t b, int64_t c, int64_t d) {
  return a < 0 || b < 0 || c < 0 || d < 0;
}

// Largest cell computed: the walk over the tables near the observed one
// grows with the square root of N and stays well under a second here.
constexpr int64_t kMaxCell = int64_t(1) << 31;

bool tooLarge(int64_t a, int64_t b, int64_t c, int64_t d) {
  return a > kMaxCell || b > kMaxCell || c > kMaxCell || d > kMaxCell;
}

long double lfac(int64_t n) { return std::lgamma(static_cast<long double>(n) + 1.0L); }

}  // namespace

long double qqglpz(int64_t a, int64_t b, int64_t c, int64_t d) {
  if (anyNegative(a, b, c, d) || tooLarge(a, b, c, d)) return 0;
  const long double l = lfac(a + b) + lfac(c + d) + lfac(a + c) + lfac(b + d) -
                        (lfac(a) + lfac(b) + lfac(c) + lfac(d) + lfac(a + b + c + d));
  return std::exp(l);
}

Tfisherrec fisher(int64_t a, int64_t b, int64_t c, int64_t d) {
  Tfisherrec r;
  if (anyNegative(a, b, c, d) || tooLarge(a, b, c, d)) return r;
  const int64_t r1 = a + b, r2 = c + d, c1 = a + c, N = a + b + c + d;
  const long double lconst = lfac(r1) + lfac(r2) + lfac(c1) + lfac(b + d) - lfac(N);
  // ln P of the table whose first cell is x (margins fixed)
  auto lp = [&](int64_t x) {
    return lconst - (lfac(x) + lfac(r1 - x) + lfac(c1 - x) + lfac(r2 - c1 + x));
  };
  // a*d - b*c of that table is x*N - r1*c1
  const __int128 rc = static_cast<__int128>(r1) * c1;
  auto D = [&](int64_t x) { return static_cast<__int128>(x) * N - rc; };
  const __int128 D0 = D(a);
  const __int128 absD0 = D0 < 0 ? -D0 : D0;
  const long double lp0 = lp(a);
  // A probability equal to the observed one within a relative 1e-7 counts as
  // not larger: mirror tables are equally probable in exact arithmetic.
  const long double lim = lp0 + 1e-7L;
  // The probabilities rise up to the mode and fall after it (log-concave),
  // so the tables not more probable than the observed one form the two
  // tails [lo, xL] and [xR, hi].  Each tail is walked outwards from its
  // inner end and left once its probabilities are below e^-80 times the
  // observed one: the rest cannot change the sums (which hold the observed
  // table) in any printed digit.
  const long double cut = lp0 - 80;
  const int64_t lo = c1 - r2 > 0 ? c1 - r2 : 0;
  const int64_t hi = r1 < c1 ? r1 : c1;
  int64_t mode = static_cast<int64_t>(
      (static_cast<long double>(r1) + 1) * (static_cast<long double>(c1) + 1) / (N + 2));
  mode = std::clamp(mode, lo, hi);
  long double one = 0, two = 0;
  auto add = [&](int64_t x, long double l) {
    const long double p = std::exp(l);
    const __int128 Di = D(x);
    const __int128 absDi = Di < 0 ? -Di : Di;
    if (D0 >= 0 ? Di >= D0 : Di <= D0) one += p;
    if (absDi >= absD0) two += p;
  };
  // left tail: the largest x in [lo, mode] with lp(x) <= lim
  if (lp(lo) <= lim) {
    int64_t a0 = lo, b0 = mode;   // lp(a0) <= lim
    while (a0 < b0) {
      const int64_t m = a0 + (b0 - a0 + 1) / 2;
      if (lp(m) <= lim) a0 = m;
      else b0 = m - 1;
    }
    for (int64_t x = a0; x >= lo; --x) {
      const long double l = lp(x);
      if (l < cut) break;
      if (l <= lim) add(x, l);
    }
  }
  // right tail: the smallest x in [mode + 1, hi] with lp(x) <= lim
  if (mode < hi && lp(hi) <= lim) {
    int64_t a0 = mode + 1, b0 = hi;   // lp(b0) <= lim
    while (a0 < b0) {
      const int64_t m = a0 + (b0 - a0) / 2;
      if (lp(m) <= lim) b0 = m;
      else a0 = m + 1;
    }
    for (int64_t x = b0; x <= hi; ++x) {
      const long double l = lp(x);
      if (l < cut) break;
      if (l <= lim) add(x, l);
    }
  }
  // the sums of all tables may pass 1 by rounding
  r.onesided = one > 1 ? 1 : one;
  r.twosided = two > 1 ? 1 : two;
  return r;
}

FisherPageResult fisherPage(const std::string& sa, const std::string& sb, const std::string& sc,
                            const std::string& sd, ReportEnv& env) {
  FisherPageResult out;
  const std::string close = "</tr>";
  long long a = 0, b = 0, c = 0, d = 0;
  std::string html = env.html_head();
  if (!readInteger(sa, a) || !readInteger(sb, b) || !readInteger(sc, c) ||
      !readInteger(sd, d)) {
    out.res.message = "请输入有效整数";
    out.res.html = html + close + rep::tail(env);
    return out;
  }
  if (anyNegative(a, b, c, d)) {
    out.res.message = "四格表的数值不能为负数";
    out.res.html = html + close + rep::tail(env);
    return out;
  }
  int64_t r1, r2, c1, c2, N;
  const bool overflow = __builtin_add_overflow(a, b, &r1) | __builtin_add_overflow(c, d, &r2) |
                        __builtin_add_overflow(a, c, &c1) | __builtin_add_overflow(b, d, &c2) |
                        __builtin_add_overflow(r1, r2, &N);
  if (!overflow) {
    out.boxes = {{"fisherEdit3", std::to_string(r1)}, {"fisherEdit6", std::to_string(r2)},
                 {"fisherEdit7", std::to_string(c1)}, {"fisherEdit8", std::to_string(c2)},
                 {"fisherEdit9", std::to_string(N)}};
  }
  if (overflow || N > kFisherPageMaxN) {
    out.res.html = html + "Fisher‘s不适合样本量大的计算" + "<br>" + close + rep::tail(env);
    out.res.ok = true;
    return out;
  }
  const Tfisherrec f = fisher(a, b, c, d);
  const int pd = env.dec.p_dec;
  html += ReportEnv::table_open_99();
  html += rep::title("Fisher精确检验", 2);
  html += rep::row("P(双侧)", fmtr(pd, f.twosided));
  html += rep::row("P(单侧)", fmtr(pd, f.onesided));
  out.res.html = html + close + rep::tail(env);
  out.res.ok = true;
  return out;
}
