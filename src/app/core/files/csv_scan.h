#pragma once
// The CSV reader's line scanner (for csv_read.cpp only): one pass over whole
// lines of CSV text into columns, working out each cell's number as it goes.
// A quote left open, a NUL byte and lines or fields beyond a worksheet are
// left to the reader to refuse; the scan stops as soon as it has read more
// lines than any file may hold.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/files/file_reading.h"
#include "app/core/sheet_numtest.h"

namespace sheetfiles {

// The number a cell text stands for, by the sheet's one rule (isNumberText).
// The plain decimals that fill most data files ([+-]digits[.digits], at most
// 15 digits) are read here directly: for them isNumberText multiplies the
// same exact integer mantissa by the same exact power of ten, so the value
// is the same double.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

inline uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// 0x80 in every byte of w (in memory order from the lowest) that is not an
// ASCII digit, 0 in the others.
inline uint64_t nonDigits(uint64_t w) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL, kThrees = 0x3030303030303030ULL;
  const uint64_t a = (w & kHigh) ^ kThrees;                                        // not 0x3_
  const uint64_t c = (((w & 0x7F7F7F7F7F7F7F7FULL) + 0x0606060606060606ULL) & kHigh) ^ kThrees;   // above 0x39
  const uint64_t t = a | c;
  return (((t & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | t) & 0x8080808080808080ULL;
}

// The number written by the first `count` (0 to 7) bytes of w, all digits.
inline uint64_t digitsValue(uint64_t w, size_t count) {
  if (count == 0) return 0;
  // The digits' values, moved up so that the bytes below them read as
  // leading zeros; then eight digits are combined in three multiplications.
  uint64_t v = (w - 0x3030303030303030ULL) << (8 * (8 - count));
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
  return v & 0xFFFFFFFFULL;
}

inline bool csvDigit(char ch) { return static_cast<unsigned char>(ch - '0') < 10; }

// The value of a plain decimal of at most 15 digits: its digits as an integer
// `m`, `fracDigits` of them after the point.
inline double plainDecimal(uint64_t m, size_t fracDigits, bool neg) {
  double x = static_cast<double>(m);
  if (fracDigits > 0 && m != 0) x /= kPow10[fracDigits];
  return neg ? -x : x;
}

inline bool cellNumber(std::string_view f, double& v) {
  const char* p = f.data();
  const char* const e = p + f.size();
  bool neg = false;
  if (p < e && (*p == '-' || *p == '+')) neg = *p++ == '-';
  uint64_t m = 0;
  const char* const d0 = p;
  while (p < e && csvDigit(*p)) m = m * 10 + static_cast<unsigned>(*p++ - '0');
  const ptrdiff_t intDigits = p - d0;
  ptrdiff_t fracDigits = 0;
  if (p < e && *p == '.') {
    const char* const f0 = ++p;
    while (p < e && csvDigit(*p)) m = m * 10 + static_cast<unsigned>(*p++ - '0');
    fracDigits = p - f0;
  }
  if (p == e && intDigits + fracDigits > 0 && intDigits + fracDigits <= 15) {
    v = plainDecimal(m, static_cast<size_t>(fracDigits), neg);
    return true;
  }
  return isNumberText(f, &v);
}

inline bool csvStop(char ch) { return ch == ',' || ch == '\r' || ch == '\n'; }

// The most lines a CSV file may hold, blank ones included: one per sheet
// row and, in the older layout, its caption line.  A line is what ends in a
// line break (CR LF, LF or CR, outside quotes) or at the end of the file.
constexpr size_t kMaxCsvLines = static_cast<size_t>(kMaxRows) + 1;

// One pass over a run of whole lines of CSV text (the whole file, or one of
// the pieces a large file is read in at once).  Its lines are counted from 0
// and stored from row 1 of its columns; field j goes to column j + 1.  Only
// the piece holding the file's first line (`first`) looks at that line's
// layout; everything else is kept per piece and put together afterwards.
struct CsvScan {
  const char* b0 = nullptr;
  bool first = true;
  std::vector<uint32_t>* widths = nullptr;
  size_t reserveRows = 0;        // rows and bytes to reserve per column of
  size_t reserveBytes = 0;       // the first line's width (0: none)
  size_t reserveCols = 0;

  std::vector<TextColumn> cols;
  std::vector<Numbers> nums;
  bool truncated = false;        // a quote that is never closed
  // The lines the file may hold: kMaxCsvLines while its first line may be
  // the older layout's caption line, one sheet row each once it cannot.
  // Past them the scan stops.
  size_t maxLines = kMaxCsvLines;
  bool overLines = false;
  size_t fr = 0;                 // line, from 0 (row fr + 1 of the columns)
  size_t j = 0;                  // field of the line, from 0 (column j + 1)
  bool firstQuoted = false;      // the first field of the first line was quoted
  bool firstEmpty = false;       // the line's first field is empty
  bool firstEmpty0 = false;
  bool captionEmpty = true;      // the first line's other fields: all empty,
  bool captionNames = true;      // or "C1", "C2", ... (the older layout)
  size_t width0 = 0, widthRest = 0;
  long long lastKept = -1;       // the last line that is not one empty field
  // The non-empty fields, and how far they reach, in either layout: all of
  // them, and those that stay in the older layout (beyond the file's first
  // line and the first field).  Reaches are lines + 1 (0: none) and fields.
  long long cellsAll = 0, cellsOld = 0;
  size_t reachLine = 0, reachCol = 0, reachLineOld = 0, reachColOld = 0;
  // Once the fields that stay in either layout span more than the import
  // area, the file is refused: the fields beyond the first are no longer
  // kept (a few far cells must not make the columns tall).
  bool overArea = false;
  // A piece read beside others stops (and sends the file to the one-pass
  // reading) once its own cells span more than its share of the import
  // area, so that the pieces together never hold more than one file may.
  long long pieceArea = 0;   // 0: no share
  bool overShare = false;
  std::string quotedText;
  long long text = 0;            // bytes of text in the non-empty fields

  // The first line read may be the older layout's caption line.
  bool captionLine() const {
    return width0 >= 2 && !firstQuoted && firstEmpty0 && (captionEmpty || captionNames);
  }

  // A field's text, and its number when the scan read it already.  Fields
  // that would make the table too tall or too wide for any layout are not
  // kept: the file is refused afterwards.
  void field(std::string_view f, bool quoted, const double* plain) {
    if (first && fr == 0) {
      if (j == 0) {
        firstQuoted = quoted;
      } else {
        if (!f.empty()) captionEmpty = false;
        if (captionNames && f != "C" + std::to_string(j)) captionNames = false;
      }
    }
    if (j == 0) firstEmpty = f.empty();
    if (f.empty()) {
      ++j;
      return;
    }
    ++cellsAll;
    text += static_cast<long long>(f.size());
    reachLine = std::max(reachLine, fr + 1);
    reachCol = std::max(reachCol, j + 1);
    if (j >= 1 && (fr >= 1 || !first)) {
      ++cellsOld;
      if (fr + 1 > reachLineOld || j > reachColOld) {
        reachLineOld = std::max(reachLineOld, fr + 1);
        reachColOld = std::max(reachColOld, j);
        if (static_cast<long long>(reachLineOld - 1) * static_cast<long long>(reachColOld) > kMaxImportArea)
          overArea = true;
      }
    }
    if (pieceArea && static_cast<long long>(fr + 1) * static_cast<long long>(j + 1) > pieceArea) overShare = true;
    if (j <= static_cast<size_t>(kMaxCols) && fr <= static_cast<size_t>(kMaxRows) && (!overArea || j == 0) &&
        !overShare) {
      const size_t c = j + 1, r = fr + 1;
      if (c >= cols.size()) {
        cols.resize(c + 1);
        nums.resize(c + 1);
        if (reserveRows > 0 && c <= reserveCols) {
          cols[c].reserve(reserveRows, reserveBytes);
          nums[c].kind.reserve(reserveRows);
          nums[c].value.reserve(reserveRows);
        }
      }
      // Lines come in order and write a column at most once each: the row
      // is appended, after empty rows for the lines that had no field here.
      TextColumn& col = cols[c];
      if (col.size() < r) col.resize(r);
      col.push_back(f);
      Numbers& nm = nums[c];
      if (nm.kind.size() < r) {
        nm.kind.resize(r, SheetStore::kCellEmpty);
        nm.value.resize(r, 0.0);
      }
      double v = plain ? *plain : 0.0;
      const bool number = plain || cellNumber(f, v);
      nm.kind.push_back(number ? SheetStore::kCellNumber : SheetStore::kCellText);
      nm.value.push_back(number ? v : 0.0);
    }
    ++j;
  }

  void endLine() {
    if (widths) widths->push_back(static_cast<uint32_t>(std::min<size_t>(j, UINT32_MAX)));
    if (first && fr == 0) {
      width0 = j;
      firstEmpty0 = firstEmpty;
      if (!captionLine()) maxLines = static_cast<size_t>(kMaxRows);
    } else {
      widthRest = std::max(widthRest, j);
    }
    if (!(j == 1 && firstEmpty)) lastKept = static_cast<long long>(fr);
    ++fr;
    j = 0;
  }

  // Reads the bytes from `begin` to `n` (the end of the piece).
  void run(size_t begin, size_t n) {
    size_t i = begin;
    while (i < n) {
      if (b0[i] == '"') {
        ++i;
        quotedText.clear();
        bool closed = false;
        while (i < n) {
          const auto* q = static_cast<const char*>(std::memchr(b0 + i, '"', n - i));
          if (!q) break;
          quotedText.append(b0 + i, q);
          i = static_cast<size_t>(q - b0);
          if (i + 1 < n && b0[i + 1] == '"') {
            quotedText += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        if (!closed) {
          truncated = true;
          return;
        }
        // Text after the closing quote (not standard) is kept as it stands.
        const size_t b = i;
        while (i < n && !csvStop(b0[i])) ++i;
        quotedText.append(b0 + b, i - b);
        field(quotedText, true, nullptr);
      } else {
        plainField(i, n);
      }
      if (i < n && b0[i] == ',') {
        ++i;
        if (i == n) field({}, false, nullptr);   // a trailing comma ends with an empty field
        continue;
      }
      // end of record
      endLine();
      if (overShare) return;
      if (fr > maxLines) {   // every line counts, blank ones too
        overLines = true;
        return;
      }
      if (i < n && b0[i] == '\r' && i + 1 < n && b0[i + 1] == '\n') ++i;
      if (i < n) ++i;
    }
    if (j > 0) {
      endLine();
      if (fr > maxLines) overLines = true;
    }
  }

  // An unquoted field from i: its end, reading it as a plain decimal on the
  // way (most data fields are one); any other text is read by the sheet's
  // rule.
  void plainField(size_t& i, size_t n) {
    const size_t b = i;
    bool neg = false;
    if (i < n && (b0[i] == '-' || b0[i] == '+')) neg = b0[i++] == '-';
    // Up to 7 digits before and after the point, eight bytes at a time.
    if (i + 24 <= n) {
      size_t k = i;
      uint64_t w = load8(b0 + k);
      uint64_t nd = nonDigits(w);
      if (nd != 0) {
        const size_t intDigits = static_cast<size_t>(__builtin_ctzll(nd)) >> 3;
        uint64_t m = digitsValue(w, intDigits);
        size_t fracDigits = 0;
        k += intDigits;
        bool ok = true;
        if (b0[k] == '.') {
          w = load8(b0 + ++k);
          nd = nonDigits(w);
          ok = nd != 0;
          if (ok) {
            fracDigits = static_cast<size_t>(__builtin_ctzll(nd)) >> 3;
            m = m * kPow10Int[fracDigits] + digitsValue(w, fracDigits);
            k += fracDigits;
          }
        }
        if (ok && intDigits + fracDigits > 0 && csvStop(b0[k])) {
          i = k;
          const double v = plainDecimal(m, fracDigits, neg);
          field(std::string_view(b0 + b, i - b), false, &v);
          return;
        }
      }
    }
    uint64_t m = 0;
    const size_t d0 = i;
    while (i < n && csvDigit(b0[i])) m = m * 10 + static_cast<unsigned>(b0[i++] - '0');
    size_t digits = i - d0, fracDigits = 0;
    if (i < n && b0[i] == '.') {
      const size_t f0 = ++i;
      while (i < n && csvDigit(b0[i])) m = m * 10 + static_cast<unsigned>(b0[i++] - '0');
      fracDigits = i - f0;
      digits += fracDigits;
    }
    const bool plain = (i == n || csvStop(b0[i])) && digits > 0 && digits <= 15;
    if (plain) {
      const double v = plainDecimal(m, fracDigits, neg);
      field(std::string_view(b0 + b, i - b), false, &v);
    } else {
      while (i < n && !csvStop(b0[i])) ++i;
      field(std::string_view(b0 + b, i - b), false, nullptr);
    }
  }

  // Takes over the counts of piece `p`, whose lines follow this one's.
  void addCounts(const CsvScan& p) {
    const size_t base = fr;
    widthRest = std::max(widthRest, p.widthRest);
    if (p.lastKept >= 0) lastKept = static_cast<long long>(base) + p.lastKept;
    cellsAll += p.cellsAll;
    cellsOld += p.cellsOld;
    text += p.text;
    if (p.reachLine) reachLine = std::max(reachLine, base + p.reachLine);
    reachCol = std::max(reachCol, p.reachCol);
    if (p.reachLineOld) reachLineOld = std::max(reachLineOld, base + p.reachLineOld);
    reachColOld = std::max(reachColOld, p.reachColOld);
    if (p.overArea || (reachLineOld > 0 && static_cast<long long>(reachLineOld - 1) *
                                                   static_cast<long long>(reachColOld) >
                                               kMaxImportArea))
      overArea = true;
    truncated = truncated || p.truncated;
    overLines = overLines || p.overLines;
    fr += p.fr;
  }
};

}  // namespace sheetfiles
