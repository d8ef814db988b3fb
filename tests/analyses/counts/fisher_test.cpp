// Fisher's exact test: the table probabilities and the one- and two-sided
// sums, and the Fisher page.
//
// Reference values: R 4.x.
//   one-sided: fisher.test(matrix(c(a,c,b,d),2), alternative = "greater" when
//              a*d - b*c >= 0, else "less")$p.value
//   two-sided: the sum over all tables with the observed margins whose
//              |a*d - b*c| is at least the observed one and whose dhyper()
//              probability is at most the observed one times (1 + 1e-7):
//     fr <- function(a,b,c,d){ r1<-a+b; r2<-c+d; c1<-a+c; N<-r1+r2
//       x<-max(0,c1-r2):min(r1,c1); p<-dhyper(x,r1,r2,c1); D<-x*N-r1*c1
//       p0<-dhyper(a,r1,r2,c1); D0<-a*N-r1*c1; keep<-p<=p0*(1+1e-7)
//       sum(p[keep & abs(D)>=abs(D0)]) }
#include "analyses/counts/fisher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

struct FisherCase {
  int64_t a, b, c, d;
  double one, two;   // R, full precision
};

const FisherCase kFisher[] = {
    {1, 9, 11, 3, 0.0013797280926100422, 0.0027594561852200858},
    {3, 1, 1, 3, 0.24285714285714288, 0.48571428571428582},
    {0, 5, 5, 0, 0.003968253968253968, 0.0079365079365079361},
    {12, 8, 5, 15, 0.026775496297187052, 0.053550992594374146},
    {0, 0, 3, 4, 1, 1},
    {2, 2, 5, 7, 0.60769230769230764, 1.0},
    // mirror tables: equal probabilities that floating point makes unequal
    {19, 1, 14, 6, 0.045738045738045782, 0.091476091476091551},
    {6, 14, 14, 6, 0.012822388471660659, 0.025644776943321301},
    {30, 20, 25, 35, 0.042176753438720495, 0.084353506877440934},
    {10, 490, 20, 495, 0.055504135501560428, 0.094868602836662611},
    {250, 257, 260, 248, 0.29687122309357333, 0.57228959535095725},
    {7, 2, 3, 8, 0.034889259347463696, 0.069778518694927349},
    {0, 10, 0, 10, 1, 1},
    {1, 0, 0, 1, 0.5, 1.0},
    {4, 0, 0, 0, 1, 1},
    // totals close to N: the factorial products alone would overflow
    {985, 5, 5, 5, 7.5371278747061794e-09, 7.5371278747061794e-09},
    {100, 3, 2, 90, 3.178668974128117e-49, 3.1786689741281284e-49},
    {500, 7, 6, 502, 4.3399940933124934e-276, 4.39196861223526e-276},
};

TEST(Fisher, MatchesReferenceProbabilities) {
  for (const auto& k : kFisher) {
    SCOPED_TRACE(::testing::Message() << k.a << "," << k.b << "," << k.c << "," << k.d);
    const Tfisherrec r = fisher(k.a, k.b, k.c, k.d);
    EXPECT_NEAR(static_cast<double>(r.onesided), k.one, 1e-12 * k.one + 1e-300);
    EXPECT_NEAR(static_cast<double>(r.twosided), k.two, 1e-12 * k.two + 1e-300);
    EXPECT_LE(r.onesided, 1.0L);
    EXPECT_LE(r.twosided, 1.0L);
  }
}

TEST(Fisher, DoesNotDependOnTheOrientationOfTheTable) {
  // transposing, or swapping both rows and columns, keeps every probability
  for (const auto& k : kFisher) {
    const Tfisherrec r = fisher(k.a, k.b, k.c, k.d);
    const Tfisherrec t = fisher(k.a, k.c, k.b, k.d);
    const Tfisherrec s = fisher(k.d, k.c, k.b, k.a);
    EXPECT_NEAR(static_cast<double>(t.twosided), static_cast<double>(r.twosided),
                1e-12 * static_cast<double>(r.twosided));
    EXPECT_NEAR(static_cast<double>(s.twosided), static_cast<double>(r.twosided),
                1e-12 * static_cast<double>(r.twosided));
    EXPECT_NEAR(static_cast<double>(s.onesided), static_cast<double>(r.onesided),
                1e-12 * static_cast<double>(r.onesided));
  }
}

TEST(Fisher, TableProbabilityIsHypergeometric) {
  // R: dhyper(12, 20, 20, 17) ; dhyper(985, 990, 10, 990)
  EXPECT_NEAR(static_cast<double>(qqglpz(12, 8, 5, 15)), 0.022010442032688985, 1e-14);
  EXPECT_NEAR(static_cast<double>(qqglpz(985, 5, 5, 5)), 7.5053380721210341e-09, 1e-20);
  EXPECT_EQ(qqglpz(-1, 2, 3, 4), 0.0L);
}

TEST(Fisher, TablesFarBeyondThePageLimit) {
  // Probabilities below the double range: compared as logarithms.
  // R: the same sums over dhyper(x, r1, r2, c1, log = TRUE), added by log-sum-exp
  struct Big {
    int64_t a, b, c, d;
    double lnOne, lnTwo;
  } big[] = {
      {3000, 1, 1, 3000, -4139.6802189004457, -4138.9870717198864},
      {4000, 1, 2, 4000, -5518.347213409128, -5518.3467136590234},
      {400000, 399000, 401000, 400500, -1.060626269297499, -0.36887493450188291},
      {50000, 49500, 49000, 50500, -12.493687977495075, -11.800540796935131},
  };
  for (const auto& k : big) {
    const auto t0 = std::chrono::steady_clock::now();
    const Tfisherrec r = fisher(k.a, k.b, k.c, k.d);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.5);
    ASSERT_GT(r.onesided, 0.0L);
    EXPECT_NEAR(static_cast<double>(std::log(r.onesided)), k.lnOne, 1e-9);
    EXPECT_NEAR(static_cast<double>(std::log(r.twosided)), k.lnTwo, 1e-9);
  }
}

