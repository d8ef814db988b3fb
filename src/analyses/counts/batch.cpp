/*
 * Turns a grid of two-by-two tables into result rows. The driver at the end walks the input two
 * rows at a time, checks the four cells and passes them to one of three calculators, whose four
 * strings go into the table's total row. The calculators round a statistic or P to the requested
 * decimals first, then take its text and range from the rounded number. An empty string leaves a
 * result column blank, while "-" marks an undefined value. An early stop still returns the tables
 * finished before it.
 */
#include "analyses/counts/batch.h"

#include <cmath>
#include <cstdint>

#include "analyses/counts/fisher.h"
#include "app/core/sheet_numtest.h"
#include "analyses/counts/twobytwo.h"

namespace batch {

namespace {

// Also true for an empty string, because the search then finds nothing and gives npos.
bool blank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// Cells rounded to whole numbers (halves up) for Fisher's test.
Tfisherrec fisherOf(long double a, long double b, long double c, long double d) {
  auto whole = [](long double x) { return static_cast<int64_t>(RoundFloat(0, x)); };
  return fisher(whole(a), whole(b), whole(c), whole(d));
}

}  // namespace

std::array<std::string, 4> titles(Method m) {
  switch (m) {
    case Method::Independent: return {"卡方值", "P值", "P值范围", "Fisher"};
    case Method::Paired: return {"卡方值", "P值", "P值范围", "Kappa"};
    case Method::Fisher: return {"双侧P值", "双侧P值范围", "单侧P值", "单侧P值范围"};
  }
  return {};
}

// The tests run from large to small, so each relies on the earlier ones having failed: 0.03 fails
// the first two and stops at "0.01<p<0.05".
std::string rangeText(long double p) {
  if (p > 0.05L) return "p>0.05";
  if (p == 0.05L) return "p=0.05";
  if (p > 0.01L) return "0.01<p<0.05";
  if (p == 0.01L) return "p=0.01";
  return "p<0.01";
}

Results jssgbkf(long double a, long double b, long double c, long double d, const Decimals& dec) {
  Results r;
  const long double n = ((a + b) + c) + d;
  if (n == 0) {
    // no observations: nothing is defined
    r[0] = "n<40";
    r[3] = "-";
    return r;
  }
  const long double minT = minExpected2x2(a, b, c, d);
  // Here only the first column gets a reason and the P columns stay empty. "T<1" wins when both
  // hold: n = 20 with a smallest expected count of 0.5 shows "T<1".
  if (n < 40 || minT < 1) {
    r[0] = minT < 1 ? "T<1" : "n<40";
  } else {
    const bool yates = minT < 5;
    // The P is taken from the rounded chi-square, so it agrees with the printed statistic.
    const long double chi = RoundFloat(dec.test_dec, chi2x2(a, b, c, d, yates));
    const long double p = kf2p(1, chi, dec.p_dec);
    r[0] = numtext(chi) + (yates ? "(校正)" : "");
    r[1] = numtext(p);
    r[2] = rangeText(p);
  }
  // Outside the branches above, so a table too small for chi-square still gets its exact P.
  if (n < kTwoByTwoFisherLimit) r[3] = fmtr(dec.p_dec, fisherOf(a, b, c, d).twosided);
  return r;
}

Results jspdzlkf(long double a, long double b, long double c, long double d, const Decimals& dec) {
  Results r;
  const long double s = b + c;
  if (s == 0) {
    // no discordant pairs: McNemar's statistic is 0/0
    r[0] = r[1] = "-";
  } else {
    const bool corrected = s < 40;
    // With b = 10 and c = 4, s is 14, so the correction applies: (6 - 1)^2 / 14 = 1.79 before
    // rounding.
    const long double diff = corrected ? std::fabs(b - c) - 1 : b - c;
    const long double chi = RoundFloat(dec.test_dec, diff * diff / s);
    const long double p = kf2p(1, chi, dec.p_dec);
    r[0] = numtext(chi) + (corrected ? "(校正)" : "");
    r[1] = numtext(p);
    r[2] = rangeText(p);
  }
  const long double N = ((a + b) + c) + d;
  // The margin products sum to N squared times the chance agreement. For 20, 5, 10, 15 that is
  // 1250 of 2500, so pe = 0.5, po = 0.7 and kappa = 0.4.
  const long double chance = (a + c) * (a + b) + (b + d) * (c + d);
  if (N == 0 || N * N - chance == 0) {
    // no pairs, or every pair in one cell of the diagonal (chance agreement 1)
    r[3] = "-";
  } else {
    const long double po = (a + d) / N, pe = chance / (N * N);
    r[3] = fmtr(dec.test_dec, (po - pe) / (1 - pe));
  }
  return r;
}

Results jsqqglkf(long double a, long double b, long double c, long double d, const Decimals& dec) {
  Results r;
  const long double N = ((a + b) + c) + d;
  // A table this large returns four empty strings, and the caller still counts it as computed.
  if (N >= kFisherPageMaxN) return r;
  if (N == 0) {
    r[0] = r[2] = "-";
    return r;
  }
  const Tfisherrec f = fisherOf(a, b, c, d);
  const long double two = RoundFloat(dec.p_dec, f.twosided);
  const long double one = RoundFloat(dec.p_dec, f.onesided);
  r[0] = numtext(two);
  r[1] = rangeText(two);
  r[2] = numtext(one);
  r[3] = rangeText(one);
  return r;
}

Run run(Method m, const InputCell& cell, const Decimals& dec) {
  Run out;
  out.titles = titles(m);
  if (blank(cell(2, 1))) {
    out.message = "请从第一个单元格开始输入数据。";
    out.status = "未计算";
    return out;
  }
  // Captures the result by reference, so the status reports the tables completed so far: an error
  // in table 3 gives 2 computed.
  auto stopAt = [&out](int g, const std::string& why) {
    out.message = "第" + std::to_string(g) + "组数据" + why;
    out.status = "已计算" + std::to_string(out.tables) + "组；第" + std::to_string(g) +
                 "组数据有误，计算停止";
  };
  // A blank in column 2 ends the scan. A table is handled on its even row, when column 2 of both
  // its rows is known to be filled, so the zero filling below only ever touches column 3.
  for (int i = 1; i <= kInputRows && !blank(cell(2, i)); ++i) {
    if (i % 2 != 0) continue;
    const int g = i / 2;
    long double v[4];
    std::string text[4];
    for (int k = 0; k < 4; ++k) {
      // k = 0 to 3 visits a, b on the upper row, then c, d on the lower.
      const int col = 2 + k % 2, row = i - 1 + k / 2;
      text[k] = cell(col, row);
      if (blank(text[k])) {
        text[k] = "0";
        // Recorded before validation, so the zeros are reported even if this table then stops the
        // run.
        out.input.push_back({col, row, "0"});
      }
    }
    for (int k = 0; k < 4; ++k) {
      if (!readNumber(text[k], v[k])) {
        stopAt(g, "中有非数值：“" + text[k] + "”");
        return out;
      }
    }
    // A separate pass, so a non-number anywhere in the table is reported ahead of a negative
    // value.
    for (int k = 0; k < 4; ++k) {
      if (v[k] < 0) {
        stopAt(g, "中有负数：" + text[k]);
        return out;
      }
    }
    const long double a = v[0], b = v[1], c = v[2], d = v[3];
    std::array<std::string, kResultCols> r1{}, r2{}, r3{};
    r1[0] = std::to_string(g);
    r1[1] = "1";
    r2[1] = "2";
    r3[1] = "合计";
    r1[2] = numtext(a);
    r1[3] = numtext(b);
    r2[2] = numtext(c);
    r2[3] = numtext(d);
    r3[2] = numtext(a + c);
    r3[3] = numtext(b + d);
    r1[4] = numtext(a + b);
    r2[4] = numtext(c + d);
    r3[4] = numtext(((a + b) + c) + d);
    const Results res = m == Method::Independent ? jssgbkf(a, b, c, d, dec)
                        : m == Method::Paired    ? jspdzlkf(a, b, c, d, dec)
                                                 : jsqqglkf(a, b, c, d, dec);
    for (int k = 0; k < 4; ++k) r3[5 + k] = res[k];
    out.rows.push_back(r1);
    out.rows.push_back(r2);
    out.rows.push_back(r3);
    ++out.tables;
  }
  out.status = "计算完成";
  return out;
}

}  // namespace batch
