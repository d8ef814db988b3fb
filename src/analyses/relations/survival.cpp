#include "analyses/relations/survival.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/core/huge_pages.h"
#include "app/core/parallel.h"
#include "app/core/sheet_numtest.h"
#include "app/core/stop.h"

namespace survival {

namespace {

std::string td(const std::string& s) { return "<td>" + s + "</td>"; }

// Report text written straight into one buffer that grows ahead of the
// rows: the long tables' cells without a temporary string each.
// The buffer is fresh memory of megabytes: it is asked for in huge pages,
// all of it at once, and taken into use a megabyte at a time (the system
// hands each page over when it is first written), so that the first rows
// are written without waiting for the memory of the last.
class RowWriter {
 public:
  static constexpr size_t kStep = size_t{1} << 20;
  RowWriter(std::string& s, size_t expected) : s_(s), len_(s.size()) {
    if (len_ + expected > s_.capacity()) {
      // the closing lines of the report after the rows fit as well
      s_.reserve(len_ + expected + 4096);
      adviseHugePages(s_.data(), s_.capacity());
    }
    s_.resize(len_ + std::min(expected, kStep));
  }
  ~RowWriter() { s_.resize(len_); }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;
  // Room for a row of up to n bytes.  (A computation made aside that is told
  // to stop stops here, a megabyte of rows apart.)
  void room(size_t n) {
    if (s_.size() - len_ < n) {
      zstop::check();
      grow(std::max(s_.size() + kStep, len_ + n));
    }
  }
  template <size_t N>
  void lit(const char (&t)[N]) {
    std::memcpy(s_.data() + len_, t, N - 1);
    len_ += N - 1;
  }
  void put(std::string_view v) {
    std::memcpy(s_.data() + len_, v.data(), v.size());
    len_ += v.size();
  }
  // What has been written so far.
  std::string_view written() const { return {s_.data(), len_}; }
  void cell(std::string_view v) {
    lit("<td>");
    put(v);
    lit("</td>");
  }
  void cell(size_t v) {
    lit("<td>");
    len_ = static_cast<size_t>(std::to_chars(s_.data() + len_, s_.data() + s_.size(), v).ptr - s_.data());
    lit("</td>");
  }
  // A cell of numtext(x): whole numbers below 1e15 straight as integers.
  void numCell(long double x) {
    if (std::fabs(x) < 1e15L && x == std::floor(x)) {
      lit("<td>");
      len_ = static_cast<size_t>(
          std::to_chars(s_.data() + len_, s_.data() + s_.size(), static_cast<long long>(x)).ptr -
          s_.data());
      lit("</td>");
    } else {
      cell(numtext(x));
    }
  }

 private:
  void grow(size_t size) {
    if (size > s_.capacity()) {
      s_.reserve(std::max(size, s_.capacity() + s_.capacity() / 2) + 4096);
      adviseHugePages(s_.data(), s_.capacity());
    }
    s_.resize(size);
  }

  std::string& s_;
  size_t len_;
};

// A vector of n values about to be written in full: in huge pages when large.
template <class T>
void freshVector(std::vector<T>& v, size_t n, T init = T()) {
  v.clear();
  v.reserve(n);
  adviseHugePages(v.data(), n * sizeof(T));
  v.resize(n, init);
}

// Hands the report's beginning to `lead` once, when it holds kLeadBytes.
class LeadOnce {
 public:
  explicit LeadOnce(const Lead& lead) : lead_(lead), done_(!lead) {}
  void offer(std::string_view written) {
    if (done_ || written.size() < kLeadBytes) return;
    done_ = true;
    lead_(written);
  }

 private:
  const Lead& lead_;
  bool done_;
};

inline bool zeroAt10Inline(long double x) {
  const long double a = std::fabs(x);
  if (a == 0) return true;
  if (a >= 1e-10L) return false;
  if (a < 4e-11L) return true;
  return RoundFloat(10, x) == 0;
}

// The key of x rounded to 10 decimals: the signed count of 1e-10 units when
// the rounded value lies below 1e4 (`wide` false), else the rounded value
// itself (`wide` true).
struct Key10 {
  bool wide = false;
  long long units = 0;
  long double value = 0;
};
Key10 key10(long double x) {
  Key10 k;
  // Whole numbers (times in days, months ...) need no rounding.
  if (std::fabs(x) < 1e4L && x == std::floor(x)) {
    k.units = static_cast<long long>(x) * 10000000000LL;
    return k;
  }
  const long double r = RoundFloat(10, x);
  if (std::fabs(r) < 1e4L) {
    k.units = std::llround(r * 1e10L);
    return k;
  }
  k.wide = true;
  k.value = r;
  return k;
}

// Numbers a slot (0, 1, 2, ...) to each distinct value at 10 decimals, in
// order of first appearance.
class SlotsAt10 {
 public:
  explicit SlotsAt10(size_t expected) { units_.reserve(expected); }
  // The slot of x and whether it is new.
  std::pair<size_t, bool> slot(long double x) {
    if (count_ > 0 && x == lastX_) return {lastSlot_, false};
    const auto r = lookup(x);
    lastX_ = x;
    lastSlot_ = r.first;
    return r;
  }

 private:
  std::pair<size_t, bool> lookup(long double x) {
    const Key10 k = key10(x);
    const size_t next = count_;
    if (k.wide) {
      const auto [it, fresh] = wide_.try_emplace(k.value, next);
      if (fresh) ++count_;
      return {it->second, fresh};
    }
    const auto [it, fresh] = units_.try_emplace(k.units, next);
    if (fresh) ++count_;
    return {it->second, fresh};
  }

