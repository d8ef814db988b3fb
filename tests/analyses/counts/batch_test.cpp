// The batch computation of two-by-two tables.
// Reference values: R 4.x, named at each table: chisq.test(m, correct =
// FALSE / TRUE), pchisq, fisher.test, mcnemar.test; kappa by its formula
// (po - pe)/(1 - pe) computed in R.
#include "analyses/counts/batch.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using batch::Results;

const Decimals kDec{4, 4, 2};

TEST(BatchTables, IndependentSamples) {
  struct Case {
    long double a, b, c, d;
    Results want;
  } cases[] = {
      // min T = 8.5: chisq.test(correct = FALSE) 5.012788, fisher.test 0.05355
      {12, 8, 5, 15, {"5.0128", "0.0252", "0.01<p<0.05", "0.0536"}},
      // n = 44, min T = 4.3: Yates 4.375274, pchisq(4.3753) 0.0365, fisher 0.02269
      {1, 20, 8, 15, {"4.3753(校正)", "0.0365", "0.01<p<0.05", "0.0227"}},
      // n = 24 < 40, min T = 5: fisher 0.002759
      {1, 9, 11, 3, {"n<40", "", "", "0.0028"}},
      // min T = 0.41 < 1: fisher 0.4118
      {0, 30, 1, 20, {"T<1", "", "", "0.4118"}},
      // n < 40 and min T < 1: "T<1" alone; fisher 0.4444
      {0, 5, 1, 3, {"T<1", "", "", "0.4444"}},
      // n = 1015: no Fisher value; chisq 0.3205638, P 0.5712
      {300, 300, 200, 215, {"0.3206", "0.5712", "p>0.05", ""}},
      // chisq 9.090909, P 0.0026, fisher 0.0046
      {30, 20, 15, 35, {"9.0909", "0.0026", "p<0.01", "0.0046"}},
      // no observations: nothing is defined
      {0, 0, 0, 0, {"n<40", "", "", "-"}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(batch::jssgbkf(k.a, k.b, k.c, k.d, kDec), k.want)
        << double(k.a) << " " << double(k.b) << " " << double(k.c) << " " << double(k.d);
}

TEST(BatchTables, PValuesOnTheLevelsGetTheirRangeText) {
  const Decimals two{2, 2, 2};
  // chisq 3.93 -> pchisq 0.0474 -> 0.05, fisher.test 0.0652;
  // chisq 6.9 -> 0.0086 -> 0.01, fisher.test 0.0149
  EXPECT_EQ(batch::jssgbkf(54, 46, 40, 60, two), (Results{"3.93", "0.05", "p=0.05", "0.07"}));
  EXPECT_EQ(batch::jssgbkf(28, 22, 15, 35, two), (Results{"6.9", "0.01", "p=0.01", "0.01"}));
  EXPECT_EQ(batch::rangeText(0.0501L), "p>0.05");
  EXPECT_EQ(batch::rangeText(0.0499L), "0.01<p<0.05");
  EXPECT_EQ(batch::rangeText(0.0099L), "p<0.01");
}

TEST(BatchTables, PairedSamples) {
  struct Case {
    long double a, b, c, d;
    Results want;
  } cases[] = {
      // b + c = 39: mcnemar.test(correct = TRUE) 2.5641, P 0.1093; kappa -0.0335
      {10, 25, 14, 30, {"2.5641(校正)", "0.1093", "p>0.05", "-0.0335"}},
      // b + c = 40: mcnemar.test(correct = FALSE) 3.6, P 0.0578; kappa -0.0417
      {10, 26, 14, 30, {"3.6", "0.0578", "p>0.05", "-0.0417"}},
      // no discordant pairs: no McNemar statistic; kappa 1
      {20, 0, 0, 30, {"-", "-", "", "1"}},
      // every pair in one cell: pe = 1, kappa undefined
      {25, 0, 0, 0, {"-", "-", "", "-"}},
      {0, 0, 0, 0, {"-", "-", "", "-"}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(batch::jspdzlkf(k.a, k.b, k.c, k.d, kDec), k.want)
        << double(k.a) << " " << double(k.b) << " " << double(k.c) << " " << double(k.d);
}

TEST(BatchTables, FisherTest) {
  struct Case {
    long double a, b, c, d;
    Results want;
  } cases[] = {
      // fisher.test: two-sided 0.002759, one-sided (less) 0.001380
      {1, 9, 11, 3, {"0.0028", "p<0.01", "0.0014", "p<0.01"}},
      // two-sided 0.05355, one-sided (greater) 0.02678
      {12, 8, 5, 15, {"0.0536", "p>0.05", "0.0268", "0.01<p<0.05"}},
      // cells taken as whole numbers, halves up: 0.5 -> 1 as in 1, 9, 11, 3
      {0.5L, 9, 11, 3, {"0.0028", "p<0.01", "0.0014", "p<0.01"}},
      {300, 300, 200, 215, {"", "", "", ""}},
      {0, 0, 0, 0, {"-", "", "-", ""}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(batch::jsqqglkf(k.a, k.b, k.c, k.d, kDec), k.want) << double(k.a);
}

// An input grid as a map of (column, row) to text.
struct Grid {
  std::map<std::pair<int, int>, std::string> cells;
  void table(int g, std::string a, std::string b, std::string c, std::string d) {
    cells[{2, 2 * g - 1}] = a;
    cells[{3, 2 * g - 1}] = b;
    cells[{2, 2 * g}] = c;
    cells[{3, 2 * g}] = d;
  }
  batch::InputCell reader() const {
    return [this](int col, int row) {
      auto it = cells.find({col, row});
      return it == cells.end() ? std::string() : it->second;
    };
  }
};

TEST(BatchRun, LayoutOfTheResults) {
  Grid in;
  in.table(1, "12", "8", "5", "15");
  in.table(2, "1", "", "11", "3");   // an empty cell counts as 0 and gets "0"
  in.cells[{2, 5}] = "7";            // row 5 without its partner is ignored
  const batch::Run r = batch::run(batch::Method::Independent, in.reader(), kDec);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.status, "计算完成");
  EXPECT_EQ(r.tables, 2);
  EXPECT_EQ(r.titles, (std::array<std::string, 4>{"卡方值", "P值", "P值范围", "Fisher"}));
  ASSERT_EQ(r.rows.size(), 6u);
  using Row = std::array<std::string, batch::kResultCols>;
  EXPECT_EQ(r.rows[0], (Row{"1", "1", "12", "8", "20", "", "", "", ""}));
  EXPECT_EQ(r.rows[1], (Row{"", "2", "5", "15", "20", "", "", "", ""}));
  EXPECT_EQ(r.rows[2], (Row{"", "合计", "17", "23", "40", "5.0128", "0.0252", "0.01<p<0.05",
                            "0.0536"}));
  // table 2 fills result rows 4 to 6; min T = 0.2; fisher.test(matrix(c(1, 11, 0, 3), 2)) = 1
  EXPECT_EQ(r.rows[3][0], "2");
  EXPECT_EQ(r.rows[3][3], "0");
  EXPECT_EQ(r.rows[5], (Row{"", "合计", "12", "3", "15", "T<1", "", "", "1"}));
  ASSERT_EQ(r.input.size(), 1u);
  EXPECT_EQ(r.input[0].col, 3);
  EXPECT_EQ(r.input[0].row, 3);
  EXPECT_EQ(r.input[0].text, "0");
}

TEST(BatchRun, StopsAndRefusals) {
  // the first cell empty: nothing computed
  Grid empty;
  empty.table(1, " ", "8", "5", "15");
  batch::Run r = batch::run(batch::Method::Fisher, empty.reader(), kDec);
  EXPECT_EQ(r.message, "请从第一个单元格开始输入数据。");
  EXPECT_EQ(r.tables, 0);
  EXPECT_NE(r.status, "正在计算，请稍后...");
  EXPECT_EQ(r.titles[0], "双侧P值");

  // a blank column-2 cell ends the run; table 3 is not reached
  Grid gap;
  gap.table(1, "1", "9", "11", "3");
  gap.table(2, "5", "5", "", "5");
  gap.table(3, "1", "9", "11", "3");
  r = batch::run(batch::Method::Fisher, gap.reader(), kDec);
  EXPECT_EQ(r.tables, 1);
  EXPECT_EQ(r.message, "");

  // text that is not a number stops the run at its table, named in the message
  Grid bad;
  bad.table(1, "1", "9", "11", "3");
  bad.table(2, "5", "x5", "6", "5");
  bad.table(3, "1", "9", "11", "3");
  r = batch::run(batch::Method::Paired, bad.reader(), kDec);
  EXPECT_EQ(r.tables, 1);
  EXPECT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.message, "第2组数据中有非数值：“x5”");
  EXPECT_EQ(r.status, "已计算1组；第2组数据有误，计算停止");

  Grid negative;
  negative.table(1, "1", "-9", "11", "3");
  r = batch::run(batch::Method::Independent, negative.reader(), kDec);
  EXPECT_EQ(r.tables, 0);
  EXPECT_EQ(r.message, "第1组数据中有负数：-9");
}

TEST(BatchRun, HundredTables) {
  Grid in;
  for (int g = 1; g <= 100; ++g) in.table(g, std::to_string(g), "9", "11", "3");
  const batch::Run r = batch::run(batch::Method::Independent, in.reader(), kDec);
  EXPECT_EQ(r.tables, 100);
  ASSERT_EQ(r.rows.size(), size_t(batch::kResultRows));
  EXPECT_EQ(r.rows[297][0], "100");
  EXPECT_EQ(r.rows[299][4], "123");
}

}  // namespace
