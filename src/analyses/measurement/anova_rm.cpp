/*
 * Reads subjects from a sheet and reports a repeated-measures analysis of variance, with or
 * without groups of subjects. Reading keeps complete rows, so the measurement columns stay equally
 * long and the group labels run parallel to them. The analysis derives means, then sums of
 * squares, then a pooled covariance matrix whose eigenvalues give the sphericity test and the
 * epsilons that scale the degrees of freedom. These stages depend on each other in that order,
 * while the work inside a stage is split into tasks that write separate results. Missing error
 * variance or too few subjects is refused before the divisions that would fail.
 */
#include "analyses/measurement/anova_rm.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/decimal_arith.h"
#include "app/core/huge_pages.h"
#include "app/core/parallel.h"
#include "app/core/sheet_numtest.h"
#include "numeric/distrib.h"
#include "numeric/matrix.h"

namespace anova {

namespace {

// Texts go in as they are, so names from the user must be escaped by the caller.
std::string cells(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& c : v) s += "<td>" + c + "</td>";
  return s;
}

// Degrees of freedom scaled by an epsilon; a product that misses a whole
// number by rounding noise is taken as that number.
double scaledDf(long double df, long double eps) {
  const long double v = df * eps;
  const long double r = std::roundl(v);
  return static_cast<double>(std::fabs(v - r) < 1e-9L * std::max<long double>(1, r) ? r : v);
}

// Index past the first (UTF-8) character of `text`.
size_t afterFirstChar(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and belong to the character before them. For a
  // three-byte Chinese character the result is 3, for a plain letter 1.
  if (text.empty()) return 0;
  size_t i = 1;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

// The tests run from large to small, so 0.03 gives "P<0.05" and 0.004 gives "P<0.01". Callers pass
// a P already rounded for display, which is how the equal cases can occur.
std::string significance5(long double p) {
  if (p > 0.05L) return "P>0.05";
  if (p == 0.05L) return "P=0.05";
  if (p > 0.01L) return "P<0.05";
  if (p == 0.01L) return "P=0.01";
  return "P<0.01";
}

// Takes the column number after the first character, whatever that character is: "C7" gives 7.
// Empty text, the "none" entry, a stray character or a negative number gives 0, which readers
// treat as no column chosen.
int boxColumn(const std::string& text) {
  if (text.empty() || text == "无") return 0;
  std::string rest = text.substr(afterFirstChar(text));
  // Ten characters at most keep the value below 10^10, so the sum cannot overflow before the range
  // check at the end.
  if (rest.size() > 10) rest = rest.substr(0, 10);
  size_t i = 0;
  bool neg = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) neg = rest[i++] == '-';
  if (i == rest.size()) return 0;
  long long v = 0;
  for (; i < rest.size(); ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    v = v * 10 + (rest[i] - '0');
  }
  if (neg || v > 1000000000LL) return 0;
  return static_cast<int>(v);
}

namespace {
// `cell(col, row)` gives a cell's text, `number(col, row, x)` whether it is
// a number and which.
template <class Cell, class Number>
void readSubjectsFrom(const Cell& cell, const Number& number, int lastRow,
                      const std::vector<int>& ticked, int groupCol, int subjectCol,
                      RepeatedInput& in) {
  // The group and subject columns are not measurements, and a column ticked twice is taken once;
  // the order of ticking is kept.
  std::vector<int> cols;
  for (int c : ticked)
    if (c != groupCol && c != subjectCol && std::find(cols.begin(), cols.end(), c) == cols.end())
      cols.push_back(c);
  // Both outputs are emptied first, so when no row qualifies the caller finds empty lists, not the
  // previous data.
  in.meas.clear();
  in.groups.clear();
  Tcolarr m(cols.size());
  for (size_t j = 0; j < cols.size(); ++j) {
    m[j].col = cols[j];
    m[j].v.reserve(static_cast<size_t>(std::max(lastRow - 1, 0)));
  }
  std::vector<std::string> labels;
  std::vector<double> row(cols.size());
  // Row 1 is not read as data. The row is first gathered in `row` and stored once all its cells
  // have proved to be numbers.
  for (int r = 2; r <= lastRow; ++r) {
    bool ok = !cols.empty();
    for (size_t j = 0; j < cols.size() && ok; ++j) {
      double x = 0;
      ok = number(cols[j], r, x);
      row[j] = x;
    }
    if (!ok) continue;
    std::string label;
    if (groupCol != 0) {
      label = trim32s(cell(groupCol, r));
      // A subject without a group label is left out. This check stands before the values are
      // stored, so a dropped row leaves no trace in any column.
      if (label.empty()) continue;
    }
    for (size_t j = 0; j < cols.size(); ++j) m[j].v.push_back(row[j]);
    // Pushed together with the values, which keeps labels[i] the group of the i-th stored subject.
    if (groupCol != 0) labels.push_back(label);
  }
  if (m.empty() || m[0].v.empty()) return;
  for (auto& c : m) c.n = c.nonempty = static_cast<int>(c.v.size());
  in.meas = std::move(m);
  in.groups = std::move(labels);
}
}  // namespace

void readSubjects(const std::function<std::string(int, int)>& cell, int lastRow,
                  const std::vector<int>& ticked, int groupCol, int subjectCol,
                  RepeatedInput& in) {
  // This form parses the cell text anew for each number it needs.
  readSubjectsFrom(
      cell, [&cell](int c, int r, double& x) { return isNumberText(cell(c, r), &x); }, lastRow,
      ticked, groupCol, subjectCol, in);
}

void readSubjects(const SheetStore& sheet, int lastRow, const std::vector<int>& ticked,
                  int groupCol, int subjectCol, RepeatedInput& in) {
  // the sheet's kept numbers of each measurement column, worked out for
  // several columns at once when they are not kept yet
  std::vector<int> measured;
  // Negative column numbers are left out because they could not index the table built below.
  for (int c : ticked)
    if (c >= 0 && c != groupCol && c != subjectCol) measured.push_back(c);
  sheet.prepareNumbers(measured);
  // Indexed by sheet column, with null for columns that were not prepared, so the lookup per cell
  // is a plain array access. The pointers refer to the sheet's own data and must stay valid while
  // the rows are read.
  std::vector<const SheetStore::ColumnNumbers*> kept;
  for (int c : measured) {
    if (static_cast<size_t>(c) >= kept.size()) kept.resize(static_cast<size_t>(c) + 1, nullptr);
    kept[static_cast<size_t>(c)] = &sheet.numbers(c);
  }
  auto number = [&sheet, &kept](int c, int r, double& x) {
    const SheetStore::ColumnNumbers& num =
        c >= 0 && static_cast<size_t>(c) < kept.size() && kept[static_cast<size_t>(c)]
            ? *kept[static_cast<size_t>(c)]
            : sheet.numbers(c);
    // Rows past the end of the kept numbers count as not numeric, so such a row is skipped by the
    // reader.
    if (r < 0 || r >= static_cast<int>(num.kind.size()) || num.kind[r] != SheetStore::kCellNumber)
      return false;
    x = num.value[r];
    return true;
  };
  // The text callback now serves just the group labels; the measurements come from the kept
  // numbers.
  readSubjectsFrom([&sheet](int c, int r) -> std::string_view { return sheet.cell(c, r); },
                   number, lastRow, ticked, groupCol, subjectCol, in);
}

AnalysisResult repeatedMeasures(const RepeatedInput& in, ReportEnv& env) {
  const Decimals& d = env.dec;
  const Tcolarr& X = in.meas;
  const int k = static_cast<int>(X.size());
  if (k == 0) return refuse("请选择计算列");
  // The first column sets the number of subjects, and columns of another length are refused below,
  // since row i must be the same subject throughout.
  const int n = static_cast<int>(X[0].v.size());
  if (n < 2 || k < 2) return refuse("");
  for (const auto& c : X)
    if (static_cast<int>(c.v.size()) != n) return refuse("");

  // the values as the decimal numbers typed (see meas::decimalValue)
  const meas::DecimalColumns Xd = meas::decimalColumns(X);
  Tcalcarr s;
  Tcalctotal tot;
  summarize(X, Xd, in.title_of, s, tot);

  // groups of subjects, in order of first appearance
  std::vector<std::string> glabel;
  std::vector<int> gof(n, 0);
  // Labels are used when there is one for each subject; otherwise all subjects form a single
  // group.
  if (!in.groups.empty() && static_cast<int>(in.groups.size()) == n) {
    std::map<std::string, int> index;
    for (int i = 0; i < n; ++i) {
      // Labels B, A, B give the numbers 0, 1, 0: the map finds a label again, while glabel keeps
      // the order of appearance for the report.
      auto it = index.find(in.groups[i]);
      if (it == index.end()) {
        it = index.emplace(in.groups[i], static_cast<int>(glabel.size())).first;
        glabel.push_back(in.groups[i]);
      }
      gof[i] = it->second;
    }
  }
  // A single distinct label offers nothing to compare, so the data are then treated as ungrouped.
  bool grouped = glabel.size() >= 2;
  const int G = grouped ? static_cast<int>(glabel.size()) : 1;
  if (!grouped) std::fill(gof.begin(), gof.end(), 0);
  std::vector<int> gcount(G, 0);
  for (int i = 0; i < n; ++i) ++gcount[gof[i]];
  // Later formulas use one group size, sPer, and average the group covariances with equal weight,
  // which holds for equal groups alone.
  if (grouped)
    for (int g = 1; g < G; ++g)
      if (gcount[g] != gcount[0]) return refuse("每组例数需要相同");
  // For 12 subjects in 3 groups at 4 times: sPer = 4, p = 3 and nu = 12 - 3 = 9.
  const int sPer = n / G;
  const int p = k - 1;
  const int nu = n - G;
  if (nu < 1) return refuse("每组至少需要两个观察对象，不能计算重复测量方差分析。");
  // the pooled covariance has rank n - G at most: below k - 1 no sphericity
  if (nu < p)
    return refuse(grouped ? "观察对象数少于测量时间点数与组数之和减1，不能计算重复测量方差分析。"
                          : "观察对象数少于测量时间点数，不能计算重复测量方差分析。");

  // The passes below are taken side by side on a few threads when the data
  // are many: the overall sum, each column's, each subject's, the sums of
  // squares and the covariances are each added by one thread in the same
  // order as one thread alone would add them, so the figures do not depend
  // on the threads.
  const size_t threads =
      static_cast<size_t>(n) * static_cast<size_t>(k) >= meas::kThreadedDecimals ? meas::kDecimalThreads : 1;
  std::vector<const long double*> xcol(k);
  for (int j = 0; j < k; ++j) xcol[j] = Xd[j].data();

  // means: the overall sum (column by column), each column's sum with its
  // groups' cell sums, and each subject's sum over the columns in order
  const long double N = static_cast<long double>(n) * k;
  long double T = 0;
  std::vector<long double> colMean(k, 0), subjMean(n, 0), gMean(G, 0);
  std::vector<std::vector<long double>> cellMean(G, std::vector<long double>(k, 0));
  const size_t subjectBlocks = threads;
  // Task 0 takes the overall sum, tasks 1 to k a column each, and the rest a slice of the
  // subjects. Each writes its own elements, so the tasks can run in any order.
  runShared(threads, 1 + k + subjectBlocks, [&](size_t t) {
    if (t == 0) {
      long double total = 0;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < n; ++i) total += xcol[j][i];
      T = total;
    } else if (t <= static_cast<size_t>(k)) {
      const int j = static_cast<int>(t) - 1;
      const long double* xj = xcol[j];
      long double sum = 0;
      if (G == 1) {
        // one group: its cell sum is the column's sum
        for (int i = 0; i < n; ++i) sum += xj[i];
        cellMean[0][j] = sum;
      } else {
        // The cell sums are gathered in a local array and copied at the end, so threads do not
        // write to neighbouring memory inside the loop.
        std::vector<long double> cell(G, 0);
        for (int i = 0; i < n; ++i) {
          const long double x = xj[i];
          sum += x;
          cell[gof[i]] += x;
        }
        for (int g = 0; g < G; ++g) cellMean[g][j] = cell[g];
      }
      colMean[j] = sum / n;
    } else {
      const size_t b = t - 1 - static_cast<size_t>(k);
      const int from = static_cast<int>(static_cast<size_t>(n) * b / subjectBlocks);
      const int to = static_cast<int>(static_cast<size_t>(n) * (b + 1) / subjectBlocks);
      for (int i = from; i < to; ++i) {
        long double s = 0;
        for (int j = 0; j < k; ++j) s += xcol[j][i];
        subjMean[i] = s;
      }
    }
  });
  const long double M = T / N;
  // subjMean still holds sums at this point. They must be added to the group before the division
  // by k turns them into means.
  for (int i = 0; i < n; ++i) {
    gMean[gof[i]] += subjMean[i];
    subjMean[i] /= k;
  }
  for (int g = 0; g < G; ++g) {
    gMean[g] /= static_cast<long double>(k) * sPer;
    for (int j = 0; j < k; ++j) cellMean[g][j] /= sPer;
  }
  // the largest magnitude, and the largest deviation from a column's mean,
  // lie at a column's smallest or largest value: the decimal values keep the
  // values' order, and taking the mean away (rounded) keeps theirs
  long double maxAbs = 0, scale = 0;
  for (int j = 0; j < k; ++j) {
    // The summary arrays count columns from 1, the working arrays here from 0.
    const double lo = static_cast<double>(s.minval[j + 1]), hi = static_cast<double>(s.maxval[j + 1]);
    maxAbs = std::max<long double>(maxAbs, std::max(std::fabs(lo), std::fabs(hi)));
    scale = std::max({scale, std::fabs(meas::decimalValue(lo) - colMean[j]),
                      std::fabs(meas::decimalValue(hi) - colMean[j])});
  }
  // All columns are constant in this case; the value 1 keeps the scaling below from dividing by
  // zero.
  if (scale == 0) scale = 1;

