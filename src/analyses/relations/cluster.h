#pragma once
// Hierarchical cluster analysis of samples (rows) or variables (columns):
// standardisation, distances, agglomeration under single, complete or
// average linkage, the report and the dendrogram's geometry.
#include <cstdint>
#include <memory>
#include <new>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

namespace cluster {

enum class Standardisation { None, ZScore, RangeMinus1To1, Range0To1, MaxIs1, MeanIs1, SdIs1 };
enum class Measure { Euclidean, SquaredEuclidean, Manhattan, Chebyshev, Pearson, Cosine };
enum class Linkage { Average, Single, Complete };

// The texts of the page's three option boxes; false for a text that names
// none of them.
bool standardisationFromText(const std::string& text, Standardisation& out);
bool measureFromText(const std::string& text, Measure& out);
bool linkageFromText(const std::string& text, Linkage& out);
inline bool isVariableMeasure(Measure m) { return m == Measure::Pearson || m == Measure::Cosine; }

// The message of a zero divisor (a constant column under the correlation
// measure, a column of zeros under the cosine or under "maximum 1").
inline constexpr const char* kDivideByZero = "计算出错:被0除";
// Standardised values beyond what a Double holds (a maximum or mean far
// smaller than the column's other values).
inline constexpr const char* kStandardisedTooLarge = "标准化后的数值太大，超出计算范围，不能计算。";
// Distances beyond what a Double holds.
inline constexpr const char* kDistanceTooLarge = "数值太大，距离超出计算范围，不能计算。";

// The running extremes start from these (extended precision), as the
// linkage and Chebyshev rules state.
inline constexpr long double kStartMin = 1.797693134862315E+308L;
inline constexpr long double kStartMax = 2.225073858507202E-308L;

// Standardised values: out[j][i] is sample i (0-based) of column j
// (0-based) of `values`; st is the column summary of `values` (groups 1..k).
// A constant column (max = min) counts as having no spread: it becomes 0
// under "Z分数", "范围-1到1" and "范围0到1" and keeps its values under
// "标准差为1"; "平均值为1" adds 1 when the mean rounds to 0 at ten decimals;
// "最大值为1" shifts a column whose maximum is 0 by x / |min| + 1 and refuses
// a column of zeros.  Returns "" or the message (kDivideByZero,
// kStandardisedTooLarge).
std::string standardise(const Tcolarr& values, const Tcalcarr& st, Standardisation method,
                        std::vector<std::vector<double>>& out);

// The allocator of the distance triangle.  New Doubles are left unset: the
// triangle is written in full right after it is made, and setting hundreds
// of MB to 0 first would cost as much again.  Large blocks are asked for in
// huge pages, since the merges reach the triangle along its columns, a page
// apart from one entry to the next.
void* allocateTriangle(size_t bytes);
void freeTriangle(void* p, size_t bytes);
template <class T>
struct UnsetAllocator {
  using value_type = T;
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocateTriangle(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { freeTriangle(p, n * sizeof(T)); }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) ::new (static_cast<void*>(p)) U;
    else ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const UnsetAllocator<U>&) const noexcept { return true; }
};
using Triangle = std::vector<double, UnsetAllocator<double>>;

// Symmetric distances between N items: the pairs i > j packed by rows, and
// the diagonal apart (items numbered from 0 here).
struct DistanceMatrix {
  int n = 0;
  Triangle lower;              // (i, j), i > j, at i (i - 1) / 2 + j
  std::vector<double> diag;
  static size_t index(int i, int j) {
    return static_cast<size_t>(i) * (static_cast<size_t>(i) - 1) / 2 + static_cast<size_t>(j);
  }
  double at(int i, int j) const {
    if (i == j) return diag[i];
    return i > j ? lower[index(i, j)] : lower[index(j, i)];
  }
};

// Distances between the samples (sample measures) or the columns (variable
// measures) of the standardised values.  Returns "" or the message
// (kDivideByZero for a constant column under the correlation measure or a
// column of zeros under the cosine; kDistanceTooLarge for a distance beyond
// the Double range).
std::string distances(const std::vector<std::vector<double>>& z, Measure m, DistanceMatrix& out);

// A sum of Doubles held exactly as two Doubles (hi + lo, |lo| at most half
// an ulp of hi) while the terms span up to about 2^50 in magnitude for
// millions of terms: such a sum does not depend on the order of adding.
struct PairSum {
  double hi = 0, lo = 0;
  static PairSum merge(const PairSum& a, const PairSum& b);
  void add(double x) { *this = merge(*this, PairSum{x, 0}); }
  long double value() const { return static_cast<long double>(hi) + lo; }
};

