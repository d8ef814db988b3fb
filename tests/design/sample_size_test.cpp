// Sample-size estimation.  Reference sizes from R 4.x with the textbook
// formulas (z from qnorm, e.g. one mean:
//   ceiling(((qnorm(0.975) + qnorm(0.9)) * 12 / 5)^2 + qnorm(0.975)^2 / 2)
// two means: n2 = ceiling((1/k + 1) * ((za + zb) * s / d)^2 + za^2 / 4),
// n1 = ceiling(n2 * k); the rates alike with p (1 - p) in place of s^2).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "design/sample_size.h"

namespace {

// Fills a page as the user would, with every entry as text. The rates are percentages, so 60 means
// 60%. The mode that reads delta has no argument here: a test sets knownMeans and delta on the
// returned input.
SizeInput page(SizeDesign d, const std::string& first, const std::string& second,
               const std::string& sigma = "", const std::string& ratio = "1",
               const std::string& alpha = "0.05", const std::string& beta = "0.20",
               const std::string& sides = "双侧") {
  SizeInput in;
  in.design = d;
  in.first = first;
  in.second = second;
  in.sigma = sigma;
  in.ratio = ratio;
  in.alpha = alpha;
  in.beta = beta;
  in.sides = sides;
  return in;
}

// The cells of one beta row of the report table, in alpha order.
std::vector<std::string> tableRow(const std::string& html, const std::string& beta) {
  // The label cell is optional in the pattern because only the first beta row carries it; the
  // other three begin directly with their beta.
  const std::regex row("<tr>(?:<td rowspan=\"4\">[^<]*</td>)?<td>" + beta +
                       "</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
  std::smatch m;
  // An absent row gives an empty vector, so the comparison with four expected cells fails cleanly.
  if (!std::regex_search(html, m, row)) return {};
  // m[0] is the whole match, so the four cells start at m[1].
  return {m[1], m[2], m[3], m[4]};
}

// n2 is 0 for the one-sample designs. In the two-sample designs a table cell reads n1+n2, as in
// "81+54".
struct Case {
  const char* what;
  SizeInput in;
  long long n1, n2;
  std::vector<std::vector<std::string>> rows;   // beta 0.20, 0.10, 0.05, 0.01
};

}  // namespace

// The alpha and beta of the page choose only n1 and n2; the table covers its own four alphas and
// four betas. Two means, with z values 1.960 and 0.842: (2.802 * 10 / 5)^2 is about 31.4, times
// 1/1.5 + 1 gives 52.3, plus 0.96 gives 53.3, so n2 is 54 and n1 is 54 * 1.5 = 81. The same pair
// stands in the table at beta 0.20 and alpha 0.05, the third cell of the first row.
TEST(SampleSize, WorkedExamplesAndTheirTables) {
  const ReportEnv env;
  // The ratio is left empty on purpose: a design with one sample must not ask for it.
  SizeInput oneMean = page(SizeDesign::OneMean, "10", "15", "12", "", "0.05", "0.10");
  const Case cases[] = {
      {"one mean", oneMean, 63, 0,
       {{"27", "37", "48", "71"}, {"39", "51", "63", "90"}, {"51", "64", "77", "106"},
        {"76", "93", "108", "142"}}},
      {"one rate", page(SizeDesign::OneRate, "60", "70"), 189, 0,
       {{"109", "149", "189", "281"}, {"158", "206", "253", "358"}, {"206", "260", "312", "428"},
        {"313", "379", "441", "577"}}},
      {"two means", page(SizeDesign::TwoMeans, "50", "55", "10", "1.5"), 81, 54,
       {{"47+31", "63+42", "81+54", "120+80"}, {"68+45", "87+58", "108+72", "152+101"},
        {"87+58", "110+73", "132+88", "182+121"}, {"132+88", "159+106", "186+124", "243+162"}}},
      {"two rates", page(SizeDesign::TwoRates, "35", "50"), 167, 167,
       {{"96+96", "132+132", "167+167", "248+248"}, {"140+140", "182+182", "223+223", "316+316"},
        {"182+182", "230+230", "276+276", "379+379"}, {"277+277", "335+335", "390+390", "510+510"}}},
  };
  // The order must match the rows of each case, since one index walks both.
  const char* betas[] = {"0.20", "0.10", "0.05", "0.01"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SizeResult r = sampleSize(c.in, env);
    ASSERT_TRUE(r.res.ok) << r.res.message;
    EXPECT_EQ(r.n1, c.n1);
    EXPECT_EQ(r.n2, c.n2);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(tableRow(r.res.html, betas[b]), c.rows[b]) << betas[b];
  }
}

TEST(SampleSize, ReportTableIsWellFormed) {
  const SizeResult r = sampleSize(page(SizeDesign::TwoMeans, "50", "55", "10", "1.5"), ReportEnv{});
  ASSERT_TRUE(r.res.ok);
  const std::string& h = r.res.html;
  EXPECT_NE(h.find("<td colspan=\"6\">样本量估算表(两样本均数-双侧)</td>"), std::string::npos);
  EXPECT_NE(h.find("<td colspan=\"2\" rowspan=\"2\">&nbsp;</td><td colspan=\"4\">Ⅰ类错误概率-α</td>"),
            std::string::npos);
  // This row has no cell for the beta side, because the blank corner cell above it spans two rows.
  EXPECT_NE(h.find("<tr><td>0.20</td><td>0.10</td><td>0.05</td><td>0.01</td></tr>"),
            std::string::npos);
  // the beta label spans exactly its four rows, in the first of them
  EXPECT_NE(h.find("<tr><td rowspan=\"4\">Ⅱ类错误概率-β</td><td>0.20</td>"), std::string::npos);
  // Counts the occurrences of a text in the report, searching on from one character past the last
  // hit.
  auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t p = h.find(s); p != std::string::npos; p = h.find(s, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<tr>"), count("</tr>"));
  // Title, alpha label, alpha values and four beta rows make seven.
  EXPECT_EQ(count("<tr>"), 7u);
  EXPECT_EQ(count("<table"), count("</table>"));
  // The closing tags are 8 + 7 + 7 = 22 characters long, and nothing may follow them.
  EXPECT_EQ(h.substr(h.size() - 22), "</table></body></html>");
}

TEST(SampleSize, SidesAlphaAndDifferenceMode) {
  const ReportEnv env;
  // one-sided: R ceiling(((qnorm(0.95) + qnorm(0.9)) * 12 / 5)^2 + qnorm(0.95)^2 / 2) = 51
  SizeInput one = page(SizeDesign::OneMean, "10", "15", "12", "", "0.05", "0.10", "单侧");
  EXPECT_EQ(sampleSize(one, env).n1, 51);
  // alpha 0.025 (not in the table): 75 in the box, the table keeps its four alphas
  SizeInput a = page(SizeDesign::OneMean, "10", "15", "12", "", "0.025", "0.10");
  const SizeResult ra = sampleSize(a, env);
  // The size before rounding is about 74.0005: (2.2414 + 1.2816) * 2.4 squared is 71.4886, plus
  // 2.5119. A coarse normal quantile, or too wide a tolerance in the ceiling, would give 74 here.
  EXPECT_EQ(ra.n1, 75);
  EXPECT_EQ(ra.res.html.find("<td>0.025</td>"), std::string::npos);
  // sides text with a trailing blank is accepted and printed trimmed
  SizeInput b = page(SizeDesign::OneMean, "10", "15", "12", "", "0.05", "0.10", "双侧 ");
  const SizeResult rb = sampleSize(b, env);
  EXPECT_EQ(rb.n1, 63);
  EXPECT_NE(rb.res.html.find("(单样本均数-双侧)</td>"), std::string::npos);
  // difference mode reads delta, not the means (negative differences alike)
  SizeInput d = page(SizeDesign::TwoMeans, "junk", "junk", "10", "1.5");
  // Both means hold text that is no number, so the calls succeed only if this mode leaves them
  // unread.
  d.knownMeans = false;
  d.delta = "5";
  EXPECT_EQ(sampleSize(d, env).n2, 54);
  // The difference enters the formula squared, so its sign cannot change the size.
  d.delta = "-5";
  EXPECT_EQ(sampleSize(d, env).n1, 81);
}

// n2 = 50 and k = 1.1: n1 = 55 (50 x 1.1 is 55.000000000000007 in double).
// R: n2 = ceiling(2.1/1.1 * ((qnorm(0.975) + qnorm(0.8)) * 9 / 5)^2 + qnorm(0.975)^2/4) = 50.
TEST(SampleSize, CeilingOfAnExactProductIsNotRaised) {
  const SizeResult r = sampleSize(page(SizeDesign::TwoMeans, "55", "50", "9", "1.1"), ReportEnv{});
  ASSERT_TRUE(r.res.ok);
  EXPECT_EQ(r.n2, 50);
  EXPECT_EQ(r.n1, 55);
  // A plain ceiling would raise the tiny excess of this product to 56. The two checks after it
  // bound the tolerance: an excess of 0.01 still counts as a further subject, and 0.3 does not
  // fall to 0.
  EXPECT_EQ(ceilSize(50 * 1.1), 55);
  EXPECT_EQ(ceilSize(55.01L), 56);
  EXPECT_EQ(ceilSize(0.3L), 1);
}

// Each case spoils one field of an otherwise valid page, so its message belongs to that field. The
// last one has a difference of 1e-7, which would need (2.80 * 12 / 1e-7)^2, about 1.1e17 subjects;
// it is refused although a long long could hold that number.
TEST(SampleSize, Refusals) {
  const ReportEnv env;
  struct R {
    SizeInput in;
    const char* message;
  };
  // The input is taken by value, so a change stays in its own case and the shared base pages
  // remain valid.
  auto with = [](SizeInput in, auto f) {
    f(in);
    return in;
  };
  const SizeInput mean = page(SizeDesign::OneMean, "10", "15", "12");
  const SizeInput two = page(SizeDesign::TwoMeans, "50", "55", "10", "1.5");
  const SizeInput rate = page(SizeDesign::OneRate, "60", "70");
  const SizeInput rates = page(SizeDesign::TwoRates, "35", "50");
  const R cases[] = {
      {with(mean, [](SizeInput& i) { i.alpha = "a"; }), "α有误"},
      {with(mean, [](SizeInput& i) { i.alpha = "1"; }), "α应为0与1之间的小数"},
      {with(mean, [](SizeInput& i) { i.alpha = "0"; }), "α应为0与1之间的小数"},
      {with(mean, [](SizeInput& i) { i.beta = ""; }), "β有误"},
      {with(mean, [](SizeInput& i) { i.beta = "-0.2"; }), "β应为0与1之间的小数"},
      {with(mean, [](SizeInput& i) { i.first = "x"; }), "总体均数μ0有误"},
      {with(mean, [](SizeInput& i) { i.second = ""; }), "检验平均数μ1有误"},
      {with(mean, [](SizeInput& i) { i.second = "10"; }), "均数误差δ不能为0"},
      {with(mean, [](SizeInput& i) { i.knownMeans = false; }), "平均数误差δ有误"},
      {with(mean, [](SizeInput& i) { i.sigma = "0"; }), "标准差σ应大于0"},
      {with(mean, [](SizeInput& i) { i.sigma = "-3"; }), "标准差σ应大于0"},
      {with(mean, [](SizeInput& i) { i.sides = "两侧"; }), "双侧/单侧值有误"},
      {with(rate, [](SizeInput& i) { i.first = "0"; }), "总体率π0应大于0且小于100"},
      {with(rate, [](SizeInput& i) { i.second = "60"; }), "样本率π1不能等于总体率π0"},
      {with(two, [](SizeInput& i) { i.ratio = "0"; }), "两样本量比率应大于0"},
      {with(two, [](SizeInput& i) { i.ratio = ""; }), "两样本量比率有误"},
      {with(two, [](SizeInput& i) { i.second = "50"; }), "两样本均数差δ不能为0"},
      {with(rates, [](SizeInput& i) { i.second = "120"; }), "样本2比例p2应在0与100之间"},
      {with(rates, [](SizeInput& i) { i.second = "35"; }), "样本1比例p1不能等于样本2比例p2"},
      {with(mean, [](SizeInput& i) { i.second = "10.0000001"; }),
       "所需样本量超出计算范围，请检查输入的参数"},
  };
  for (const auto& c : cases) {
    const SizeResult r = sampleSize(c.in, env);
    EXPECT_FALSE(r.res.ok) << c.message;
    EXPECT_EQ(r.res.message, c.message);
    // A refusal must carry no report, not even a partly built one.
    EXPECT_TRUE(r.res.html.empty());
  }
}
