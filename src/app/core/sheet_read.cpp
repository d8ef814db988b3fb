/*
 * Turns the ticked columns of a sheet into arrays, as numbers or as trimmed texts, and counts
 * distinct values in such an array. Both readers filter the ticked list first, then either take
 * each column by itself or take only the rows in which every column has a value. The number reader
 * works on the cell kinds and values the store keeps per column, while the text reader goes
 * through the cells. Data start at row 2, so index i of a row-wise result stands for sheet row i +
 * 2 until incomplete rows are squeezed out.
 */
#include "app/core/sheet_read.h"

#include <algorithm>
#include <numeric>
#include <thread>
#include <unordered_map>

#include "app/core/parallel.h"
#include "app/core/sheet_numtest.h"

const char* const kMoreColumnsThanTicked = "提示：表中数据列多于选择列，将对选择列进行分析。";

namespace {

// Order is kept and the first mention of a column wins: ticked {3, 1, 3, 0} with ex1 = 1 gives
// {3}.
std::vector<int> usable(const std::vector<int>& ticked, int ex1, int ex2) {
  std::vector<int> out;
  for (int c : ticked) {
    if (c < 1 || (ex1 != 0 && c == ex1) || (ex2 != 0 && c == ex2)) continue;
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

// Counts text cells as well as numbers, so "*" is included. For a column outside the sheet both
// bounds are -1 and the loop does not run.
int nonEmptyData(const SheetStore& s, int c) {
  int e = 0;
  const auto& kind = s.numbers(c).kind;
  const int last = std::min(s.lastRowOf(c), static_cast<int>(kind.size()) - 1);
  for (int r = 2; r <= last; ++r)
    if (kind[r] != SheetStore::kCellEmpty) ++e;
  return e;
}

}  // namespace

Tcolarr readTickedColumns(const SheetStore& s, const std::vector<int>& ticked, int mode, int ex1,
                          int ex2, int* nOut) {
  Tcolarr out;
  int n = 0;
  const auto cols = usable(ticked, ex1, ex2);
  // Has to come before the copying below: it fills the store's cache on this thread, so the
  // numbers() calls that follow find their columns ready.
  if (mode == kReadColumns || mode == kReadRows) s.prepareNumbers(cols);
  if (mode == kReadColumns) {
    // The columns are copied on a few threads when they are long: the copy
    // is mostly the system handing over fresh memory, page by page.  The
    // memory is asked for here, as it would be without the threads.
    std::vector<TColumn> read(cols.size());
    // These point into the store's cache, which holds still because the sheet is not changed
    // during the read.
    std::vector<const SheetStore::ColumnNumbers*> nums(cols.size());
    std::vector<int> lasts(cols.size());
    size_t cells = 0;
    for (size_t k = 0; k < cols.size(); ++k) {
      const int c = cols[k];
      read[k].col = c;
      // every cell's kind and number, worked out once per sheet state
      nums[k] = &s.numbers(c);
      // A column used down to row 11 has last = 11 and room for 10 values, rows 2 to 11.
      lasts[k] = std::min(s.lastRowOf(c), static_cast<int>(nums[k]->kind.size()) - 1);
      read[k].v.reserve(static_cast<size_t>(std::max(lasts[k] - 1, 0)));
      cells += read[k].v.capacity();
    }
    auto copy = [&](size_t k) {
      TColumn& col = read[k];
      const SheetStore::ColumnNumbers& num = *nums[k];
      const int last = lasts[k];
      // Without branches: every value is written and the count moves on
      // past the numbers only.
      col.v.resize(static_cast<size_t>(std::max(last - 1, 0)));
      double* dst = col.v.data();
      size_t m = 0;
      int nonempty = 0;
      for (int r = 2; r <= last; ++r) {
        const unsigned char kd = num.kind[r];
        nonempty += kd != SheetStore::kCellEmpty;
        // m never runs ahead of r - 2, so the write stays inside the array. For number, text,
        // number the writes go to 0, 1 and 1: the text's slot is overwritten, and a trailing one
        // is cut off by the resize to m.
        dst[m] = num.value[r];
        m += kd == SheetStore::kCellNumber;
      }
      col.v.resize(m);
      col.nonempty = nonempty;
      col.n = static_cast<int>(col.v.size());
    };
    static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // Threads pay only from 100,000 cells on, where the quotient reaches 2. Three columns of
    // 60,000 rows give 180,000 / 50,000 = 3 workers.
    const size_t workers = std::min<size_t>({cols.size(), hw, 8, cells / 50000});
    if (workers <= 1) {
      for (size_t k = 0; k < cols.size(); ++k) copy(k);
    } else {
      runTogether(workers, [&](size_t first) {
        // Striding by the worker count keeps the columns disjoint: with 3 workers and 7 columns,
        // start 0 takes 0, 3 and 6. No lock is needed, as each k has its own entry in read.
        for (size_t k = first; k < cols.size(); k += workers) copy(k);
      });
    }
    // Done after the copying and in index order, so the result follows the ticked order whichever
    // thread finished first.
    for (TColumn& col : read)
      if (col.n >= 2) {
        n = std::max(n, col.n);
        out.push_back(std::move(col));
      }
  } else if (mode == kReadRows) {
    if (cols.empty()) {
      n = std::max(s.rowCount() - 2, 0);
    } else {
      // A row is complete when all columns hold a number in it (the kept
      // numbers of each column, worked out once).
      int lastRow = s.rowCount() - 1;
      // The shortest column limits the search, since no row below its end can be complete. With 10
      // sheet rows and columns ending at rows 7 and 5, lastRow is 5 and rows is 4.
      for (int c : cols) lastRow = std::min(lastRow, s.lastRowOf(c));
      const int rows = std::max(lastRow - 1, 0);   // rows 2 .. lastRow
      std::vector<unsigned char> complete(static_cast<size_t>(rows), 1);
      for (int c : cols) {
        const auto& kind = s.numbers(c).kind;
        // Negative when the column has no kinds at all; the first loop is then skipped and the
        // second clears every flag from 0.
        const int have = std::min(rows, static_cast<int>(kind.size()) - 2);
        for (int i = 0; i < have; ++i) complete[i] &= kind[i + 2] == SheetStore::kCellNumber;
        for (int i = std::max(have, 0); i < rows; ++i) complete[i] = 0;
      }
      n = static_cast<int>(std::count(complete.begin(), complete.end(), 1));
      if (n > 0) {
        for (int c : cols) {
          const SheetStore::ColumnNumbers& num = s.numbers(c);
          TColumn col;
          col.col = c;
          col.n = n;
          // Counts over the whole column, incomplete rows included, so it can exceed n.
          col.nonempty = nonEmptyData(s, c);
          // every row of a complete row's column holds a number, so the
          // rows up to the last complete one lie within the column
          col.v.resize(static_cast<size_t>(n));
          double* dst = col.v.data();
          size_t m = 0;
          // The test on m is needed for the write as well as for speed: once n values are stored,
          // dst[m] would lie past the end.
          for (int i = 0; i < rows && m < static_cast<size_t>(n); ++i) {
            dst[m] = num.value[static_cast<size_t>(i) + 2];
            m += complete[i];
          }
          out.push_back(std::move(col));
        }
      }
    }
  }
  if (nOut) *nOut = n;
  return out;
}

Tcolarrs readTickedColumnTexts(const SheetStore& s, const std::vector<int>& ticked, int mode,
                               int ex1, int ex2, int* nOut) {
  Tcolarrs out;
  int n = 0;
  const auto cols = usable(ticked, ex1, ex2);
  if (mode == kReadColumns) {
    for (int c : cols) {
      TColumnS col;
      col.col = c;
      const int last = std::min(s.lastRowOf(c), s.rowCount() - 1);
      // room for every row at once: grown a value at a time, the texts of
      // 100,000 rows were moved some seventeen times into fresh memory
      col.v.reserve(static_cast<size_t>(std::max(last - 1, 0)));
      for (int r = 2; r <= last; ++r) {
        const std::string_view t = s.cell(c, r);
        if (t.empty()) continue;
        // Counted before trimming, so a cell holding only blanks raises nonempty but adds no
        // value.
        ++col.nonempty;
        auto tt = trim32(t);
        if (!tt.empty()) col.v.emplace_back(tt);
      }
      col.n = static_cast<int>(col.v.size());
      if (col.n >= 1) {
        n = std::max(n, col.n);
        out.push_back(std::move(col));
      }
    }
  } else if (mode == kReadRows) {
    if (cols.empty()) {
      n = std::max(s.rowCount() - 2, 0);
    } else {
      int lastRow = s.rowCount() - 1;
      // As in the number reader, rows past the end of the shortest column are not looked at.
      for (int c : cols) lastRow = std::min(lastRow, s.lastRowOf(c));
      std::vector<int> rowsTaken;
      rowsTaken.reserve(static_cast<size_t>(std::max(lastRow - 1, 0)));
      for (int r = 2; r <= lastRow; ++r) {
        bool ok = true;
        for (int c : cols)
          if (trim32(s.cell(c, r)).empty()) {
            ok = false;
            break;
          }
        if (ok) rowsTaken.push_back(r);
      }
      n = static_cast<int>(rowsTaken.size());
      if (n > 0)
        for (int c : cols) {
          TColumnS col;
          col.col = c;
          col.n = n;
          // Takes the count from the cell kinds, so this text path also has the column's numbers
          // worked out.
          col.nonempty = nonEmptyData(s, c);
          col.v.reserve(rowsTaken.size());
          for (int r : rowsTaken) col.v.emplace_back(trim32(s.cell(c, r)));
          out.push_back(std::move(col));
        }
    }
  }
  if (nOut) *nOut = n;
  return out;
}

// Looks at every column from 1 on, ticked or not, and skips column 0. Five numeric columns with
// three ticked give true.
bool moreDataColumnsThanTicked(const SheetStore& s, int tickedCount) {
  int count = 0;
  for (int c = 1; c < s.colCount(); ++c)
    if (isNumberText(s.cell(c, 2))) ++count;
  return count > tickedCount;
}

// The map leads from a value to its place in values and freqs, which grow together. Both are
// cleared first, so a row outside arr leaves them empty and returns 0.
int jsps(const Tcolarr& arr, int row, int first, int last, std::vector<double>& values,
         std::vector<double>& freqs, bool sorted) {
  values.clear();
  freqs.clear();
  if (row < 0 || row >= static_cast<int>(arr.size())) return 0;
  const auto& v = arr[row].v;
  // The range is cut to the array: -1 to 99 on four values becomes 0 to 3. An empty or reversed
  // range returns 0.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(v.size()) - 1);
  // Exact equality; +0 and -0 compare equal, as the comparison does.
  std::unordered_map<double, size_t> where;
  for (int i = first; i <= last; ++i) {
    const double x = v[i] == 0 ? 0.0 : v[i];
    auto it = where.find(x);
    if (it == where.end()) {
      where.emplace(x, values.size());
      values.push_back(v[i]);
      freqs.push_back(1);
    } else {
      freqs[it->second] += 1;
    }
  }
  if (sorted) {
    // Sorting positions instead of values keeps each frequency with its value: {5, 2, 9} with {1,
    // 3, 2} gives the order 1, 0, 2, hence {2, 5, 9} with {3, 1, 2}.
    std::vector<size_t> idx(values.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> nv, nf;
    for (size_t i : idx) {
      nv.push_back(values[i]);
      nf.push_back(freqs[i]);
    }
    values.swap(nv);
    freqs.swap(nf);
  }
  return static_cast<int>(values.size());
}
