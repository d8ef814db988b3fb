#include "analyses/counts/fisher.h"

#include <cmath>
#include <vector>

#include "analyses/counts/textnum.h"

namespace {

// ln(n!) for n = 0..N.
std::vector<long double> logFactorials(int64_t N) {
  std::vector<long double> lf(static_cast<size_t>(N) + 1);
  for (int64_t i = 0; i <= N; ++i) lf[i] = std::lgamma(static_cast<long double>(i) + 1.0L);
  return lf;
}

bool anyNegative(int64_t a, int64_t b, int64_t c, int64_t d) {
  return a < 0 || b < 0 || c < 0 || d < 0;
}

// Tables of a size whose enumeration would not end in reasonable time.
constexpr int64_t kMaxCell = int64_t(1) << 40;

}  // namespace

long double qqglpz(int64_t a, int64_t b, int64_t c, int64_t d) {
  if (anyNegative(a, b, c, d) || a > kMaxCell || b > kMaxCell || c > kMaxCell || d > kMaxCell)
    return 0;
  auto lf = [](int64_t n) { return std::lgamma(static_cast<long double>(n) + 1.0L); };
  const long double l = lf(a + b) + lf(c + d) + lf(a + c) + lf(b + d) -
                        (lf(a) + lf(b) + lf(c) + lf(d) + lf(a + b + c + d));
  return std::exp(l);
}

Tfisherrec fisher(int64_t a, int64_t b, int64_t c, int64_t d) {
  Tfisherrec r;
  if (anyNegative(a, b, c, d)) return r;
  if (a > kMaxCell || b > kMaxCell || c > kMaxCell || d > kMaxCell) return r;
  const int64_t r1 = a + b, r2 = c + d, c1 = a + c, N = a + b + c + d;
  const std::vector<long double> lf = logFactorials(N);
  const long double lconst = lf[r1] + lf[r2] + lf[c1] + lf[b + d] - lf[N];
  // ln P of the table whose first cell is x (margins fixed)
  auto lp = [&](int64_t x) {
    return lconst - (lf[x] + lf[r1 - x] + lf[c1 - x] + lf[r2 - c1 + x]);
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
  const int64_t lo = c1 - r2 > 0 ? c1 - r2 : 0;
  const int64_t hi = r1 < c1 ? r1 : c1;
  long double one = 0, two = 0;
  for (int64_t x = lo; x <= hi; ++x) {
    const long double l = lp(x);
    if (l > lim) continue;
    const long double p = std::exp(l);
    const __int128 Di = D(x);
    const __int128 absDi = Di < 0 ? -Di : Di;
    if (D0 >= 0 ? Di >= D0 : Di <= D0) one += p;
    if (absDi >= absD0) two += p;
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
  int64_t a = 0, b = 0, c = 0, d = 0;
  std::string html = env.html_head();
  if (!counts::parseInt64(sa, a) || !counts::parseInt64(sb, b) || !counts::parseInt64(sc, c) ||
      !counts::parseInt64(sd, d)) {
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