  // sums of squares about the means; beside them the measurements of each
  // group for its covariance matrix (sphericity, below): centred on their
  // column means and divided by the largest deviation, as W and the
  // epsilons do not change with the unit of the data, so that they stay near
  // 1 in double precision whatever the data's magnitude (values of 1e-170 or
  // 1e170 would underflow or overflow)
  long double sst = 0, ssA = 0, ssS = 0, ssG = 0, ssAG = 0, ssEB = 0, ssEW = 0;
  for (int j = 0; j < k; ++j) ssA += n * (colMean[j] - M) * (colMean[j] - M);
  for (int g = 0; g < G; ++g) {
    ssG += static_cast<long double>(k) * sPer * (gMean[g] - M) * (gMean[g] - M);
    for (int j = 0; j < k; ++j) {
      // The part of a cell mean that neither its group nor its column explains, which is the
      // interaction. It is zero when the groups run parallel over time.
      const long double e = cellMean[g][j] - gMean[g] - colMean[j] + M;
      ssAG += sPer * e * e;
    }
  }
  // group g's column j (1..k) at data[g][j], sPer values each
  LargeArray<double> copies = largeArray<double>(static_cast<size_t>(n) * k);
  std::vector<std::vector<const double*>> data(G, std::vector<const double*>(k + 1, nullptr));
  for (int g = 0; g < G; ++g)
    for (int j = 1; j <= k; ++j)
      data[g][j] = copies.get() + (static_cast<size_t>(g) * k + (j - 1)) * static_cast<size_t>(sPer);
  std::vector<std::vector<long double>> dataMean(G, std::vector<long double>(k + 1, 0.0L));
  runShared(threads, 3 + static_cast<size_t>(G) * k, [&](size_t t) {
    if (t == 0) {
      long double s = 0;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < n; ++i) s += (xcol[j][i] - M) * (xcol[j][i] - M);
      sst = s;
    } else if (t == 1) {
      long double s = 0;
      for (int j = 0; j < k; ++j) {
        for (int i = 0; i < n; ++i) {
          // The subject's own level and the group's profile are taken out and the group mean is
          // added back. Without groups this is the usual subject-by-time residual.
          const long double e = xcol[j][i] - subjMean[i] - cellMean[gof[i]][j] + gMean[gof[i]];
          s += e * e;
        }
      }
      ssEW = s;
    } else if (t == 2) {
      long double s = 0, eb = 0;
      for (int i = 0; i < n; ++i) {
        s += k * (subjMean[i] - M) * (subjMean[i] - M);
        // Splits the variation between subjects: around M it is the whole, around the subject's
        // own group mean it is the error for comparing groups.
        eb += k * (subjMean[i] - gMean[gof[i]]) * (subjMean[i] - gMean[gof[i]]);
      }
      ssS = s;
      ssEB = eb;
    } else {
      // Inverts the task numbering: with k = 3, task 7 gives 4 / 3 = 1 for the group and 4 % 3 + 1
      // = 2 for the column.
      const int g = static_cast<int>((t - 3) / static_cast<size_t>(k));
      const int j = static_cast<int>((t - 3) % static_cast<size_t>(k)) + 1;
      double* col = copies.get() + (static_cast<size_t>(g) * k + (j - 1)) * static_cast<size_t>(sPer);
      const long double* xj = xcol[j - 1];
      const long double cj = colMean[j - 1];
      int m = 0;
      for (int i = 0; i < n; ++i)
        if (gof[i] == g) col[m++] = static_cast<double>((xj[i] - cj) / scale);
      if (sPer >= 2) dataMean[g][j] = CovarianceMean(col, 0, sPer - 1);
    }
  });
  // With one group the group mean is M apart from rounding, so the group terms are set to exact
  // zeros and all variation between subjects becomes error.
  if (!grouped) {
    ssG = 0;
    ssAG = 0;
    ssEB = ssS;
  }
  const long double ssErrW = ssEW;   // without groups this is the subjects-by-factor residual
  const long double ssErrB = ssEB;
  const int dfA = k - 1, dfAG = (G - 1) * (k - 1), dfEW = nu * (k - 1);
  if (sst == 0 || ssErrW <= 1e-24L * sst || residualIsNoise(ssErrW, N, maxAbs))
    return refuse("组内误差均方为0，不能计算重复测量方差分析。");
  // A vanishing between-subject error does not stop the analysis, as the within-subject tests do
  // not use it. It just turns the between-subject F and P into dashes.
  const bool betweenErrZero = ssErrB <= 1e-24L * sst || residualIsNoise(ssErrB, N, maxAbs);

  // sphericity: the pooled covariance matrix of the measurements, its rows
  // shared out
  Matrix S(k + 1, std::vector<double>(k + 1, 0.0));
  {
    // The rows are divided among the threads, and each task fills its share of one group's matrix.
    // The scaled copies and their means must be finished before this starts.
    const std::vector<std::vector<int>> shares = CovarianceRowShares(k, static_cast<int>(threads));
    std::vector<Matrix> Sg(G, Matrix(k + 1, std::vector<double>(k + 1, 0.0)));
    if (sPer >= 2)
      runShared(threads, static_cast<size_t>(G) * shares.size(), [&](size_t t) {
        const size_t g = t / shares.size();
        CovarianceRows(data[g], 0, sPer - 1, k, dataMean[g], shares[t % shares.size()], Sg[g]);
      });
    // Equal group sizes make the plain average of the group matrices the pooled covariance.
    for (int g = 0; g < G; ++g) MatrixAdd(S, Sg[g], 1, k, k, S);
    if (G > 1) MatrixDivideByScalar(S, 1, k, k, G, S);
  }
  // Takes row and column means out of S and adds the overall mean. The non-zero eigenvalues of the
  // result are those of the covariance of k - 1 orthonormal contrasts, so no contrast matrix has
  // to be built.
  Matrix D(k + 1, std::vector<double>(k + 1, 0.0));
  {
    std::vector<long double> rmean(k + 1, 0);
    long double all = 0;
    for (int i = 1; i <= k; ++i) {
      for (int j = 1; j <= k; ++j) rmean[i] += S[i][j];
      all += rmean[i];
      rmean[i] /= k;
    }
    all /= static_cast<long double>(k) * k;
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j)
        D[i][j] = static_cast<double>(S[i][j] - rmean[i] - rmean[j] + all);
  }
  Vector lam(k + 1, 0.0);
  Matrix V(k + 1, std::vector<double>(k + 1, 0.0));
  int nrot = 0;
  if (!JacobiEigenvalues(D, k, lam, V, nrot)) return refuse(kJacobiNoConvergenceText);
  // the centring leaves one zero eigenvalue; drop eigenvalues at the level of
  // rounding noise relative to the largest
  long double maxLam = 0;
  for (int i = 1; i <= k; ++i) maxLam = std::max<long double>(maxLam, std::fabs(lam[i]));
  std::vector<long double> ev;
  for (int i = 1; i <= k; ++i)
    if (std::fabs(lam[i]) > 1e-10L * maxLam) ev.push_back(lam[i]);
  long double sumL = 0, sumL2 = 0, prodL = 1;
  for (long double l : ev) {
    sumL += l;
    sumL2 += l * l;
    prodL *= l;
  }
  const std::string kCannot = "本组资料不能计算重复测量方差分析";
  long double W = 0;
  // The eigenvalues' product over their mean to the power p; it is 1 when all are equal. For 2 and
  // 1 with p = 2: W = 2 / 1.5^2 = 0.889. Fewer or more than p usable eigenvalues leave W at 0.
  if (static_cast<int>(ev.size()) == p && sumL > 0) W = prodL / std::pow(sumL / p, p);
  if (W <= 0) {
    // a negative W, or a covariance matrix without full rank (W = 0)
    AnalysisResult r;
    // This outcome is a normal page holding one sentence, not a refusal, and the pending note is
    // not used up.
    r.ok = true;
    r.html = kCannot + "</table></body></html>";
    return r;
  }
  // Rounding can push W slightly above 1, which would make the logarithm positive and the
  // chi-square negative.
  if (W > 1) W = 1;
  // With p = 2 and nu = 9 the factor is 1 - 12/108 = 0.889, so W = 0.889 gives a chi-square of
  // about 0.94 on 2 degrees of freedom.
  const long double cM = 1 - (2.0L * p * p + p + 2) / (6.0L * p * nu);
  long double chi2 = -nu * cM * std::log(W);
  if (chi2 < 0) chi2 = 0;
  // With two time points this is 0: there is a single difference, sphericity cannot be violated,
  // and the table shows a dash for significance.
  const int dfM = k * (k - 1) / 2 - 1;
  const long double pM = RoundFloat(d.p_dec, kf2p(dfM, chi2, d.p_dec));
  // Eigenvalues 2 and 1 give 9 / (2*5) = 0.9. In theory the value lies between 1/p and 1, and the
  // clamp removes rounding beyond that.
  long double eGG = sumL * sumL / (p * sumL2);
  eGG = std::clamp<long double>(eGG, 1.0L / p, 1.0L);
  long double eHF = 1;
  {
    const long double den = p * (nu - p * eGG);
    // For 10 ungrouped subjects and the same eigenvalues: (10*2*0.9 - 2) / (2*(9 - 1.8)) = 16 /
    // 14.4 = 1.11, which is cut to 1.
    if (den > 0) eHF = (static_cast<long double>(n) * p * eGG - 2) / den;
    if (den <= 0 || eHF >= 1) eHF = 1;
  }
  const long double eLB = 1.0L / p;

  const std::string A = htmlEscape(in.factorName);
  const std::string gname = htmlEscape(in.groupName);
  auto td = [&](long double x) { return fmtr(d.test_dec, x); };

  std::string h = env.html_head() + ReportEnv::table_open_99() + descriptiveRows(s, k, d);
  h += "</table><br>";
  // sphericity
  h += "<br>" + ReportEnv::table_open_99();
  h += "<tr><td colspan=9>球形度检验</td></tr>";
  h += "<tr>" +
       cells({"主体内效应", "莫奇来W", "近似卡方", "自由度", "显著性", "格林豪斯-盖斯勒",
              "辛-费德特", "下限"}) +
       "</tr>";
  h += "<tr>" +
       cells({A, td(W), td(chi2), std::to_string(dfM), dfM > 0 ? significance5(pM) : "-",
              td(eGG), td(eHF), td(eLB)}) +
       "</tr>";
  std::string advice;
  if (dfM <= 0 || pM >= 0.05L) {
    advice = "通过莫奇来球形度检验，组内效应检验不需要校正结果，使用\"假设球形度\"。";
  } else {
    advice = "未通过莫奇来球形度检验，组内效应检验需要采取校正结果或者多变量方差分析结果。建议使用";
    // The epsilon is compared as rounded for display, so the advice agrees with the printed
    // figure: at two decimals, 0.754 counts as 0.75.
    advice += RoundFloat(d.test_dec, eGG) <= 0.75L ? "\"格林豪斯-盖斯勒\"。" : "\"辛-费德特\"。";
  }
  h += "<tr><td colspan=\"9\">" + advice + "</td></tr>";
  h += "</table><br>";

  // within-subject effects
  const long double eps[4] = {1.0L, eGG, eHF, eLB};
  const char* epsName[4] = {"假设球形度", "格林豪斯-盖斯勒", "辛-费德特", "下限"};
  const long double errSS = ssErrW;
  const int errDf = grouped ? dfEW : (n - 1) * (k - 1);
  // Both degrees of freedom are scaled by the same epsilon, so F stays the same over the four rows
  // and P alone reacts. With df 2 and 18 and epsilon 0.5 they become 1 and 9, still a ratio of 9.
  auto effectBlock = [&](const std::string& label, long double ss, int df) {
    std::string b;
    for (int e = 0; e < 4; ++e) {
      const double df1 = scaledDf(df, eps[e]);
      const double df2 = scaledDf(errDf, eps[e]);
      const long double ms = ss / df1;
      const long double f = ms / (errSS / df2);
      const long double pp = f == 0 ? 1.0L : RoundFloat(d.p_dec, FUpperTailP(df1, df2, f));
      b += "<tr>";
      if (e == 0) b += "<td rowspan=\"4\">" + label + "</td>";
      b += cells({epsName[e], td(ss), td(df1), td(ms), td(f), numtext(pp), significance5(pp)});
      b += "</tr>";
    }
    return b;
  };
  h += ReportEnv::table_open_99();
  h += "<tr><td colspan=8>组内效应检验</td></tr>";
  h += "<tr>" + cells({"项目", "检验", "Ⅲ类平方和", "自由度", "均方", "F", "P", "显著性"}) +
       "</tr>";
  h += effectBlock(A, ssA, dfA);
  if (grouped) h += effectBlock(A + "*" + gname, ssAG, dfAG);
  for (int e = 0; e < 4; ++e) {
    const double df2 = scaledDf(errDf, eps[e]);
    h += "<tr>";
    if (e == 0) h += "<td rowspan=\"4\">误差(" + A + ")</td>";
    h += cells({epsName[e], td(errSS), td(df2), td(errSS / df2), "", "", ""});
    h += "</tr>";
  }
  h += "</table><br>";

  // between-subject effects
  const long double C = T * T / N;
  const long double msErrB = ssErrB / nu;
  // The dashes set first remain when the error is nil, so the sums of squares are still shown
  // without dividing by that error.
  auto betweenRow = [&](const std::string& label, long double ss, int df) {
    const long double ms = ss / df;
    std::string f = "-", pp = "-", sig = "-";
    if (!betweenErrZero) {
      const long double fv = ms / msErrB;
      const long double pv = fv == 0 ? 1.0L : RoundFloat(d.p_dec, FUpperTailP(df, nu, fv));
      f = td(fv);
      pp = numtext(pv);
      sig = significance5(pv);
    }
    return "<tr>" + cells({label, td(ss), std::to_string(df), td(ms), f, pp, sig}) + "</tr>";
  };
  h += ReportEnv::table_open_99();
  h += "<tr><td colspan=7>组间效应检验</td></tr>";
  h += "<tr>" + cells({"项目", "Ⅲ类平方和", "自由度", "均方", "F", "P", "显著性"}) + "</tr>";
  h += betweenRow("截距", C, 1);
  if (grouped) h += betweenRow(gname, ssG, G - 1);
  h += "<tr>" + cells({"误差", td(ssErrB), std::to_string(nu), td(msErrB), "", ""}) + "</tr>";
  h += "</table><br>";

  // LSD comparison of the groups
  if (grouped && in.lsd) {
    h += ReportEnv::table_open_99();
    h += "<tr><td colspan=5>多重比较</td></tr>";
    h += "<tr>" + cells({"项目", "平均值差值", "标准误差", "P", "显著性"}) + "</tr>";
    // The number of measurements behind each group mean. With 4 subjects at 3 times v = 12, and an
    // error mean square of 6 gives a standard error of sqrt(6/12 + 6/12) = 1.
    const long double v = static_cast<long double>(sPer) * k;
    for (int g = 0; g < G; ++g) {
      // Each pair appears in both directions, A-B and B-A, with opposite differences.
      for (int o = 0; o < G; ++o) {
        if (g == o) continue;
        const long double diff = gMean[g] - gMean[o];
        const long double se = std::sqrt((1 / v + 1 / v) * msErrB);
        std::string pp = "-", sig = "-";
        if (se > 0 && !betweenErrZero) {
          const long double pv = RoundFloat(d.p_dec, StudentTwoTailP(nu, diff / se));
          pp = numtext(pv);
          sig = significance5(pv);
        }
        h += "<tr>" +
             cells({htmlEscape(glabel[g]) + "-" + htmlEscape(glabel[o]), td(diff), td(se), pp,
                    sig}) +
             "</tr>";
      }
    }
    h += "</table><br>";
  }
  // The note goes into this report and is then cleared, so the next report does not repeat it.
  h += env.example_note + "<br>";
  env.example_note.clear();
  AnalysisResult r;
  r.ok = true;
  r.html = h + "</table></body></html>";
  return r;
}

}  // namespace anova
