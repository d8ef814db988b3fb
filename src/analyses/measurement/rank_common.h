#pragma once
// Ranking shared by the rank-sum tests: pooled ranking of several groups with
// mean ranks for tied values, ranking within one block, and the signed
// ranking of differences.
#include <string>
#include <vector>

namespace rankc {

// Rank sums of groups ranked together.
struct PooledRanking {
  std::vector<long double> rankSum;   // R_g, one per group
  long double tieSum = 0;             // sum of t^3 - t over the tie groups
  bool anyTie = false;                // some tie group has two or more values
  long long N = 0;                    // number of observations
};

// Ranks the values of all groups together (ascending, tied values by exact
// equality get the mean of their positions).  Each group must already be
// sorted ascending; the groups need not have the same length.  O(N) for a
// few groups (every head is scanned), O(N log k) for many (a heap of the
// heads); the sort is the caller's O(n log n).
struct Span {
  const double* p = nullptr;
  size_t n = 0;
};
PooledRanking poolRankSorted(const std::vector<Span>& sortedGroups);
PooledRanking poolRankSorted(const std::vector<std::vector<double>>& sortedGroups);

// Sorted copies of several groups, held in one block of memory (large blocks
// are asked for in huge pages, which spares the page faults of fresh memory).
class SortedGroups {
 public:
  explicit SortedGroups(const std::vector<Span>& groups);
  ~SortedGroups();
  SortedGroups(const SortedGroups&) = delete;
  SortedGroups& operator=(const SortedGroups&) = delete;
  size_t size() const { return spans_.size(); }
  const Span& operator[](size_t g) const { return spans_[g]; }
  const std::vector<Span>& spans() const { return spans_; }

 private:
  double* mem_ = nullptr;
  bool aligned_ = false;
  std::vector<Span> spans_;
};

// Sorts finite values ascending (a counting sort of the decimal digits for
// decimals of a narrow range, else a radix sort on the bit patterns; -0 taken
// as 0); O(n).
void sortValues(std::vector<double>& v);
// `out` := `in` sorted the same way; `scratch` is working space that may be
// shared by several calls.
void sortedCopy(const std::vector<double>& in, std::vector<double>& out,
                std::vector<double>& scratch);
// The same on raw memory: out[0..n) := in[0..n) sorted; scratch holds n values.
void sortInto(const double* in, size_t n, double* out, double* scratch);

// The same for unsorted groups (sorts copies).
PooledRanking poolRank(const std::vector<std::vector<double>>& groups);

// Ranks the k values of one block; writes the ranks and returns the block's
// sum of t^3 - t.
long double rankBlock(const std::vector<double>& values, std::vector<long double>& ranks);

// Signed ranking of differences: zero differences drop out, the others are
// ranked by their absolute size (ties by exact equality of |d|).
struct SignedRanking {
  long double tplus = 0;    // sum of the ranks of positive differences
  long double tminus = 0;   // sum of the ranks of negative differences
  long long nprime = 0;     // number of non-zero differences
  long double tieSum = 0;   // sum of t^3 - t
};
SignedRanking signedRank(const std::vector<long double>& d);

// True when every value is a finite number.
bool allFinite(const std::vector<double>& v);

}  // namespace rankc