TEST(Fisher, HugeTablesEndQuickly) {
  // below every floating-point range: 0; and no walk over all 10^8 tables
  const auto t0 = std::chrono::steady_clock::now();
  Tfisherrec r = fisher(123456, 7, 9, 200000);
  EXPECT_EQ(r.onesided, 0.0L);
  r = fisher(100000000, 99990000, 100010000, 100005000);
  EXPECT_GT(r.twosided, 0.0L);
  EXPECT_LE(r.twosided, 1.0L);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
}

TEST(Fisher, NegativeCellsGiveZero) {
  const Tfisherrec r = fisher(-1, 5, 3, 2);
  EXPECT_EQ(r.onesided, 0.0L);
  EXPECT_EQ(r.twosided, 0.0L);
}

TEST(Fisher, LargestPageTableIsFast) {
  const auto t0 = std::chrono::steady_clock::now();
  const Tfisherrec r = fisher(250, 257, 260, 248);
  const auto dt = std::chrono::steady_clock::now() - t0;
  EXPECT_GT(r.twosided, 0.5L);
  EXPECT_LT(std::chrono::duration<double>(dt).count(), 0.05);
}

// ---- the page ----

std::string pageHtml(ReportEnv& env, const std::string& body) {
  return env.html_head() + body + "</tr></table><br><br>" + env.example_note +
         "</table></body></html>";
}

struct PageCase {
  const char *a, *b, *c, *d;
  const char* two;   // printed with p_dec = 4 (values from the table above)
  const char* one;
};

TEST(FisherPage, ReportsRoundedProbabilities) {
  const PageCase cases[] = {
      {"1", "9", "11", "3", "0.0028", "0.0014"},   {"3", "1", "1", "3", "0.4857", "0.2429"},
      {"0", "5", "5", "0", "0.0079", "0.004"},     {"12", "8", "5", "15", "0.0536", "0.0268"},
      {"0", "0", "3", "4", "1", "1"},              {"19", "1", "14", "6", "0.0915", "0.0457"},
      {" 2 ", "2", "5", "7", "1", "0.6077"},       {"250", "257", "260", "248", "0.5723", "0.2969"},
  };
  for (const auto& k : cases) {
    ReportEnv env;
    const FisherPageResult r = fisherPage(k.a, k.b, k.c, k.d, env);
    EXPECT_TRUE(r.res.ok);
    EXPECT_TRUE(r.res.message.empty());
    const std::string body = ReportEnv::table_open_99() +
                             "<tr><td colspan=\"2\">Fisher精确检验</td></tr>"
                             "<tr><td>P(双侧)</td><td>" + std::string(k.two) +
                             "</td></tr><tr><td>P(单侧)</td><td>" + k.one + "</td></tr>";
    EXPECT_EQ(r.res.html, pageHtml(env, body)) << k.a << "," << k.b << "," << k.c << "," << k.d;
  }
}

TEST(FisherPage, WritesTheMargins) {
  ReportEnv env;
  const FisherPageResult r = fisherPage("12", "8", "5", "15", env);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"fisherEdit3", "20"}, {"fisherEdit6", "20"}, {"fisherEdit7", "17"},
      {"fisherEdit8", "23"}, {"fisherEdit9", "40"}};
  EXPECT_EQ(r.boxes, want);
}

TEST(FisherPage, SizeLimit) {
  ReportEnv env;
  // N = 1015 is still computed
  FisherPageResult r = fisherPage("500", "7", "6", "502", env);
  EXPECT_NE(r.res.html.find("<td>P(双侧)</td><td>0</td>"), std::string::npos);
  // N = 1016: the refusal line, margins still written
  r = fisherPage("500", "7", "6", "503", env);
  EXPECT_EQ(r.res.html, pageHtml(env, "Fisher‘s不适合样本量大的计算<br>"));
  EXPECT_TRUE(r.res.message.empty());
  ASSERT_EQ(r.boxes.size(), 5u);
  EXPECT_EQ(r.boxes[4].second, "1016");
  // sums beyond 64 bits: refusal line, no margins
  r = fisherPage("9223372036854775807", "1", "0", "0", env);
  EXPECT_EQ(r.res.html, pageHtml(env, "Fisher‘s不适合样本量大的计算<br>"));
  EXPECT_TRUE(r.boxes.empty());
}

TEST(FisherPage, RefusesWithMessageAndConsumesNote) {
  struct Bad {
    const char *a, *b, *c, *d, *msg;
  } bad[] = {
      {"", "1", "2", "3", "请输入有效整数"},   {"1.5", "1", "2", "3", "请输入有效整数"},
      {"1", "x", "2", "3", "请输入有效整数"},  {"1", "2", "3", "1e2", "请输入有效整数"},
      {"-1", "2", "3", "4", "四格表的数值不能为负数"},
      {"1", "2", "3", "-4", "四格表的数值不能为负数"},
  };
  for (const auto& k : bad) {
    ReportEnv env;
    env.example_note = "<p>note</p>";
    const FisherPageResult r = fisherPage(k.a, k.b, k.c, k.d, env);
    EXPECT_FALSE(r.res.ok);
    EXPECT_EQ(r.res.message, k.msg);
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(r.res.html, env.html_head() + "</tr></table><br><br><p>note</p></table></body></html>");
    EXPECT_TRUE(env.example_note.empty());
  }
}

}  // namespace