  long double lastX_ = 0;
  size_t lastSlot_ = 0;
  std::unordered_map<long long, size_t> units_;
  std::unordered_map<long double, size_t> wide_;
  size_t count_ = 0;
};

}  // namespace

// ---- The estimate ------------------------------------------------------------

namespace {

// 95% limits on the log(-log) scale.  At S = 0 both are 0; at S = 1 (no
// death yet: SE = 0 and ln S = 0) the interval shrinks to 1 - 1.
void logLogLimits(EstimateRow& r) {
  if (r.S == 0) {
    r.lower = r.upper = 0;
    return;
  }
  // S and SE are the stored doubles; double functions keep the limits to
  // about 1e-15.
  const double S = static_cast<double>(r.S), SE = static_cast<double>(r.SE);
  const double lnS = std::log(S);
  if (lnS == 0 || SE == 0) {
    r.lower = r.upper = r.S;
    return;
  }
  const double v = 1.96 * SE / (S * std::fabs(lnS));
  const double ll = std::log(-lnS);
  const long double x1 = std::exp(-std::exp(ll - v));
  const long double x2 = std::exp(-std::exp(ll + v));
  r.lower = std::min(x1, x2);
  r.upper = std::max(x1, x2);
}

}  // namespace

std::vector<EstimateRow> estimate(const std::vector<double>& d, const std::vector<double>& c,
                                  bool effective) {
  const size_t r = d.size();
  // Megabytes for many rows, written right away: in huge pages.
  std::vector<EstimateRow> rows;
  rows.reserve(r);
  adviseHugePages(rows.data(), r * sizeof(EstimateRow));
  rows.resize(r);
  long double atRisk = 0;
  for (size_t i = r; i-- > 0;) {
    atRisk += static_cast<long double>(d[i]) + c[i];
    rows[i].n = atRisk;
  }
  long double S = 1, G = 0;
  const EstimateRow* prev = nullptr;
  for (size_t i = 0; i < r; ++i) {
    EstimateRow& row = rows[i];
    row.nEff = effective ? row.n - 0.5L * c[i] : row.n;
    if (row.nEff <= 0) {
      // Nobody at risk: the rate stays where it was.
      row.defined = false;
      row.S = S;
      if (prev) {
        row.SE = prev->SE;
        row.lower = prev->lower;
        row.upper = prev->upper;
      }
      continue;
    }
    row.q = d[i] / row.nEff;
    row.p = 1 - row.q;
    S *= row.p;
    const long double denom = (row.nEff - d[i]) * row.nEff;
    if (denom != 0) G += d[i] / denom;
    // Stored as the report's doubles; the running product stays extended.
    row.S = static_cast<double>(S);
    row.SE = static_cast<double>(row.S * std::sqrt(G));
    logLogLimits(row);
    prev = &row;
  }
  return rows;
}

// ---- Group tests -------------------------------------------------------------

GroupTest groupTest(const std::vector<std::vector<long double>>& atRisk,
                    const std::vector<std::vector<long double>>& deaths, bool breslow) {
  if (atRisk.empty()) return {};
  const size_t R = atRisk.size(), G = atRisk[0].size();
  std::vector<long double> n(R * G), d(R * G);
  for (size_t q = 0; q < R; ++q) {
    std::copy(atRisk[q].begin(), atRisk[q].end(), n.begin() + static_cast<std::ptrdiff_t>(q * G));
    std::copy(deaths[q].begin(), deaths[q].end(), d.begin() + static_cast<std::ptrdiff_t>(q * G));
  }
  return groupTest(n.data(), d.data(), R, G, breslow);
}

namespace {

// The sums of a test of groups taken row by row, and the statistic from them.
class GroupTestSums {
 public:
  GroupTestSums(size_t G, bool breslow) : G_(G), m_(G - 1), breslow_(breslow), U_(m_, 0), V_(m_ * m_, 0) {}
  // A row: at risk and deaths of each group.
  void add(const long double* n, const long double* d) {
    const size_t m = m_;
    auto& U = U_;
    auto& V = V_;
    long double N = 0, D = 0;
    for (size_t g = 0; g < G_; ++g) {
      N += n[g];
      D += d[g];
    }
    if (N == 0) return;
    const long double w = breslow_ ? N : 1;
    for (size_t g = 0; g < m; ++g) U[g] += w * (d[g] - D / N * n[g]);
    // A row with one subject at risk adds nothing to the variance.
    if (N == 1 || D == 0) return;
    const long double f = w * w * D * (N - D) / (N - 1);
    for (size_t g = 0; g < m; ++g) {
      const long double pg = n[g] / N;
      if (pg == 0) continue;
      for (size_t h = 0; h < m; ++h) V[g * m + h] += f * pg * ((g == h ? 1 : 0) - n[h] / N);
    }
  }
  GroupTest result() const;