// One merge: the cluster labelled N + step made of two active clusters.
struct Merge {
  int label = 0;
  int first = 0, second = 0;   // children's labels, first < second
  double linkage = 0;          // the merge distance as the linkage table holds it
  long double height = 0;      // rounded to test_dec decimals
  int size = 0;                // number of items
};

// Agglomerates N = dist.n items into one cluster: N - 1 merges, in step
// order.  Each pass merges the pair of smallest linkage, the first in the
// order of their labels when several are equal.  The linkage of two clusters
// is the single, complete or average linkage of their item distances;
// averages come from exact sums (two Doubles), so a pair's linkage is the
// same, bit for bit, whether it is kept from pass to pass or computed anew
// from the distances.
std::vector<Merge> agglomerate(DistanceMatrix dist, Linkage link, int test_dec);

// Item numbers (1-based) of a merged cluster: the first child's members,
// then the second child's.  `index` is the merge's step - 1.
std::vector<int> members(const std::vector<Merge>& merges, int N, int index);

// The dendrogram as plain data: positions along the label axis (leaves at
// 1..N), heights along the value axis.
struct Segment {
  double pos0, h0, pos1, h1;
};
struct Dendrogram {
  std::vector<int> order;            // merge indexes (step - 1) in drawing order
  std::vector<int> leafItem;         // item number (1-based) at position p + 1
  std::vector<std::string> leafLabel;
  std::vector<double> mergePos;      // per merge index
  std::vector<double> mergeHeight;   // per merge index (the rounded height)
  std::vector<std::pair<int, int>> children;   // per merge index: the two labels
  std::vector<Segment> segments;     // in drawing order; each drawn apart
  double top = 0;                    // largest height
};
Dendrogram dendrogram(const std::vector<Merge>& merges, int N,
                      const std::vector<std::string>& names);

struct Options {
  bool variables = false;   // cluster the columns, else the samples
  Standardisation standardisation = Standardisation::None;
  Measure measure = Measure::Euclidean;
  Linkage linkage = Linkage::Average;
  bool details = false;     // standardised data and distance tables
  // With details: the report holds its leading part only (up to the
  // standardised data, closed as a document of its own), and Result::whole
  // makes the rest on any thread: the merges, the dendrogram and the whole
  // report.  Every refusal comes before; so do the distances, but those of
  // samples none of which can be too far apart, which Result::whole works
  // out first (Result::distancesLater).
  bool restLater = false;
};

struct Result {
  AnalysisResult report;
  std::vector<Merge> merges;
  Dendrogram dendro;
  std::function<Result()> whole;   // with Options::restLater and details
  bool distancesLater = false;     // and whole() works the distances out
};

// The whole analysis from the value columns (all of one count n >= 3, at
// least two), the sample names (n of them) and the column titles of the
// summary (title_of: the variable-name cell, "" when empty).  Item names:
// the sample names, or each column's own title ("C" + its number when the
// title is empty).
Result analyse(const Tcolarr& values, const std::vector<std::string>& sampleNames,
               const ColumnTitleFn& title_of, const Options& opt, ReportEnv& env);

// The most items (samples or variables) a clustering takes: the distances
// between them take N (N - 1) / 2 Doubles, 1.6 GB at 20,000.
inline constexpr int kMaxItems = 20000;

// What a clustering is weighed by before it is computed.
struct Size {
  int items = 0;          // N, the samples or the variables clustered
  int values = 0;         // values of each item (variables, or samples)
  bool variables = false; // the items are columns
  bool details = false;   // the report holds the standardised data and the distances
  int decimals = 4;       // test_dec: the figures' decimals in the report
  // Item numbers the steps table lists (the members of every merge); -1
  // while the merges are not known, for a tree as even as a dendrogram
  // usually is (N log2 N).
  long long members = -1;
};

// The memory in bytes a clustering needs at its peak, from the click until
// its report and dendrogram are shown: the distances (twice with details:
// the table keeps them while the merges use a copy), the standardised
// values, and the report with the viewer's share of it.
double bytesNeeded(const Size& size);

// The memory the machine can give the program now, in bytes (0: unknown):
// MemAvailable of /proc/meminfo, unless a test has set a figure
// (setLimitsForTest).
double bytesAvailable();

// "" when a clustering of that size can be made, else the refusal: more
// items than the limit (kMaxItems), or more memory than the machine has
// free.  The message names the number of items, the memory needed and free,
// and what the user can do: untick "显示明细" when that is enough, else take
// fewer items.
std::string sizeRefusal(const Size& size);

// For tests: the item limit (0 restores kMaxItems) and the memory taken as
// free (a negative value restores the machine's).
void setLimitsForTest(int maxItems, double freeBytes = -1);

// The chart note under the steps table.
inline constexpr const char* kChartNote = "已生成统计图，可以从统计图功能中折线图修改样式。";

}  // namespace cluster