 private:
  size_t G_, m_;
  bool breslow_;
  std::vector<long double> U_, V_;
};

GroupTest GroupTestSums::result() const {
  GroupTest t;
  const size_t m = m_;
  const auto& U = U_;
  const auto& V = V_;
  if (m == 1) {
    if (!(V[0] > 0)) return t;
    t.defined = true;
    t.chi2 = U[0] * U[0] / V[0];
    return t;
  }
  // Cholesky factor of the symmetric V; a pivot at the rounding level of the
  // largest diagonal entry means V is singular (a group with no one at risk).
  long double big = 0;
  for (size_t g = 0; g < m; ++g) big = std::max(big, std::fabs(V[g * m + g]));
  if (!(big > 0)) return t;
  std::vector<long double> L(m * m, 0);
  for (size_t j = 0; j < m; ++j) {
    long double s = V[j * m + j];
    for (size_t k = 0; k < j; ++k) s -= L[j * m + k] * L[j * m + k];
    if (!(s > big * 1e-12L)) return t;
    L[j * m + j] = std::sqrt(s);
    for (size_t i = j + 1; i < m; ++i) {
      long double a = V[i * m + j];
      for (size_t k = 0; k < j; ++k) a -= L[i * m + k] * L[j * m + k];
      L[i * m + j] = a / L[j * m + j];
    }
  }
  // chi2 = |L^-1 U|^2.
  std::vector<long double> y(m);
  long double chi2 = 0;
  for (size_t i = 0; i < m; ++i) {
    long double a = U[i];
    for (size_t k = 0; k < i; ++k) a -= L[i * m + k] * y[k];
    y[i] = a / L[i * m + i];
    chi2 += y[i] * y[i];
  }
  t.defined = std::isfinite(chi2);
  t.chi2 = chi2;
  return t;
}

}  // namespace

GroupTest groupTest(const long double* atRisk, const long double* deaths, size_t R, size_t G,
                    bool breslow) {
  if (R == 0 || G < 2) return {};
  GroupTestSums sums(G, breslow);
  for (size_t q = 0; q < R; ++q) sums.add(atRisk + q * G, deaths + q * G);
  return sums.result();
}

// ---- Shared report pieces ------------------------------------------------------

namespace {

std::string headerRow(const std::vector<std::string>& labels) {
  std::string s = "<tr>";
  for (const auto& l : labels) s += td(l);
  return s + "</tr>";
}

std::string titleRow(const std::string& text, int span) {
  return ReportEnv::table_open_99() + "<tr>" + rep::colspan(span) + text + "</td></tr>";
}

// The end of every survival report: chart notice, example note, closing.
std::string finish(std::string html, const char* notice, bool curve, ReportEnv& env) {
  if (curve) html += std::string(notice) + "<br><br>";
  html += env.example_note;
  env.example_note.clear();
  html += "</table></body></html>";
  return html;
}

Result refused(std::string msg) {
  Result r;
  r.messages.push_back(std::move(msg));
  return r;
}

// The computing table of the Kaplan-Meier estimate and the life table:
// q, p, S, SE rounded and the interval as lower-upper.
void estimateCells(RowWriter& w, const EstimateRow& e, int dec) {
  if (e.defined) {
    w.cell(fmtr(dec, e.q));
    w.cell(fmtr(dec, e.p));
  } else {
    w.lit("<td>-</td><td>-</td>");
  }
  w.cell(fmtr(dec, e.S));
  w.cell(fmtr(dec, e.SE));
  w.lit("<td>");
  w.put(fmtr(dec, e.lower));
  w.lit("-");
  w.put(fmtr(dec, e.upper));
  w.lit("</td>");
}

const char* const kNegativeCounts = ")死亡数和删失数不能为负数";

}  // namespace

// ---- Kaplan-Meier --------------------------------------------------------------

Result kaplanMeier(const Tcolarr& arr, bool summarised, bool curve, ReportEnv& env,
                   const Lead& lead) {
  Result res;
  if (arr.empty()) return res;
  const size_t used = summarised ? 3 : 2;
  // Only the columns in use count: a further ticked column must not add
  // phantom subjects at time 0.
  int r0 = 0;
  for (size_t k = 0; k < arr.size() && k < used; ++k) r0 = std::max(r0, arr[k].n);
  if (r0 < 2) return res;
  if (arr.size() < 2 || arr[0].n != arr[1].n) return refused("资料数据缺失");
  auto at = [&](size_t k, int j) -> double {
    return k < arr.size() && j < arr[k].n ? arr[k].v[static_cast<size_t>(j)] : 0.0;
  };

  struct Row {
    double t, d, c;
  };
  std::vector<Row> rows;
  if (!summarised) {
    for (int j = 0; j < r0; ++j) {
      const double o = at(1, j);
      if (o != 1 && o != 0) return refused("删失数据有误，只能为1或0");
    }
    // Group equal times (at 10 decimals); each group keeps the time of its
    // first subject.
    struct Group {
      double t;
      double d = 0, c = 0;
    };
    std::vector<Group> groups;
    groups.reserve(static_cast<size_t>(r0));
    // The rows sorted by time (then by their order): rounding to 10
    // decimals never lowers a key as the time rises, so equal keys lie side
    // by side.  False (and nothing to rely on) when a time is not finite or
    // a key comes out below the one before it.
    auto groupBySorting = [&]() -> bool {
      struct Entry {
        double t;
        int j;
      };
      std::vector<Entry> byTime(static_cast<size_t>(r0));
      for (int j = 0; j < r0; ++j) {
        byTime[static_cast<size_t>(j)] = {at(0, j), j};
        if (!std::isfinite(byTime[static_cast<size_t>(j)].t)) return false;
      }
      std::sort(byTime.begin(), byTime.end(), [](const Entry& a, const Entry& b) {
        return a.t < b.t || (a.t == b.t && a.j < b.j);
      });
      // Keys in the order of their values.
      auto rank = [](const Key10& k) { return k.wide ? (k.value < 0 ? 0 : 2) : 1; };
      auto below = [&rank](const Key10& a, const Key10& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a.wide ? a.value < b.value : a.units < b.units;
      };
      Key10 key;
      int first = 0;
      for (size_t e = 0; e < byTime.size(); ++e) {
        const auto [t, j] = byTime[e];
        bool same = e > 0 && t == byTime[e - 1].t;
        if (!same) {
          const Key10 k = key10(t);
          same = e > 0 && k.wide == key.wide && (k.wide ? k.value == key.value : k.units == key.units);
          if (!same) {
            if (e > 0 && !below(key, k)) return false;
            key = k;
            groups.push_back(Group{t});
            first = j;
          }
        }
        Group& g = groups.back();
        if (j < first) {
          first = j;
          g.t = t;
        }
        (at(1, j) == 1 ? g.d : g.c) += 1;
      }
      return true;
    };
    if (!groupBySorting()) {
      // Keys not in the order of the times (never seen): slots by a table
      // of keys, in order of first appearance.
      groups.clear();
      SlotsAt10 groupOf(static_cast<size_t>(r0));
      for (int j = 0; j < r0; ++j) {
        const double t = at(0, j);
        const auto [slot, fresh] = groupOf.slot(t);
        if (fresh) groups.push_back(Group{t});
        Group& g = groups[slot];
        (at(1, j) == 1 ? g.d : g.c) += 1;
      }
    }
    size_t count = 0;
    for (const Group& g : groups) count += (g.d > 0) + (g.c > 0);
    rows.reserve(count);
    for (const Group& g : groups) {
      if (g.d > 0) rows.push_back({g.t, g.d, 0});
      if (g.c > 0) rows.push_back({g.t, 0, g.c});
    }
  } else {
    rows.reserve(static_cast<size_t>(r0));
    for (int j = 0; j < r0; ++j) {
      const Row row{at(0, j), at(1, j), at(2, j)};
      if (row.d < 0 || row.c < 0)
        return refused("第" + std::to_string(j + 1) + "行(" + numtext(row.d) + "," +
                       numtext(row.c) + kNegativeCounts);
      rows.push_back(row);
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t < b.t; });

  std::vector<double> d(rows.size()), c(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    d[i] = rows[i].d;
    c[i] = rows[i].c;
  }
  // The first table needs only those at risk (summed from the end as the
  // estimate sums them): it is written, and its first rows handed on, before
  // the estimate of every row is worked out.
  std::vector<long double> atRisk(rows.size());
  {
    long double n = 0;
    for (size_t i = rows.size(); i-- > 0;) {
      n += static_cast<long double>(d[i]) + c[i];
      atRisk[i] = n;
    }
  }
  const int dec = env.dec.test_dec;

  std::string h = env.html_head();
  std::vector<EstimateRow> est;
  {
    // Both tables in one buffer: about 200 bytes a row.
    RowWriter w(h, rows.size() * 200 + 4096);
    w.put(titleRow("生存分析汇总表", 5));
    w.put(headerRow({"序号", "时间", "死亡数", "删失数", "期初例数"}));
    std::vector<std::string> timeText;
    timeText.reserve(rows.size());
    LeadOnce leading(lead);
    for (size_t i = 0; i < rows.size(); ++i) {
      timeText.push_back(numtext(rows[i].t));
      w.room(512);
      w.lit("<tr>");
      w.cell(i + 1);
      w.cell(timeText[i]);
      w.numCell(d[i]);
      w.numCell(c[i]);
      w.numCell(static_cast<double>(atRisk[i]));
      w.lit("</tr>");
      leading.offer(w.written());
    }
    std::vector<long double>().swap(atRisk);
    est = estimate(d, c, false);
    w.room(4096);
    w.lit("</table><br></table><br>");
    w.put(titleRow("生存分析计算表", 7));
    w.put(headerRow({"序号", "时间", "死亡概率", "生存概率", "生存率", "生存率标准误", "生存率95%CI"}));
    for (size_t i = 0; i < rows.size(); ++i) {
      w.room(512);
      w.lit("<tr>");
      w.cell(i + 1);
      w.cell(timeText[i]);
      estimateCells(w, est[i], dec);
      w.lit("</tr>");
    }
    w.room(64);
    w.lit("</table><br>");
  }

  if (curve) {
    Curve k;
    k.title = "生存率";
    k.colour = 0x000000;
    auto& pts = k.points;
    pts.reserve(rows.size() * 2 + 2);
    pts.emplace_back(0.0, 1.0);
    if (!rows.empty()) pts.emplace_back(rows[0].t, 1.0);
    for (size_t i = 0; i < rows.size(); ++i) {
      const double s = static_cast<double>(est[i].S);
      pts.emplace_back(rows[i].t, s);
      if (i + 1 < rows.size()) pts.emplace_back(rows[i + 1].t, s);
    }
    res.chart.xTitle = "时间";
    res.chart.curves.push_back(std::move(k));
  }
  res.html = finish(std::move(h), "已生成统计图", curve, env);
  res.ok = true;
  return res;
}

// ---- Life table ----------------------------------------------------------------

namespace {

const char* const kLifeTableColumns =
    "资料数据缺失，应为三列：C1-生存时间范围，C2-期内死亡数，C3-期内删失数";

bool parseCount(const std::string& s, double& v) { return isNumberText(s, &v); }

}  // namespace

Result lifeTable(const Tcolarrs& arr, bool curve, ReportEnv& env, const RowOfValue& rowOf,
                 const Lead& lead) {
  Result res;
  if (arr.empty()) return res;
  int r0 = 0;
  for (size_t k = 0; k < arr.size() && k < 3; ++k) r0 = std::max(r0, arr[k].n);
  if (r0 < 2) return res;
  if (arr.size() < 3 || arr[0].n != arr[1].n || arr[1].n != arr[2].n) return refused(kLifeTableColumns);
  const size_t r = static_cast<size_t>(arr[0].n);
  std::vector<double> d(r), c(r);
  for (size_t i = 0; i < r; ++i) {
    for (int k = 1; k <= 2; ++k) {
      const std::string& text = arr[static_cast<size_t>(k)].v[i];
      double v = 0;
      // The cell's place is looked up only for a message: finding a row
      // reads down the column, far too slow to do for every cell.
      auto where = [&] {
        const int col = arr[static_cast<size_t>(k)].col;
        const int row = rowOf ? rowOf(col, static_cast<int>(i) + 1) : static_cast<int>(i) + 1;
        return "C" + std::to_string(col) + "列第" + std::to_string(row) + "行" +
               (k == 1 ? "的期内死亡数" : "的期内删失数");
      };
      if (!parseCount(text, v)) return refused(where() + "“" + text + "”不是数字，请输入数字。");
      if (v < 0) return refused(where() + "“" + text + "”不能为负数。");
      (k == 1 ? d : c)[i] = v;
    }
  }
  const std::vector<EstimateRow> est = estimate(d, c, true);
  const int dec = env.dec.test_dec;

  std::string h = env.html_head();
  {
    // Both tables in one buffer: about 250 bytes a row besides the labels.
    size_t labels = 0;
    for (size_t i = 0; i < r; ++i) labels += arr[0].v[i].size();
    RowWriter w(h, r * 250 + 2 * labels + 4096);
    std::vector<std::string> label(r);
    w.put(titleRow("生存分析汇总表", 7));
    w.put(headerRow({"序号", "时间范围", "期内死亡数", "期内删失数", "期初例数", "有效期初例数"}));
    LeadOnce leading(lead);
    for (size_t i = 0; i < r; ++i) {
      label[i] = htmlEscape(arr[0].v[i]);
      w.room(512 + label[i].size());
      w.lit("<tr>");
      w.cell(i + 1);
      w.cell(label[i]);
      w.numCell(d[i]);
      w.numCell(c[i]);
      w.numCell(static_cast<double>(est[i].n));
      w.numCell(static_cast<double>(est[i].nEff));
      w.lit("</tr>");
      leading.offer(w.written());
    }
    w.room(4096);
    w.lit("</table><br></table><br>");
    w.put(titleRow("生存分析计算表", 7));
    w.put(headerRow(
        {"序号", "时间范围", "死亡概率", "生存概率", "生存率", "生存率标准误", "生存率95%CI"}));
    for (size_t i = 0; i < r; ++i) {
      w.room(512 + label[i].size());
      w.lit("<tr>");
      w.cell(i + 1);
      w.cell(label[i]);
      estimateCells(w, est[i], dec);
      w.lit("</tr>");
    }
    w.room(64);
    w.lit("</table><br>");
  }

  if (curve) {
    Curve k;
    k.title = "生存率";
    k.colour = 0x000000;
    k.points.emplace_back(0.0, 1.0);
    for (size_t i = 0; i < r; ++i) {
      k.points.emplace_back(static_cast<double>(i + 1), static_cast<double>(est[i].S));
      res.chart.axisLabels.push_back(arr[0].v[i]);
    }
    res.chart.xTitle = "时间范围";
    res.chart.curves.push_back(std::move(k));
  }
  res.html = finish(std::move(h), "已生成统计图", curve, env);
  res.ok = true;
  return res;
}

// ---- Text among the numbers ----------------------------------------------------

std::string nonNumericCell(const Tcolarr& arr, size_t used, const std::vector<std::string>& roles,
                           const std::function<std::string(int col, int row)>& cell, int lastRow) {
  const size_t k = used == 0 ? arr.size() : std::min(used, arr.size());
  for (size_t i = 0; i < k; ++i) {
    if (arr[i].nonempty <= arr[i].n) continue;
    const int col = arr[i].col;
    for (int r = 2; r <= lastRow; ++r) {
      const std::string text = trim32s(cell(col, r));
      if (text.empty() || text == "*" || isNumberText(text)) continue;
      const std::string role = roles.empty() ? std::string() : roles[i % roles.size()];
      return "C" + std::to_string(col) + "列第" + std::to_string(r - 1) + "行的" + role + "“" +
             text + "”不是数字，请输入数字。";
    }
  }
  return {};
}

// ---- Comparison of groups ------------------------------------------------------

namespace {

// Adds the deaths or the censored of row j of group g to the sums at `at`: a
// row of both (refused before) or of neither adds nothing.
void addCounts(const Tcolarr& arr, size_t g, size_t j, size_t at, std::vector<long double>& dSum,
               std::vector<long double>& cSum) {
  const double dd = arr[3 * g + 1].v[j], cc = arr[3 * g + 2].v[j];
  const bool noDeaths = zeroAt10Inline(dd), noCensored = zeroAt10Inline(cc);
  if (!noDeaths && noCensored) dSum[at] += dd;
  else if (noDeaths && !noCensored) cSum[at] += cc;
}

// A subject: its time, its place in the order met (group after group) and
// its group.
struct Met {
  double t;
  uint32_t i, g;
};

// The subjects of a comparison in an array whose memory the threads that
// first write it take into use (a vector would have it all zeroed first).
class Mets {
 public:
  void allocate(size_t n) {
    data_.reset(new Met[n]);
    n_ = n;
    adviseHugePages(data_.get(), n * sizeof(Met));
  }
  void clear() {
    data_.reset();
    n_ = 0;
  }
  size_t size() const { return n_; }
  Met* data() { return data_.get(); }
  Met& operator[](size_t i) { return data_[i]; }
  const Met& operator[](size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<Met[]> data_;
  size_t n_ = 0;
};

// Threads that share out the sorting of this many subjects and more.
constexpr size_t kSubjectsShared = 100000;

size_t sharingThreads(size_t subjects) {
  static const size_t hw = std::max(1u, std::thread::hardware_concurrency());
  return subjects >= kSubjectsShared ? std::min<size_t>(hw, 4) : 1;
}

// Sorts by time, then by the order met: a stable sort by the bits of the
// time (a negative time's bits reversed, -0 as 0), 16 of them a pass, from
// the lowest; a pass where every time has the same 16 bits is skipped.  Of
// many subjects each pass is shared by a few threads, each counting and
// then placing its own consecutive share of them.
void sortByTime(Mets& v) {
  auto key = [](double t) {
    uint64_t b;
    t += 0.0;
    std::memcpy(&b, &t, sizeof b);
    return (b >> 63) != 0 ? ~b : b | (uint64_t{1} << 63);
  };
  const size_t n = v.size();
  const size_t P = sharingThreads(n);
  auto from = [n, P](size_t c) { return n / P * c + std::min(c, n % P); };
  Mets other;
  other.allocate(n);
  std::vector<std::vector<uint32_t>> count(P, std::vector<uint32_t>(65536));
  Met* src = v.data();
  Met* dst = other.data();
  for (int shift = 0; shift < 64; shift += 16) {
    runTogether(P, [&](size_t c) {
      std::vector<uint32_t>& k = count[c];
      std::fill(k.begin(), k.end(), 0);
      for (size_t e = from(c); e < from(c + 1); ++e) ++k[(key(src[e].t) >> shift) & 0xFFFF];
    });
    bool same = false;
    for (size_t d = 0; d < 65536 && !same; ++d) {
      size_t total = 0;
      for (size_t c = 0; c < P; ++c) total += count[c][d];
      same = total == n;
    }
    if (same) continue;
    // where each share's subjects of each 16 bits go: after those of the
    // lower bits, and after the earlier shares' of the same bits
    uint32_t at = 0;
    for (size_t d = 0; d < 65536; ++d)
      for (size_t c = 0; c < P; ++c) {
        const uint32_t k = count[c][d];
        count[c][d] = at;
        at += k;
      }
    runTogether(P, [&](size_t c) {
      std::vector<uint32_t>& k = count[c];
      for (size_t e = from(c); e < from(c + 1); ++e) dst[k[(key(src[e].t) >> shift) & 0xFFFF]++] = src[e];
    });
    std::swap(src, dst);
  }
  if (src != v.data()) std::swap(v, other);
}

// The subjects sorted by time, and the distinct times of the comparison
// (equal at 10 decimals, the first met kept) in ascending order with where
// each one's subjects start among them: rounding to 10 decimals never lowers
// a key as the time rises, so equal keys lie side by side.  `mixed` tells
// whether a time gathers subjects of different times (then the sorted order
// is not the order met).  False (and nothing to rely on) when a time is not
// finite, or a key comes out below the one before it.
bool sortTimes(const Tcolarr& arr, size_t G, const std::vector<size_t>& offset, Mets& byTime,
               std::vector<double>& times, std::vector<size_t>& start, bool& mixed) {
  const size_t subjects = offset[G];
  if (subjects >= (size_t{1} << 32)) return false;
  byTime.allocate(subjects);
  // the groups shared out by the threads
  const size_t P = std::min(sharingThreads(subjects), G);
  std::vector<char> finite(P, 1);
  runTogether(P, [&](size_t c) {
    for (size_t g = c; g < G; g += P)
      for (size_t j = 0, i = offset[g]; j < static_cast<size_t>(arr[3 * g].n); ++j, ++i) {
        byTime[i] = {arr[3 * g].v[j], static_cast<uint32_t>(i), static_cast<uint32_t>(g)};
        if (!std::isfinite(byTime[i].t)) {
          finite[c] = 0;
          return;
        }
      }
  });
  if (std::find(finite.begin(), finite.end(), 0) != finite.end()) return false;
  sortByTime(byTime);
  auto rank = [](const Key10& k) { return k.wide ? (k.value < 0 ? 0 : 2) : 1; };
  auto below = [&rank](const Key10& x, const Key10& y) {
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    return x.wide ? x.value < y.value : x.units < y.units;
  };
  mixed = false;
  Key10 key;
  uint32_t first = 0;
  for (size_t e = 0; e < byTime.size(); ++e) {
    const Met m = byTime[e];
    bool same = e > 0 && m.t == byTime[e - 1].t;
    if (!same) {
      const Key10 k = key10(m.t);
      same = e > 0 && k.wide == key.wide && (k.wide ? k.value == key.value : k.units == key.units);
      if (!same) {
        if (e > 0 && !below(key, k)) return false;
        key = k;
        times.push_back(m.t);
        start.push_back(e);
        first = m.i;
      } else {
        mixed = true;
      }
    }
    if (m.i < first) {
      first = m.i;
      times.back() = m.t;
    }
  }
  start.push_back(byTime.size());
  return true;
}

// The sums of the deaths and of the censored of each group at each time
// ([time][group]), added in the order met, from what sortTimes found.
void sumTimes(const Tcolarr& arr, size_t G, const std::vector<size_t>& offset, const Mets& byTime,
              const std::vector<size_t>& start, bool mixed, std::vector<long double>& dSum,
              std::vector<long double>& cSum) {
  const size_t subjects = offset[G];
  const size_t T = start.size() - 1;
  freshVector(dSum, T * G, 0.0L);
  freshVector(cSum, T * G, 0.0L);
  if (!mixed) {
    // each time's subjects in the order met: its sums straight down byTime
    for (size_t r = 0; r < T; ++r)
      for (size_t e = start[r]; e < start[r + 1]; ++e) {
        const Met& m = byTime[e];
        addCounts(arr, m.g, m.i - offset[m.g], r * G + m.g, dSum, cSum);
      }
    return;
  }
  std::vector<uint32_t> rankOf;
  freshVector(rankOf, subjects);
  for (size_t r = 0; r < T; ++r)
    for (size_t e = start[r]; e < start[r + 1]; ++e) rankOf[byTime[e].i] = static_cast<uint32_t>(r);
  for (size_t g = 0, i = 0; g < G; ++g)
    for (size_t j = 0; j < static_cast<size_t>(arr[3 * g].n); ++j, ++i)
      addCounts(arr, g, j, rankOf[i] * G + g, dSum, cSum);
}

// Whether every count of deaths and of censored is a whole number of at
// most 2^32, their total below 1e15: the sums of any of them are then exact
// in whatever order they are added, and their own rounding.
bool wholeCounts(const Tcolarr& arr, size_t G) {
  long double total = 0;
  for (size_t g = 0; g < G; ++g)
    for (size_t k = 1; k <= 2; ++k) {
      const auto& col = arr[3 * g + k];
      for (size_t j = 0; j < static_cast<size_t>(col.n); ++j) {
        const double x = col.v[j];
        if (!(x >= 0 && x <= 4294967296.0 && x == std::floor(x))) return false;
        total += x;
      }
    }
  return total < 1e15L;
}

}  // namespace

Result compareGroups(const Tcolarr& arr, bool curve, ReportEnv& env, const Lead& lead) {
  Result res;
  if (arr.empty()) return res;
  int maxCount = 0;
  for (const auto& col : arr) maxCount = std::max(maxCount, col.n);
  if (maxCount < 2) return res;
  const size_t k = arr.size();
  if (k % 3 != 0) return refused("请输入完整数据组，每组3列");
  const size_t G = k / 3;
  if (G < 2) return refused("请使用2组以上数据");
  for (size_t g = 0; g < G; ++g)
    if (arr[3 * g].n != arr[3 * g + 1].n || arr[3 * g + 1].n != arr[3 * g + 2].n)
      return refused("同一组数据列数不一致");

  auto timeOf = [&](size_t g, size_t j) { return arr[3 * g].v[j]; };
  auto deathsOf = [&](size_t g, size_t j) { return arr[3 * g + 1].v[j]; };
  auto censOf = [&](size_t g, size_t j) { return arr[3 * g + 2].v[j]; };

  // Negative counts, and deaths beside censored on one row: one box per row.
  for (size_t j = 0; j < static_cast<size_t>(maxCount); ++j) {
    for (size_t g = 0; g < G; ++g) {
      if (j >= static_cast<size_t>(arr[3 * g].n)) continue;
      const double dd = deathsOf(g, j), cc = censOf(g, j);
      const bool negative = dd < 0 || cc < 0;
      if (!negative && (zeroAt10Inline(dd) || zeroAt10Inline(cc))) continue;
      res.messages.push_back("第" + std::to_string(g + 1) + "组,第" + std::to_string(j + 1) +
                             "行(" + numtext(dd) + "," + numtext(cc) +
                             (negative ? kNegativeCounts : ")死亡数和删失数不能在同一行"));
    }
  }
  if (!res.messages.empty()) return res;

  // Distinct times (equal at 10 decimals; the first met is kept), ascending,
  // with the deaths and censored of each group at each of them.
  std::vector<size_t> offset(G + 1, 0);
  for (size_t g = 0; g < G; ++g) offset[g + 1] = offset[g] + static_cast<size_t>(arr[3 * g].n);
  const size_t subjects = offset[G];
  std::vector<double> times;
  Mets byTime;
  std::vector<size_t> start;
  bool mixed = false;
  const bool sorted = sortTimes(arr, G, offset, byTime, times, start, mixed);
  // Whole counts (the usual 0 and 1) are summed as the rows are written,
  // straight from the subjects sorted by time, and those at risk taken off
  // each group's total: the first rows are written as soon as the times are
  // sorted.  Other counts are summed first, in the order met.
  const bool whole = sorted && wholeCounts(arr, G);
  std::vector<long double> dSum, cSum;   // [time][group]
  if (sorted && !whole) {
    sumTimes(arr, G, offset, byTime, start, mixed, dSum, cSum);
  } else if (!sorted) {
    // Keys not in the order of the times: slots by a table of keys, in order
    // of first appearance, then sorted.
    times.clear();
    SlotsAt10 slotOf(static_cast<size_t>(maxCount));
    std::vector<size_t> slot(subjects);
    for (size_t g = 0, i = 0; g < G; ++g)
      for (size_t j = 0; j < static_cast<size_t>(arr[3 * g].n); ++j, ++i) {
        const auto [sl, fresh] = slotOf.slot(timeOf(g, j));
        if (fresh) times.push_back(timeOf(g, j));
        slot[i] = sl;
      }
    std::vector<size_t> order(times.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return times[x] < times[y]; });
    std::vector<size_t> rank(times.size());
    for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    std::vector<double> sorted(times.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = times[order[i]];
    times = std::move(sorted);
    freshVector(dSum, times.size() * G, 0.0L);
    freshVector(cSum, times.size() * G, 0.0L);
    for (size_t g = 0, i = 0; g < G; ++g)
      for (size_t j = 0; j < static_cast<size_t>(arr[3 * g].n); ++j, ++i)
        addCounts(arr, g, j, rank[slot[i]] * G + g, dSum, cSum);
  }
  if (!whole) {
    byTime.clear();
    std::vector<size_t>().swap(start);
  }
  const size_t T = times.size();

  // Event rows: per time a deaths row then a censored row, empty rows dropped.
  // Row q holds t[q], and per group (at q * G + g) deaths, censored and at
  // risk.  Whole counts below 1e15 are their own rounding.
  auto rounded10 = [](long double x) {
    if (std::fabs(x) < 1e15L && x == std::floor(x)) return x;
    return zeroAt10Inline(x) ? 0.0L : RoundFloat(10, x);
  };
  std::vector<uint8_t> kindOf;   // per row: 0 deaths, 1 censored
  std::vector<double> t;
  std::vector<uint32_t> timeRow;
  std::vector<long double> n;
  if (!whole) {
    for (size_t i = 0; i < T; ++i) {
      for (uint8_t kind = 0; kind < 2; ++kind) {
        const long double* src = (kind == 0 ? dSum.data() : cSum.data()) + i * G;
        long double rounded = 0;
        for (size_t g = 0; g < G; ++g) rounded += rounded10(src[g]);
        if (rounded == 0) continue;
        t.push_back(times[i]);
        timeRow.push_back(static_cast<uint32_t>(i));
        kindOf.push_back(kind);
      }
    }
    const size_t R = t.size();
    freshVector(n, R * G, 0.0L);
    std::vector<long double> run(G, 0);
    for (size_t q = R; q-- > 0;) {
      const uint8_t kind = kindOf[q];
      const long double* src = (kind == 0 ? dSum.data() : cSum.data()) + size_t{timeRow[q]} * G;
      for (size_t g = 0; g < G; ++g) {
        run[g] += src[g];
        n[q * G + g] = run[g];
      }
    }
  }
  const int dec = env.dec.test_dec, pdec = env.dec.p_dec;
  const int df = static_cast<int>(G) - 1;

  // What the rows add up to besides the table: the two tests' sums and the
  // first two groups' curves.
  GroupTestSums lrSums(G, false), brSums(G, true);
  struct Curve2 {
    long double S = 1;
    std::vector<std::pair<double, double>> pts;
  };
  Curve2 curves[2];
  const size_t rowsAtMost = whole ? 2 * T : t.size();
  if (curve)
    for (Curve2& c : curves) {
      c.pts.reserve(2 * rowsAtMost + 2);
      c.pts.emplace_back(0.0, 1.0);
    }
  const std::vector<long double> noDeaths(G, 0.0L);
  size_t R = 0;

  std::string h = env.html_head();
  {
    RowWriter w(h, rowsAtMost * (60 + G * 60) + 4096);
    w.put(titleRow("生存率比较表", static_cast<int>(4 * G + 4)));
    std::vector<std::string> heads{"序号", "时间"};
    for (size_t g = 1; g <= G; ++g) {
      const std::string num = std::to_string(g);
      for (const char* l : {"期初例数", "死亡数", "删失数", "理论死亡数"}) heads.push_back(l + num);
    }
    heads.push_back("期初数合计");
    heads.push_back("死亡数合计");
    w.put(headerRow(heads));
    LeadOnce leading(lead);
    // A row at time tq: the deaths (dq) or the censored (cq) of each group
    // and those at risk (nq).
    auto row = [&](double tq, const long double* dq, const long double* cq, const long double* nq) {
      long double N = 0, D = 0;
      for (size_t g = 0; g < G; ++g) {
        N += nq[g];
        D += dq ? dq[g] : 0;
      }
      w.room(64 * (4 * G + 5));
      w.lit("<tr>");
      w.cell(R + 1);
      w.cell(fmtr(dec, tq));
      for (size_t g = 0; g < G; ++g) {
        w.cell(fmtr(dec, nq[g]));
        w.cell(fmtr(dec, dq ? dq[g] : 0.0L));
        w.cell(fmtr(dec, cq ? cq[g] : 0.0L));
        w.cell(fmtr(dec, N != 0 ? D / N * nq[g] : 0));
      }
      w.cell(fmtr(dec, N));
      w.cell(fmtr(dec, D));
      w.lit("</tr>");
      leading.offer(w.written());
      const long double* d = dq ? dq : noDeaths.data();
      lrSums.add(nq, d);
      brSums.add(nq, d);
      if (curve)
        for (size_t g = 0; g < 2; ++g) {
          // After the group's last subject the curve holds its last rate.
          Curve2& c = curves[g];
          if (R > 0) c.pts.emplace_back(tq, static_cast<double>(c.S));
          else c.pts.emplace_back(tq, 1.0);
          if (nq[g] != 0) c.S *= 1 - d[g] / nq[g];
          c.pts.emplace_back(tq, static_cast<double>(c.S));
        }
      ++R;
    };
    if (whole) {
      // each group's total, less what the rows before took
      std::vector<long double> left(G, 0.0L), dq(G), cq(G);
      for (size_t g = 0; g < G; ++g)
        for (size_t j = 0; j < static_cast<size_t>(arr[3 * g].n); ++j)
          left[g] += deathsOf(g, j) != 0 ? deathsOf(g, j) : censOf(g, j);
      std::vector<long double> nq(G);
      for (size_t r = 0; r < T; ++r) {
        std::fill(dq.begin(), dq.end(), 0.0L);
        std::fill(cq.begin(), cq.end(), 0.0L);
        bool anyDeaths = false, anyCensored = false;
        for (size_t e = start[r]; e < start[r + 1]; ++e) {
          const Met& m = byTime[e];
          const size_t j = m.i - offset[m.g];
          if (const double dd = deathsOf(m.g, j); dd != 0) {
            dq[m.g] += dd;
            anyDeaths = true;
          } else if (const double cc = censOf(m.g, j); cc != 0) {
            cq[m.g] += cc;
            anyCensored = true;
          }
        }
        if (anyDeaths) {
          std::copy(left.begin(), left.end(), nq.begin());
          row(times[r], dq.data(), nullptr, nq.data());
          for (size_t g = 0; g < G; ++g) left[g] -= dq[g];
        }
        if (anyCensored) {
          std::copy(left.begin(), left.end(), nq.begin());
          row(times[r], nullptr, cq.data(), nq.data());
          for (size_t g = 0; g < G; ++g) left[g] -= cq[g];
        }
      }
    } else {
      for (size_t q = 0; q < t.size(); ++q) {
        const long double* src = (kindOf[q] == 0 ? dSum.data() : cSum.data()) + size_t{timeRow[q]} * G;
        row(t[q], kindOf[q] == 0 ? src : nullptr, kindOf[q] == 1 ? src : nullptr, n.data() + q * G);
      }
    }
    w.room(64);
    w.lit("</table><br>");
  }
  const GroupTest lr = R > 0 ? lrSums.result() : GroupTest{};
  const GroupTest br = R > 0 ? brSums.result() : GroupTest{};

  h += titleRow("显著性检验(近似卡方检验)", 3);
  h += "<tr><td>&nbsp;</td><td>log-rank检验</td><td>Breslow检验</td></tr>";
  struct Cells {
    std::string chi, p, a05, a01;
  };
  auto cells = [&](const GroupTest& t) {
    Cells c{"-", "-", "-", "-"};
    if (!t.defined) return c;
    const long double chi = RoundFloat(dec, t.chi2);
    const long double p = RoundFloat(pdec, kf2p(df, chi, pdec));
    c.chi = numtext(chi);
    c.p = numtext(p);
    c.a05 = rep::decision(p, 0.05L);
    c.a01 = rep::decision(p, 0.01L);
    return c;
  };
  const Cells a = cells(lr), b = cells(br);
  auto line = [](const std::string& label, const std::string& x, const std::string& y) {
    return "<tr><td>" + label + "</td><td>" + x + "</td><td>" + y + "</td></tr>";
  };
  h += line("卡方值", a.chi, b.chi);
  h += line("自由度", std::to_string(df), std::to_string(df));
  h += line("P(双侧)", a.p, b.p);
  h += line("α=0.05", a.a05, b.a05);
  h += line("α=0.01", a.a01, b.a01);
  if (!lr.defined || !br.defined) {
    h += "<tr>" + rep::colspan(3) +
         (G == 2 ? "方差为0（各死亡时间的期初例数全属同一组），卡方值无法计算。"
                 : "方差矩阵奇异（有组在各死亡时间均无期初例数），卡方值无法计算。") +
         "</td></tr>";
  }
  h += "<tr>" + rep::colspan(3) +
       "log-rank检验对观察后期差别敏感，<br>Breslow检验对观察早期差别敏感。</td></tr>";
  h += "</table><br>";

  if (curve) {
    static const uint32_t colour[2] = {0xFF0000, 0x0000FF};
    static const char* const title[2] = {"第一组", "第二组"};
    for (size_t g = 0; g < 2; ++g) {
      Curve k;
      k.title = title[g];
      k.colour = colour[g];
      k.points = std::move(curves[g].pts);
      res.chart.curves.push_back(std::move(k));
    }
    res.chart.xTitle = "时间";
    res.chart.legend = true;
  }
  res.html = finish(std::move(h), "已生成统计图(统计图含前两组生存率图)", curve, env);
  res.ok = true;
  return res;
}

}  // namespace survival
