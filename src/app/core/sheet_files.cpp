#include "app/core/sheet_files.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <unordered_map>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/core/parallel.h"
#include "app/core/report.h"
#include "app/core/sheet_numtest.h"
#include "app/core/utf8.h"
#include "numeric/decimal_text.h"

namespace {

constexpr int kMaxRows = kMaxSheetRows;
constexpr int kMaxCols = kMaxSheetCols;

std::string lowerAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// A file read block by block, so that its bytes are never held whole: the
// readers keep only the part not yet read into cells.
class FileBlocks {
 public:
  FileBlocks() = default;
  FileBlocks(const FileBlocks&) = delete;
  FileBlocks& operator=(const FileBlocks&) = delete;
  ~FileBlocks() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const std::string& path, std::string& err) {
    path_ = path;
    if (!fileExists(path)) {
      err = "文件不存在：" + path;
      return false;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      err = "无法打开文件：" + path;
      return false;
    }
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    return true;
  }
  // The size the file had when opened (0 when unknown).
  size_t size() const { return size_; }
  // Appends up to `want` more bytes to `buf`: their number, 0 at the end of
  // the file, -1 (with `err`) when the file cannot be read.
  long long read(std::string& buf, size_t want, std::string& err) {
    want = std::min(want, size_t{4} << 20);
    const size_t at = buf.size();
    buf.resize(at + want);
    for (;;) {
      const ssize_t k = ::read(fd_, buf.data() + at, want);
      if (k < 0 && errno == EINTR) continue;
      buf.resize(at + static_cast<size_t>(std::max<ssize_t>(k, 0)));
      if (k < 0) err = "读取文件失败：" + path_;
      return k;
    }
  }
  bool rewind(std::string& err) {
    if (::lseek(fd_, 0, SEEK_SET) == 0) return true;
    err = "读取文件失败：" + path_;
    return false;
  }

 private:
  std::string path_;
  int fd_ = -1;
  size_t size_ = 0;
};

// True when s is valid UTF-8 (no overlong form, surrogate or code point
// beyond U+10FFFF); with `xml`, also without the control characters XML
// cannot hold (all below U+0020 but tab and line breaks).
bool validUtf8(std::string_view s, bool xml = false) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time, the usual case.
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ULL) == 0 &&
          (!xml || ((w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL) == 0)) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      if (xml && c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    char32_t cp;
    const size_t len = decodeUtf8At(s, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace

SheetFileKind sheetFileKindOf(const std::string& path) {
  const std::string name = lowerAscii(std::filesystem::path(path).filename().string());
  auto ends = [&](const char* e) {
    const size_t k = std::char_traits<char>::length(e);
    return name.size() > k && name.compare(name.size() - k, k, e) == 0;
  };
  if (ends(".xlsx")) return SheetFileKind::Xlsx;
  if (ends(".csv")) return SheetFileKind::Csv;
  if (ends(".xml")) return SheetFileKind::Xml;
  return SheetFileKind::None;
}

void FileCells::add(int row, int col, std::string text) {
  rows = std::max(rows, row);
  cols = std::max(cols, col);
  cells.push_back({row, col, std::move(text)});
}

TextTable denseTable(const FileCells& fc) {
  TextTable t(static_cast<size_t>(fc.rows));
  for (const auto& c : fc.cells) {
    auto& line = t[static_cast<size_t>(c.row - 1)];
    if (static_cast<int>(line.size()) < c.col) line.resize(static_cast<size_t>(c.col));
    line[static_cast<size_t>(c.col - 1)] = c.text;
  }
  return t;
}

std::string cellPlace(int col, int row) {
  const std::string c = "C" + std::to_string(col) + "列";
  return row <= 1 ? c + "的变量名" : c + "第" + std::to_string(row - 1) + "行";
}

namespace {
using Numbers = SheetStore::ColumnNumbers;

// Cells that come in any order (the XML and workbook readers).  Once the
// cells read so far span more than the import area the file will be refused,
// so nothing more is stored (a few far cells must not make the columns
// tall); counting goes on, so that the reader's messages stay the same.
struct CellSink {
  FileColumns& out;
  bool storing = true;
  void add(int row, int col, std::string_view text) {
    ++out.cells;
    out.textBytes += static_cast<long long>(text.size());
    out.rows = std::max(out.rows, row);
    out.cols = std::max(out.cols, col);
    if (!storing) return;
    if (static_cast<long long>(out.rows) * out.cols > kMaxImportArea) {
      storing = false;
      std::vector<TextColumn>().swap(out.columns);
      return;
    }
    if (out.columns.size() <= static_cast<size_t>(col)) out.columns.resize(static_cast<size_t>(col) + 1);
    out.columns[static_cast<size_t>(col)].set(static_cast<size_t>(row), text);
  }
};

FileColumns columnsOfCells(const FileCells& fc) {
  FileColumns out;
  for (const auto& c : fc.cells) {
    if (c.text.empty() || c.row < 0 || c.col < 1) continue;
    if (out.columns.size() <= static_cast<size_t>(c.col)) out.columns.resize(static_cast<size_t>(c.col) + 1);
    out.columns[static_cast<size_t>(c.col)].set(static_cast<size_t>(c.row), c.text);
    ++out.cells;
    out.textBytes += static_cast<long long>(c.text.size());
  }
  out.rows = fc.rows;
  out.cols = fc.cols;
  return out;
}
}  // namespace

FileCells fileCellsOf(const FileColumns& fc) {
  FileCells out;
  out.cells.reserve(static_cast<size_t>(std::max(fc.cells, 0LL)));
  for (size_t c = 1; c < fc.columns.size(); ++c) {
    const TextColumn& col = fc.columns[c];
    for (size_t r = 0; r < col.size(); ++r)
      if (!col.emptyAt(r)) out.cells.push_back({static_cast<int>(r), static_cast<int>(c), std::string(col.at(r))});
  }
  out.rows = fc.rows;
  out.cols = fc.cols;
  return out;
}

void loadCellsIntoSheet(SheetStore& s, FileColumns&& fc) {
  // Columns that hold data now: those the file leaves empty are unticked
  // afterwards (from C3 on, as a deletion does), so a stale tick cannot make
  // every row incomplete for the row-wise reading.
  std::vector<int> hadData;
  for (int c = 1; c < s.colCount(); ++c)
    if (s.lastRowOf(c) >= 2) hadData.push_back(c);
  s.clearCells();
  s.ensureSize(fc.cols + 1, fc.rows + 2);
  const bool rules = s.sheetRules();
  std::vector<int> dataCols;
  const size_t last = std::min(fc.columns.size(), static_cast<size_t>(std::max(fc.cols, 0)) + 1);
  for (size_t c = 1; c < last; ++c) {
    TextColumn& col = fc.columns[c];
    col.trimTrailingEmpty();
    if (col.size() == 0) continue;
    Numbers* nums = c < fc.numbers.size() && fc.numbers[c].kind.size() == col.size() &&
                            fc.numbers[c].value.size() == col.size()
                        ? &fc.numbers[c]
                        : nullptr;
    const size_t lastRow = col.size() - 1;
    if (rules && lastRow >= 2) {
      // The sheet rules: "*" in every gap above the column's last value, and
      // the column is ticked (below, once every column is in place).
      for (size_t r = 2; r < lastRow; ++r)
        if (col.emptyAt(r)) {
          col.set(r, "*");
          if (nums) {
            nums->kind[r] = SheetStore::kCellText;
            nums->value[r] = 0.0;
          }
        }
      dataCols.push_back(static_cast<int>(c));
    }
    if (nums)
      s.replaceColumn(static_cast<int>(c), std::move(col), std::move(*nums));
    else
      s.replaceColumn(static_cast<int>(c), std::move(col));
  }
  fc = FileColumns{};
  if (s.chooser) {
    for (int c : dataCols) s.chooser->tick(c);
    for (int c : hadData)
      if (c >= 3 && s.lastRowOf(c) < 2) s.chooser->untick(c);
  }
}

void loadCellsIntoSheet(SheetStore& s, const FileCells& fc) { loadCellsIntoSheet(s, columnsOfCells(fc)); }

namespace {
std::string tooManyCells() {
  return "文件中的数据超过" + std::to_string(kMaxImportCells / 10000) +
         "万个单元格，超出本程序可导入的上限，表格保持不变。";
}

std::string tooMuchText() {
  return "文件中的文本超过" + std::to_string(kMaxImportTextBytes >> 20) +
         " MB，超出本程序可导入的上限，表格保持不变。";
}

// The used range and the number of cells against the import limits.
bool withinImportLimits(long long cells, long long rows, long long cols, std::string& err) {
  if (cells > kMaxImportCells) {
    err = tooManyCells();
    return false;
  }
  if (rows * cols > kMaxImportArea) {
    err = "文件的数据范围为" + std::to_string(rows) + "行×" + std::to_string(cols) +
          "列，超出本程序可导入的上限（" + std::to_string(kMaxImportArea / 10000) +
          "万个单元格），表格保持不变。";
    return false;
  }
  return true;
}

bool withinImportLimits(const FileColumns& fc, std::string& err) {
  return withinImportLimits(fc.cells, fc.rows, fc.cols, err);
}

// The dense table of a file's columns.
TextTable denseTable(const FileColumns& fc) {
  TextTable t(static_cast<size_t>(std::max(fc.rows, 0)));
  for (size_t c = 1; c < fc.columns.size(); ++c) {
    const TextColumn& col = fc.columns[c];
    for (size_t r = 1; r < col.size() && r <= t.size(); ++r) {
      if (col.emptyAt(r)) continue;
      auto& line = t[r - 1];
      if (line.size() < c) line.resize(c);
      line[c - 1] = std::string(col.at(r));
    }
  }
  return t;
}
}  // namespace

void loadTableIntoSheet(SheetStore& s, const TextTable& t) {
  FileColumns fc;
  size_t w = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    w = std::max(w, t[i].size());
    for (size_t j = 0; j < t[i].size(); ++j) {
      if (t[i][j].empty()) continue;
      if (fc.columns.size() <= j + 1) fc.columns.resize(j + 2);
      fc.columns[j + 1].set(i + 1, t[i][j]);
      ++fc.cells;
    }
  }
  fc.rows = static_cast<int>(t.size());
  fc.cols = static_cast<int>(w);
  loadCellsIntoSheet(s, std::move(fc));
}

bool tableHasCells(const TextTable& t) {
  for (const auto& row : t)
    for (const auto& cell : row)
      if (!cell.empty()) return true;
  return false;
}

const char* const kNoDataInFile = "文件中没有数据，表格保持不变。";

TextTable sheetUsedTable(const SheetStore& s) {
  TextTable t;
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  if (lastR < 1 || lastC < 1) return t;
  t.resize(lastR);
  for (int r = 1; r <= lastR; ++r) {
    auto& row = t[r - 1];
    row.resize(lastC);
    for (int c = 1; c <= lastC; ++c) row[c - 1] = s.cell(c, r);
  }
  return t;
}

// ------------------------------------------------------------------ CSV

namespace {

const char* const kCsvJunk = "无法读取CSV文件：文件内容不是文本。";
const char* const kCsvBadUtf8 =
    "无法读取CSV文件：文件标明为UTF-8编码，但其中含有无效的UTF-8文本，文件可能已损坏。";
const char* const kCsvTruncated = "无法读取CSV文件：引号没有闭合，文件可能不完整或已损坏。";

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
      if (i < n && b0[i] == '\r' && i + 1 < n && b0[i + 1] == '\n') ++i;
      if (i < n) ++i;
    }
    if (j > 0) endLine();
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
    fr += p.fr;
  }
};

// Large runs of lines without quotes are read in pieces at once, one per
// processor (up to 4): every line ends at a line break there, so a piece
// starts after any line feed.
constexpr size_t kCsvPieceBytes = size_t{1} << 19;
// A file is read in blocks of whole lines of about this size, so that its
// bytes are never held whole beside the cells read from them.
constexpr size_t kCsvBlockBytes = size_t{32} << 20;

// The bytes of s that are c1, c2, c3 or c4, eight at a time.
size_t countBytes(std::string_view s, char c1, char c2, char c3, char c4) {
  auto zeros = [](uint64_t x) {   // the bytes of x that are 0
    const uint64_t y = ((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x;
    return 8 - __builtin_popcountll(y & 0x8080808080808080ULL);
  };
  auto spread = [](char c) { return 0x0101010101010101ULL * static_cast<unsigned char>(c); };
  const uint64_t m1 = spread(c1), m2 = spread(c2), m3 = spread(c3), m4 = spread(c4);
  const char* p = s.data();
  size_t n = 0, i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    n += static_cast<size_t>(zeros(w ^ m1) + zeros(w ^ m2) + zeros(w ^ m3) + zeros(w ^ m4));
  }
  for (; i < s.size(); ++i) n += p[i] == c1 || p[i] == c2 || p[i] == c3 || p[i] == c4;
  return n;
}

// The least text a file larger than the text limit can hold, found in one
// quick pass through a block of fixed size: its bytes but the separators,
// line breaks and quotes (three quarters of that when it is not UTF-8: a
// four-byte GB18030 character may become three bytes of UTF-8).  True when
// even that is within the limit; the file is then read from its start.
bool csvTextMayFit(FileBlocks& file, std::string& err) {
  constexpr size_t kStep = size_t{4} << 20;
  std::string b, carry;
  long long bytes = 0;
  bool utf8 = true, first = true;
  for (;;) {
    b.assign(carry);
    carry.clear();
    bool end = false;
    while (!end && b.size() < kStep) {
      const long long k = file.read(b, kStep - b.size(), err);
      if (k < 0) return false;
      end = k == 0;
    }
    if (utf8 && !end) {
      // A character cut at the end of the block is checked with the next.
      size_t keep = 0;
      while (keep < 3 && keep < b.size() && (static_cast<unsigned char>(b[b.size() - 1 - keep]) & 0xC0) == 0x80) ++keep;
      if (keep < b.size() && static_cast<unsigned char>(b[b.size() - 1 - keep]) >= 0xC0) ++keep;
      else keep = 0;
      carry.assign(b, b.size() - keep, keep);
      b.resize(b.size() - keep);
    }
    if (utf8 && !validUtf8(b)) utf8 = false;
    bytes += static_cast<long long>(b.size() - countBytes(b, ',', '\r', '\n', '"'));
    if (first && b.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes -= 3;   // the mark is no text
    first = false;
    if ((utf8 ? bytes : bytes / 4 * 3) > kMaxImportTextBytes) {
      err = tooMuchText();
      return false;
    }
    if (end) break;
  }
  return file.rewind(err);
}

// Where the last whole line of `b` ends (0: no line ends in it), by the
// quoting rules of CsvScan::run.  `tailText` receives the bytes of text in
// the fields after it (an unfinished line, or the file's last one), so that
// a line too long to be read can be refused before it is read.
size_t csvLinesEnd(std::string_view b, long long& tailText) {
  const char* const p = b.data();
  const size_t n = b.size();
  if (!std::memchr(p, '"', n)) {
    // No quotes: the lines end at the last line feed.
    size_t end = 0;
    if (const void* q = ::memrchr(p, '\n', n)) end = static_cast<size_t>(static_cast<const char*>(q) - p) + 1;
    // The text after it: its bytes but the separators.
    tailText = static_cast<long long>(n - end - countBytes(b.substr(end), ',', '\r', ',', '\r') / 2);
    return end;
  }
  size_t i = 0, end = 0;
  long long text = 0;   // of the line being walked
  while (i < n) {
    if (p[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const auto* q = static_cast<const char*>(std::memchr(p + i, '"', n - i));
        if (!q) {
          text += static_cast<long long>(n - i);
          i = n;
          break;
        }
        text += q - (p + i);
        i = static_cast<size_t>(q - p) + 1;
        if (i < n && p[i] == '"') {
          ++text;
          ++i;
          continue;
        }
        closed = i < n;
        break;
      }
      if (!closed) break;
    }
    while (i < n && !csvStop(p[i])) {
      ++i;
      ++text;
    }
    if (i >= n) break;
    if (p[i] == ',') {
      ++i;
      continue;
    }
    if (p[i] == '\r') {
      if (i + 1 >= n) break;   // a line feed may follow in the next block
      if (p[i + 1] == '\n') ++i;
    }
    ++i;
    end = i;
    text = 0;
  }
  tailText = text;
  return end;
}

// True when the bytes are GB18030 as far as its form goes: ASCII, two-byte
// characters (lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE) and four-byte
// ones (0x81-0xFE, 0x30-0x39, 0x81-0xFE, 0x30-0x39), the last one complete.
// A file that is not is refused before any of it is decoded.
bool gb18030Form(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c == 0x80 || c == 0xFF || i + 1 >= n) return false;
    const unsigned char c2 = p[i + 1];
    if ((c2 >= 0x40 && c2 <= 0x7E) || (c2 >= 0x80 && c2 <= 0xFE)) {
      i += 2;
      continue;
    }
    if (c2 < 0x30 || c2 > 0x39 || i + 3 >= n || p[i + 2] < 0x81 || p[i + 2] > 0xFE || p[i + 3] < 0x30 ||
        p[i + 3] > 0x39)
      return false;
    i += 4;
  }
  return true;
}

const char* kCsvTooManyRows = "CSV文件行数太多，无法导入。";
const char* kCsvTooManyCols = "CSV文件列数太多，无法导入。";

// CSV text read run by run (each run whole lines; the last may end without a
// line break) into columns.  The limits are checked after every run, so a
// file beyond them is refused as soon as it is seen to be; `widths`, when
// given, receives the number of fields of every line (for the table form).
class CsvReader {
 public:
  CsvReader(std::vector<uint32_t>* widths, bool bom, bool gb, size_t fileBytes)
      : widths_(widths), bom_(bom), gb_(gb), fileBytes_(fileBytes) {
    if (widths_) widths_->clear();
    sc_.cols.resize(1);
    sc_.nums.resize(1);
    sc_.widths = widths_;
  }
  // Set when a run proved the file not to be UTF-8 (and it has no mark): it
  // is then read again from its start as GB18030.
  bool notUtf8 = false;

  bool feed(std::string_view run, bool last, std::string& err);
  bool finish(FileColumns& out, std::string& err);
  long long text() const { return sc_.text; }

 private:
  bool decode(std::string_view run, bool last, std::string& err);
  bool inPieces(std::string_view run);
  std::vector<uint32_t>* widths_;
  bool bom_, gb_;
  size_t fileBytes_;
  bool started_ = false;
  CsvScan sc_;
  std::optional<QStringDecoder> dec_;
  std::string converted_;
};

// The GB18030 text of a run as UTF-8; false when it holds bytes that are not
// GB18030 (an unfinished character at the file's end too: it is followed by
// a line break, which makes the decoder report it).
bool CsvReader::decode(std::string_view run, bool last, std::string& err) {
  if (!dec_) dec_.emplace("GB18030");
  if (!dec_->isValid()) {
    err = kCsvJunk;
    return false;
  }
  QString text;
  if (last) {
    std::string closed(run);
    closed += '\n';
    text = dec_->decode(QByteArrayView(closed.data(), static_cast<qsizetype>(closed.size())));
    if (!text.isEmpty()) text.chop(1);
  } else {
    text = dec_->decode(QByteArrayView(run.data(), static_cast<qsizetype>(run.size())));
  }
  if (dec_->hasError()) {
    err = kCsvJunk;
    return false;
  }
  converted_ = text.toStdString();
  return true;
}

// Reads a run of lines without quotes in pieces at once; false (nothing
// taken over) when a piece holds more cells than its share of the import
// area, and the run is then read in one pass.
bool CsvReader::inPieces(std::string_view run) {
  const char* const b0 = run.data();
  const size_t n = run.size();
  std::vector<size_t> starts = {0};
  const size_t want = std::min<size_t>(
      {size_t{4}, size_t{std::max(1u, std::thread::hardware_concurrency())}, n / kCsvPieceBytes});
  for (size_t k = 1; k < want; ++k) {
    const size_t at = std::max(starts.back(), k * n / want);
    const auto* q = static_cast<const char*>(std::memchr(b0 + at, '\n', n - at));
    if (!q || static_cast<size_t>(q - b0) + 1 >= n) break;
    starts.push_back(static_cast<size_t>(q - b0) + 1);
  }
  const size_t pieces = starts.size();
  if (pieces < 2) return false;
  starts.push_back(n);
  const std::string_view firstLine = run.substr(0, run.find('\n'));
  const size_t width0Guess = static_cast<size_t>(std::count(firstLine.begin(), firstLine.end(), ',')) + 1;
  std::vector<CsvScan> scans(pieces);
  const bool first = !started_;
  runTogether(pieces, [&](size_t k) {
    const char* p = b0 + starts[k];
    const size_t len = starts[k + 1] - starts[k];
    CsvScan& s = scans[k];
    s.b0 = b0;
    s.cols.resize(1);
    s.nums.resize(1);
    // The file's first piece becomes the file's columns: room for all of it.
    const size_t lines = static_cast<size_t>(std::count(p, p + len, '\n')) + 1;
    const bool whole = first && k == 0;
    const size_t rows = whole ? lines * std::max(fileBytes_, len) / len : lines;
    const size_t bytes = std::min<size_t>(whole ? std::max(fileBytes_, len) : len, kMaxImportTextBytes);
    if (rows <= static_cast<size_t>(kMaxRows) && rows * width0Guess <= 2 * bytes + 2) {
      s.reserveRows = rows + 16;
      s.reserveBytes = bytes / width0Guess + 16;
      s.reserveCols = width0Guess;
    }
    s.first = whole;
    s.pieceArea = kMaxImportArea / static_cast<long long>(pieces);
    s.run(starts[k], starts[k + 1]);
  });
  for (const auto& s : scans)
    if (s.overShare) return false;
  size_t from = 0;
  if (first) {   // the first piece holds the file's first line
    scans[0].widths = widths_;
    sc_ = std::move(scans[0]);
    sc_.pieceArea = 0;
    from = 1;
  }
  // The pieces' lines follow the lines read so far: their columns are
  // appended, a column per thread.
  size_t width = sc_.cols.size();
  for (size_t k = from; k < pieces; ++k) width = std::max(width, scans[k].cols.size());
  sc_.cols.resize(width);
  sc_.nums.resize(width);
  std::vector<size_t> base(pieces, 0);
  size_t at = sc_.fr;
  for (size_t k = from; k < pieces; ++k) {
    base[k] = at;
    at += scans[k].fr;
  }
  std::atomic<size_t> nextCol{1};
  runTogether(std::min<size_t>(pieces, width), [&](size_t) {
    for (size_t c; (c = nextCol.fetch_add(1)) < width;)
      for (size_t k = from; k < pieces; ++k) {
        CsvScan& p = scans[k];
        if (c >= p.cols.size() || p.cols[c].size() == 0) continue;
        TextColumn& dst = sc_.cols[c];
        Numbers& sn = p.nums[c];
        Numbers& dn = sc_.nums[c];
        dst.appendRows(base[k] + 1, std::move(p.cols[c]), 1);
        dn.kind.resize(base[k] + 1, SheetStore::kCellEmpty);
        dn.value.resize(base[k] + 1, 0.0);
        dn.kind.insert(dn.kind.end(), sn.kind.begin() + 1, sn.kind.end());
        dn.value.insert(dn.value.end(), sn.value.begin() + 1, sn.value.end());
        sn = Numbers();
      }
  });
  for (size_t k = from; k < pieces; ++k) sc_.addCounts(scans[k]);
  return true;
}

bool CsvReader::feed(std::string_view run, bool last, std::string& err) {
  // Binary content: a NUL byte (text never holds one).  Other control
  // characters may stand in cells the sheet saved itself and are kept.
  if (std::memchr(run.data(), '\0', run.size())) {
    err = kCsvJunk;
    return false;
  }
  std::string_view text = run;
  if (gb_) {
    if (!decode(run, last, err)) return false;
    text = converted_;
  } else if (!validUtf8(run)) {
    // A file that starts with the UTF-8 mark (as this program writes it) is
    // UTF-8: text that is not is refused, never read in another encoding.
    if (bom_) {
      err = kCsvBadUtf8;
      return false;
    }
    notUtf8 = true;
    return false;
  }
  const bool pieces = !widths_ && !gb_ && text.size() >= 2 * kCsvPieceBytes &&
                      std::memchr(text.data(), '"', text.size()) == nullptr && inPieces(text);
  if (!pieces) {
    if (!started_) {
      const std::string_view firstLine = text.substr(0, text.find('\n'));
      const size_t width0Guess = static_cast<size_t>(std::count(firstLine.begin(), firstLine.end(), ',')) + 1;
      const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
      const size_t rows = text.empty() ? 0 : lines * std::max(fileBytes_, text.size()) / text.size();
      const size_t bytes = std::min<size_t>(std::max(fileBytes_, text.size()), kMaxImportTextBytes);
      if (bytes > 0 && rows <= static_cast<size_t>(kMaxRows) && rows * width0Guess <= 2 * bytes + 2) {
        sc_.reserveRows = rows + 16;
        sc_.reserveBytes = bytes / width0Guess + 16;
        sc_.reserveCols = width0Guess;
      }
    }
    sc_.b0 = text.data();
    sc_.run(0, text.size());
  }
  started_ = true;
  converted_.clear();
  // Limits that no layout of the file can meet: refused at once, before the
  // rest of the file is read.
  if (sc_.text > kMaxImportTextBytes) {
    err = tooMuchText();
    return false;
  }
  if (!last) {
    if (sc_.lastKept + 1 > static_cast<long long>(kMaxRows) + 1) {
      err = kCsvTooManyRows;
      return false;
    }
    if (std::max(sc_.width0, sc_.widthRest) > static_cast<size_t>(kMaxCols) + 1) {
      err = kCsvTooManyCols;
      return false;
    }
    if (sc_.overArea) {
      withinImportLimits(sc_.cellsOld, static_cast<long long>(sc_.reachLineOld) - 1,
                         static_cast<long long>(sc_.reachColOld), err);
      return false;
    }
  }
  return true;
}

bool CsvReader::finish(FileColumns& out, std::string& err) {
  out = FileColumns{};
  CsvScan& sc = sc_;
  if (sc.truncated) {
    if (widths_) widths_->clear();
    err = kCsvTruncated;
    return false;
  }
  auto& cols = sc.cols;
  auto& nums = sc.nums;

  // Records of one empty field at the end are blank lines: dropped.
  size_t tableRows = static_cast<size_t>(sc.lastKept + 1);
  if (widths_) widths_->resize(tableRows);
  size_t widest = std::max(sc.width0, sc.widthRest);

  // The older layout: caption line, then every line led by the row header.
  bool old = tableRows >= 2 && sc.width0 >= 2 && !sc.firstQuoted && sc.firstEmpty0 &&
             (sc.captionEmpty || sc.captionNames);
  if (old && cols.size() > 1) {
    const TextColumn& heads = cols[1];
    for (size_t k = 1; k < tableRows && old; ++k) {
      const std::string_view f = heads.at(k + 1);
      old = f.empty() || f == "变量" || (k >= 2 && f == std::to_string(k - 1));
    }
  }
  if (old) {
    // Without the row headers and the caption line: every column moves one
    // place left and every line one row up.
    if (cols.size() > 1) {
      cols.erase(cols.begin() + 1);
      nums.erase(nums.begin() + 1);
    }
    for (size_t c = 1; c < cols.size(); ++c) {
      TextColumn& col = cols[c];
      if (col.size() == 0) continue;
      col.set(1, {});
      col.moveRow(0, col.size() - 1);
      col.trimTrailingEmpty();
      Numbers& nm = nums[c];
      nm.kind.erase(nm.kind.begin());
      nm.value.erase(nm.value.begin());
      nm.kind.resize(col.size());
      nm.value.resize(col.size());
      if (!nm.kind.empty()) {
        nm.kind[0] = SheetStore::kCellEmpty;
        nm.value[0] = 0.0;
      }
    }
    --tableRows;
    widest = sc.widthRest > 0 ? sc.widthRest - 1 : 0;
    if (widths_) {
      widths_->erase(widths_->begin());
      for (auto& w : *widths_) w = w > 0 ? w - 1 : 0;
    }
  }
  auto refuse = [&](const std::string& msg) {
    err = msg;
    out = FileColumns{};
    if (widths_) widths_->clear();
    return false;
  };
  if (tableRows > static_cast<size_t>(kMaxRows)) return refuse(kCsvTooManyRows);
  if (widest > static_cast<size_t>(kMaxCols)) return refuse(kCsvTooManyCols);
  if (sc.overArea) {
    // Refused as the import limits refuse it (the columns are incomplete).
    std::string why;
    if (old)
      withinImportLimits(sc.cellsOld, static_cast<long long>(sc.reachLineOld) - 1,
                         static_cast<long long>(sc.reachColOld), why);
    else
      withinImportLimits(sc.cellsAll, static_cast<long long>(sc.reachLine), static_cast<long long>(sc.reachCol),
                         why);
    return refuse(why);
  }

  for (size_t c = 1; c < cols.size(); ++c) {
    const TextColumn& col = cols[c];
    if (col.size() == 0) continue;
    out.cols = static_cast<int>(c);
    out.rows = std::max(out.rows, static_cast<int>(col.size()) - 1);
    out.textBytes += static_cast<long long>(col.textBytes());
  }
  // Every non-empty field of the table was kept (a file with more is
  // refused above).
  out.cells = old ? sc.cellsOld : sc.cellsAll;
  cols.resize(static_cast<size_t>(out.cols) + 1);
  nums.resize(static_cast<size_t>(out.cols) + 1);
  out.columns = std::move(cols);
  out.numbers = std::move(nums);
  return true;
}



// Reads CSV bytes held in memory.
bool parseCsvColumns(std::string_view bytes, FileColumns& out, std::vector<uint32_t>* widths,
                     std::string& err) {
  out = FileColumns{};
  const bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  for (const bool gb : {false, true}) {
    CsvReader reader(widths, bom, gb, bytes.size());
    if (reader.feed(bytes, true, err)) return reader.finish(out, err);
    if (!reader.notUtf8) break;
  }
  if (widths) widths->clear();
  return false;
}

// Reads a CSV file block by block: its bytes are never held whole, and a
// file beyond the limits is refused once the part read shows it.  A file
// found not to be UTF-8 (without the mark) is read again as GB18030.
bool readCsvColumns(const std::string& path, FileColumns& out, std::vector<uint32_t>* widths,
                    std::string& err) {
  out = FileColumns{};
  FileBlocks file;
  if (!file.open(path, err)) return false;
  if (file.size() > static_cast<size_t>(kMaxImportTextBytes) && !csvTextMayFit(file, err)) return false;
  for (const bool gb : {false, true}) {
    if (gb && !file.rewind(err)) return false;
    if (gb) {
      // The whole file's form first: one that is not GB18030 is refused
      // before any of it is decoded.  Blocks end after a byte below 0x30,
      // which no character of two or four bytes holds.
      std::string b;
      bool end = false;
      for (;;) {
        while (!end && b.size() < kCsvBlockBytes) {
          const long long k = file.read(b, kCsvBlockBytes - b.size(), err);
          if (k < 0) return false;
          if (k == 0) end = true;
        }
        size_t cut = b.size();
        if (!end) {
          while (cut > 0 && static_cast<unsigned char>(b[cut - 1]) >= 0x30) --cut;
          if (cut == 0) {   // no separator at all in a block: read on, within the text limit
            if (b.size() > static_cast<size_t>(kMaxImportTextBytes)) {
              err = tooMuchText();
              return false;
            }
            const long long k = file.read(b, kCsvBlockBytes, err);
            if (k < 0) return false;
            if (k == 0) end = true;
            continue;
          }
        }
        if (!gb18030Form(std::string_view(b).substr(0, cut))) {
          err = kCsvJunk;
          return false;
        }
        if (end) break;
        b.erase(0, cut);
      }
      if (!file.rewind(err)) return false;
    }
    std::string buf;
    size_t want = kCsvBlockBytes;
    bool bom = false, first = true, end = false;
    std::optional<CsvReader> reader;
    for (;;) {
      while (!end && buf.size() < want) {
        const long long k = file.read(buf, want - buf.size(), err);
        if (k < 0) return false;
        if (k == 0) end = true;
      }
      if (first) {
        bom = buf.size() >= 3 && std::string_view(buf).substr(0, 3) == "\xEF\xBB\xBF";
        if (bom) buf.erase(0, 3);
        reader.emplace(widths, bom, gb, file.size());
        first = false;
      }
      long long tailText = 0;
      const size_t cut = csvLinesEnd(buf, tailText);
      if (reader->text() + tailText > kMaxImportTextBytes) {
        err = tooMuchText();
        if (widths) widths->clear();
        return false;
      }
      const size_t take = end ? buf.size() : cut;
      // Lines that would take the text past the limit are refused before
      // they are read into cells: their text is at least their bytes but
      // the separators and quotes (in UTF-8; GB18030 text may shrink).
      if (!gb && reader->text() + static_cast<long long>(take) > kMaxImportTextBytes) {
        const std::string_view run = std::string_view(buf).substr(0, take);
        const long long text = static_cast<long long>(take - countBytes(run, ',', '\r', '\n', '"'));
        if (reader->text() + text > kMaxImportTextBytes) {
          err = tooMuchText();
          if (widths) widths->clear();
          return false;
        }
      }
      if (take == 0 && !end) {
        // A line longer than a block: read on (room for the longest line
        // the limit allows, so the bytes read are not copied as it grows).
        if (want == kCsvBlockBytes)
          buf.reserve(std::min<size_t>(file.size(), static_cast<size_t>(kMaxImportTextBytes) + 2 * kCsvBlockBytes) +
                      kCsvBlockBytes);
        want = buf.size() + kCsvBlockBytes;
        continue;
      }
      if (!reader->feed(std::string_view(buf).substr(0, take), end, err)) {
        if (reader->notUtf8 && !gb) break;
        if (widths) widths->clear();
        return false;
      }
      if (end) return reader->finish(out, err);
      buf.erase(0, take);
      want = kCsvBlockBytes;
    }
  }
  return false;
}

}  // namespace

bool parseCsv(std::string_view bytes, FileColumns& out, std::string& err) {
  return parseCsvColumns(bytes, out, nullptr, err);
}

namespace {
// The table form of a file's columns: a line per line of the file, with the
// fields it had.
void csvTableOf(const FileColumns& fc, const std::vector<uint32_t>& widths, TextTable& out) {
  out.resize(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) {
    auto& line = out[i];
    line.resize(widths[i]);
    for (size_t j = 0; j < line.size() && j + 1 < fc.columns.size(); ++j)
      line[j] = std::string(fc.columns[j + 1].at(i + 1));
  }
}
}  // namespace

bool parseCsv(std::string_view bytes, TextTable& out, std::string& err) {
  out.clear();
  FileColumns fc;
  std::vector<uint32_t> widths;
  if (!parseCsvColumns(bytes, fc, &widths, err)) return false;
  csvTableOf(fc, widths, out);
  return true;
}

namespace {
std::string csvField(std::string_view f) {
  bool q = false;
  for (unsigned char ch : f)
    if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') {
      q = true;
      break;
    }
  if (!f.empty() && (static_cast<unsigned char>(f.front()) <= 32 ||
                     static_cast<unsigned char>(f.back()) <= 32))
    q = true;
  if (!q) return std::string(f);
  std::string o = "\"";
  for (char ch : f) {
    if (ch == '"') o += '"';
    o += ch;
  }
  o += '"';
  return o;
}

// Appends one line of `count` fields, field(j) for j = 0 .. count - 1.  An
// empty first field of the first line is written quoted, so the file can
// never be taken for the older layout when read back; so is the empty field
// of a one-field line, which would otherwise be a blank line.
template <class Field>
void appendCsvLine(std::string& o, size_t count, bool firstLine, Field field) {
  for (size_t j = 0; j < count; ++j) {
    if (j) o += ',';
    const std::string_view f = field(j);
    if (f.empty() && ((firstLine && j == 0) || count == 1))
      o += "\"\"";
    else
      o += csvField(f);
  }
  o += "\r\n";
}
}  // namespace

std::string csvText(const TextTable& t) {
  std::string o = "\xEF\xBB\xBF";
  for (size_t i = 0; i < t.size(); ++i)
    appendCsvLine(o, t[i].size(), i == 0, [&](size_t j) -> const std::string& { return t[i][j]; });
  return o;
}

bool readCsvFile(const std::string& path, TextTable& out, std::string& err) {
  out.clear();
  FileColumns fc;
  std::vector<uint32_t> widths;
  if (!readCsvColumns(path, fc, &widths, err)) return false;
  csvTableOf(fc, widths, out);
  if (!tableHasCells(out)) {
    out.clear();
    err = kNoDataInFile;
    return false;
  }
  return true;
}

bool readCsvFile(const std::string& path, FileColumns& out, std::string& err) {
  out = FileColumns{};
  if (!readCsvColumns(path, out, nullptr, err)) return false;
  if (out.cells == 0) {
    out = FileColumns{};
    err = kNoDataInFile;
    return false;
  }
  if (!withinImportLimits(out, err)) {
    out = FileColumns{};
    return false;
  }
  return true;
}

bool readCsvFile(const std::string& path, FileCells& out, std::string& err) {
  out = FileCells{};
  FileColumns fc;
  if (!readCsvFile(path, fc, err)) return false;
  out = fileCellsOf(fc);
  return true;
}

namespace {
bool writeBytes(const std::string& path, const std::string& bytes, std::string& err) {
  QSaveFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::WriteOnly)) {
    err = "保存失败：无法写入文件 " + path;
    return false;
  }
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (!f.commit()) {
    err = "保存失败：无法写入文件 " + path;
    return false;
  }
  return true;
}
}  // namespace

namespace {
// The first cell of the used table holding a character `bad` accepts, or
// false; `where` then names it.
template <class Bad>
bool findCell(const SheetStore& s, Bad bad, std::string& where) {
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  for (int c = 1; c <= lastC; ++c)
    for (int r = 1; r <= lastR; ++r) {
      const std::string_view t = s.cell(c, r);
      for (unsigned char ch : t)
        if (bad(ch)) {
          where = cellPlace(c, r);
          return true;
        }
    }
  return false;
}

// Every writer refuses a sheet whose used cells reach beyond a workbook's
// last row or column: no reader would take such a file back.
bool sheetFitsFiles(const SheetStore& s, std::string& err) {
  if (s.lastUsedRow() <= kMaxRows && s.lastUsedCol() <= kMaxCols) return true;
  err = "保存失败：数据超出工作表的行列范围（最多" + std::to_string(kMaxRows) + "行、" +
        std::to_string(kMaxCols) + "列），请删除超出范围的数据后再保存。";
  return false;
}
}  // namespace

bool writeCsvFile(const SheetStore& s, const std::string& path, std::string& err) {
  if (!sheetFitsFiles(s, err)) return false;
  // A NUL byte marks a file as binary for every reader, ours included.
  std::string where;
  if (findCell(s, [](unsigned char ch) { return ch == 0; }, where)) {
    err = "保存失败：" + where + "含有空字符（NUL），CSV文件无法保存它，请删除该字符或改存为Excel文件。";
    return false;
  }
  // Written row by row from the sheet: the table is never copied.
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  std::string o = "\xEF\xBB\xBF";
  for (int r = 1; r <= lastR; ++r)
    appendCsvLine(o, static_cast<size_t>(std::max(lastC, 0)), r == 1, [&](size_t j) -> std::string_view {
      return s.cell(static_cast<int>(j) + 1, r);
    });
  return writeBytes(path, o, err);
}

// ------------------------------------------------------------------ XML scanning
// The small XML scanner the sheet's XML and the workbook's largest parts are
// read with (tags, attributes, references): quick, and with no stack or
// entity table a hostile file could grow.

namespace {

bool xmlChar(unsigned long cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Appends the text between b and e with its entity and character references
// resolved; false for a reference to a character XML cannot hold.
bool appendDecoded(std::string& out, const char* b, const char* e) {
  while (b < e) {
    const char* amp = static_cast<const char*>(memchr(b, '&', e - b));
    if (!amp) {
      out.append(b, e);
      return true;
    }
    out.append(b, amp);
    const char* semi = static_cast<const char*>(memchr(amp, ';', e - amp));
    if (!semi || semi - amp > 12) {
      out.push_back('&');
      b = amp + 1;
      continue;
    }
    std::string_view ent(amp + 1, semi - amp - 1);
    if (ent == "amp") out.push_back('&');
    else if (ent == "lt") out.push_back('<');
    else if (ent == "gt") out.push_back('>');
    else if (ent == "quot") out.push_back('"');
    else if (ent == "apos") out.push_back('\'');
    else if (!ent.empty() && ent[0] == '#') {
      const bool hex = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X');
      const std::string_view digits = ent.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8) return false;
      unsigned long cp = 0;
      for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
      }
      if (!xmlChar(cp)) return false;
      appendUtf8(out, cp);
    } else {
      out.append(amp, semi + 1);
    }
    b = semi + 1;
  }
  return true;
}

struct Tag {
  std::string_view name;   // without a namespace prefix
  bool closing = false;
  bool selfClosing = false;
  const char* attrBegin = nullptr;
  const char* attrEnd = nullptr;
};

// Reads the tag starting at p (which points at '<'); returns the position
// after '>' or null when the tag is not terminated.
const char* readTag(const char* p, const char* e, Tag& t) {
  ++p;
  t = Tag{};
  if (p < e && (*p == '?' || *p == '!')) {
    if (e - p >= 3 && p[0] == '!' && p[1] == '-' && p[2] == '-') {
      const char* q = std::search(p, e, "-->", "-->" + 3);
      return q == e ? nullptr : q + 3;
    }
    if (e - p >= 8 && std::string_view(p, 8) == "![CDATA[") {
      const char* q = std::search(p, e, "]]>", "]]>" + 3);
      return q == e ? nullptr : q + 3;
    }
    const char* q = static_cast<const char*>(memchr(p, '>', e - p));
    return q ? q + 1 : nullptr;
  }
  if (p < e && *p == '/') {
    t.closing = true;
    ++p;
  }
  const char* nb = p;
  while (p < e && *p != '>' && *p != '/' && static_cast<unsigned char>(*p) > 32) ++p;
  t.name = std::string_view(nb, p - nb);
  if (auto colon = t.name.find(':'); colon != std::string_view::npos) t.name.remove_prefix(colon + 1);
  t.attrBegin = p;
  while (p < e) {
    const char ch = *p;
    if (ch == '"' || ch == '\'') {   // a value: on to its closing quote at once
      const auto* q = static_cast<const char*>(std::memchr(p + 1, ch, static_cast<size_t>(e - p - 1)));
      if (!q) return nullptr;
      p = q;
    } else if (ch == '>') {
      t.attrEnd = p;
      if (p > t.attrBegin && p[-1] == '/') {
        t.selfClosing = true;
        t.attrEnd = p - 1;
      }
      return p + 1;
    }
    ++p;
  }
  return nullptr;
}


}  // namespace

// ------------------------------------------------------------------ XML

namespace {

// Escapes a text for an attribute value between double quotes: the markup
// characters, and tabs and line breaks (which a reader would turn into
// blanks) as character references.  Every other byte is written as it is,
// so the text comes back exactly (a leading U+FEFF too).
void appendXmlAttr(std::string& o, std::string_view t) {
  size_t from = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char* rep = nullptr;
    switch (t[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '"': rep = "&quot;"; break;
      case '\t': rep = "&#9;"; break;
      case '\n': rep = "&#10;"; break;
      case '\r': rep = "&#13;"; break;
      default: continue;
    }
    o.append(t.data() + from, i - from);
    o += rep;
    from = i + 1;
  }
  o.append(t.data() + from, t.size() - from);
}

}  // namespace

bool writeXmlFile(const SheetStore& s, const std::string& path, std::string& err) {
  if (!sheetFitsFiles(s, err)) return false;
  // XML cannot hold control characters other than tab and line breaks: name
  // the first cell holding one instead of writing a file that loses it.
  std::string where;
  if (findCell(s, [](unsigned char ch) { return ch < 32 && ch != '\t' && ch != '\n' && ch != '\r'; },
               where)) {
    err = "保存失败：" + where + "含有XML文件无法保存的控制字符，请删除该字符或改存为CSV或Excel文件。";
    return false;
  }
  // Written row by row straight from the sheet, a block at a time.
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  long long count = 0;
  for (int c = 1; c <= lastC; ++c)
    for (int r = 1; r <= lastR; ++r)
      if (!s.cell(c, r).empty()) ++count;
  QSaveFile f(QString::fromStdString(path));
  const std::string cannot = "保存失败：无法写入文件 " + path;
  if (!f.open(QIODevice::WriteOnly)) {
    err = cannot;
    return false;
  }
  std::string o =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n    <grid version=\"3\">\n        <content>\n"
      "            <cells cellcount=\"" + std::to_string(count) + "\">\n";
  bool ok = true;
  auto flush = [&] {
    ok = ok && f.write(o.data(), static_cast<qint64>(o.size())) == static_cast<qint64>(o.size());
    o.clear();
  };
  long long k = 0;
  for (int r = 1; r <= lastR && ok; ++r)
    for (int c = 1; c <= lastC; ++c) {
      const std::string_view t = s.cell(c, r);
      if (t.empty()) continue;
      o += "                <cell";
      o += std::to_string(++k);
      o += " column=\"";
      o += std::to_string(c);
      o += "\" row=\"";
      o += std::to_string(r);
      o += "\" text=\"";
      appendXmlAttr(o, t);
      o += "\"/>\n";
      if (o.size() >= (size_t{1} << 20)) flush();
    }
  o += "            </cells>\n        </content>\n    </grid>\n</CONFIG>\n";
  flush();
  if (!ok || !f.commit()) {
    err = cannot;
    return false;
  }
  return true;
}

namespace {

const char* const kXmlDtd =
    "无法读取XML文件：文件含有文档类型定义（DTD），出于安全原因本程序不读取这样的文件。";
const char* const kXmlNotOurs = "无法读取XML文件：文件不是本程序保存的表格数据。";
const char* const kXmlBroken = "无法读取XML文件：文件格式不正确，可能不完整或已损坏。";
const char* const kXmlBadText =
    "无法读取XML文件：文件中含有无效的UTF-8文本或XML不允许的控制字符，文件可能已损坏。";
// The program's own documents nest five elements deep.
constexpr size_t kMaxXmlDepth = 64;
// The XML file is read in blocks of this size.
constexpr size_t kXmlBlockBytes = size_t{4} << 20;

std::string xmlTooDeep(const char* reader) {
  return std::string("无法读取") + reader + "文件：元素嵌套超过" + std::to_string(kMaxXmlDepth) +
         "层，文件不是表格数据或已损坏。";
}

// Reads the prolog of an XML document (declaration, comments, processing
// instructions) and tells whether a document type declaration follows.  The
// program's own files never hold one, and its entities could expand without
// bound, so every XML the program reads is refused when it has one.
bool hasDoctype(std::string_view b) {
  size_t i = 0;
  if (b.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  for (;;) {
    while (i < b.size() && static_cast<unsigned char>(b[i]) <= 32) ++i;
    if (b.compare(i, 4, "<!--") == 0) {
      const size_t e = b.find("-->", i + 4);
      if (e == std::string_view::npos) return false;
      i = e + 3;
    } else if (b.compare(i, 2, "<?") == 0) {
      const size_t e = b.find("?>", i + 2);
      if (e == std::string_view::npos) return false;
      i = e + 2;
    } else {
      return b.compare(i, 9, "<!DOCTYPE") == 0;
    }
  }
}

// A whole number written with digits only (no sign, blank or fraction) that
// fits in an int; false otherwise.
bool strictIndex(std::string_view t, long long& v) {
  if (t.empty() || t.size() > 10) return false;
  v = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  return true;
}

// The value of an attribute as XML reads it: references resolved, a
// literal tab or line break read as a blank (CR LF as one).  False for an
// unknown entity, a bare '&' or '<', or a reference to a character XML
// cannot hold.
bool xmlAttrValue(std::string_view raw, std::string& out) {
  out.clear();
  const char* p = raw.data();
  const char* const e = p + raw.size();
  while (p < e) {
    const char* q = p;
    while (q < e && *q != '&' && *q != '<' && *q != '\t' && *q != '\n' && *q != '\r') ++q;
    out.append(p, q);
    if (q == e) break;
    if (*q == '<') return false;
    if (*q != '&') {
      out.push_back(' ');
      p = q + (*q == '\r' && q + 1 < e && q[1] == '\n' ? 2 : 1);
      continue;
    }
    const char* semi = static_cast<const char*>(std::memchr(q, ';', static_cast<size_t>(e - q)));
    if (!semi || semi - q > 12) return false;
    const std::string_view ent(q + 1, static_cast<size_t>(semi - q - 1));
    if (ent.empty() || (ent[0] != '#' && ent != "amp" && ent != "lt" && ent != "gt" && ent != "quot" &&
                        ent != "apos"))
      return false;
    if (!appendDecoded(out, q, semi + 1)) return false;
    p = semi + 1;
  }
  return true;
}

// Calls f(name, raw value) for every attribute of the tag; false when they
// are not written as name="value" or name='value'.
template <class F>
bool forEachAttr(const Tag& t, F&& f) {
  const char* p = t.attrBegin;
  const char* const e = t.attrEnd;
  for (;;) {
    while (p < e && static_cast<unsigned char>(*p) <= 32) ++p;
    if (p >= e) return true;
    const char* nb = p;
    while (p < e && *p != '=' && static_cast<unsigned char>(*p) > 32) ++p;
    std::string_view name(nb, static_cast<size_t>(p - nb));
    while (p < e && static_cast<unsigned char>(*p) <= 32) ++p;
    if (name.empty() || p >= e || *p != '=') return false;
    ++p;
    while (p < e && static_cast<unsigned char>(*p) <= 32) ++p;
    if (p >= e || (*p != '"' && *p != '\'')) return false;
    const char q = *p++;
    const char* vb = p;
    while (p < e && *p != q) ++p;
    if (p >= e) return false;
    if (auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    f(name, std::string_view(vb, static_cast<size_t>(p - vb)));
    ++p;
  }
}

// The sheet's XML document, read tag by tag as its blocks come in: the
// elements must nest properly (at most kMaxXmlDepth deep) under one root,
// and every cell element after the versioned <grid> gives a cell.
struct XmlSheetScan {
  FileColumns& out;
  CellSink sink{out};
  std::vector<std::string> open;
  bool rootSeen = false, rootDone = false, haveVersion = false;
  std::string text, scratch;

  // Reads the tags of b; returns where it stopped (a tag not complete in b
  // when more is to come), or npos with `err` set.
  size_t run(std::string_view b, bool end, std::string& err) {
    const char* const b0 = b.data();
    const char* const e = b0 + b.size();
    const char* p = b0;
    auto fail = [&](const std::string& msg) {
      err = msg;
      return std::string_view::npos;
    };
    while (p < e) {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(e - p)));
      const char* const te = lt ? lt : e;
      if (open.empty()) {   // outside the root only blanks may stand
        for (const char* q = p; q < te; ++q)
          if (static_cast<unsigned char>(*q) > 32) return fail(rootSeen ? kXmlBroken : kXmlNotOurs);
      }
      if (!lt) return b.size();
      if (e - lt < 9 && !end && std::string_view("<!DOCTYPE").substr(0, static_cast<size_t>(e - lt)) ==
                                     std::string_view(lt, static_cast<size_t>(e - lt)))
        return static_cast<size_t>(lt - b0);
      if (e - lt >= 9 && std::string_view(lt, 9) == "<!DOCTYPE") return fail(kXmlDtd);
      Tag t;
      const char* after = readTag(lt, e, t);
      if (!after) return end ? fail(kXmlBroken) : static_cast<size_t>(lt - b0);
      p = after;
      if (lt[1] == '?' || lt[1] == '!') {
        if (lt[1] == '!' && open.empty() && (after - lt < 4 || std::string_view(lt, 4) != "<!--"))
          return fail(kXmlBroken);
        continue;
      }
      if (t.name.empty()) return fail(kXmlBroken);
      if (t.closing) {
        if (open.empty() || open.back() != t.name) return fail(kXmlBroken);
        open.pop_back();
        if (open.empty()) rootDone = true;
        continue;
      }
      if (rootDone) return fail(kXmlBroken);
      rootSeen = true;
      if (!t.selfClosing) {
        if (open.size() >= kMaxXmlDepth) return fail(xmlTooDeep("XML"));
        open.emplace_back(t.name);
      } else if (open.empty()) {
        rootDone = true;
      }
      if (!cell(t, err)) return std::string_view::npos;
    }
    return b.size();
  }

  bool cell(const Tag& t, std::string& err) {
    const std::string_view name = t.name;
    std::string_view col, row, raw;
    bool version = false;
    if (!forEachAttr(t, [&](std::string_view an, std::string_view v) {
          if (an == "version") version = true;
          else if (an == "column") col = v;
          else if (an == "row") row = v;
          else if (an == "text") raw = v;
        })) {
      err = kXmlBroken;
      return false;
    }
    if (name == "grid") {
      haveVersion = haveVersion || version;
      return true;
    }
    if (!haveVersion || name.substr(0, 4) != "cell" || name == "cells") return true;
    long long c = 0, r = 0;
    const bool colOk = xmlAttrValue(col, scratch) && strictIndex(scratch, c);
    const bool rowOk = colOk && xmlAttrValue(row, scratch) && strictIndex(scratch, r);
    if (!colOk || !rowOk) {
      err = "无法读取XML文件：单元格“" + std::string(name) + "”的行号或列号无效，文件已损坏。";
      return false;
    }
    if (c > kMaxCols || r > kMaxRows) {
      err = "无法读取XML文件：单元格位置（第" + std::to_string(c) + "列，第" + std::to_string(r) +
            "行）超出范围。";
      return false;
    }
    if (c == 0 || r == 0) return true;   // header cells are painted, never stored
    if (!xmlAttrValue(raw, text)) {
      err = "无法读取XML文件：" + cellPlace(static_cast<int>(c), static_cast<int>(r)) + "的文本含有无效字符。";
      return false;
    }
    if (text.empty()) return true;
    if (out.cells >= kMaxImportCells) {
      err = tooManyCells();
      return false;
    }
    if (out.textBytes + static_cast<long long>(text.size()) > kMaxImportTextBytes) {
      err = tooMuchText();
      return false;
    }
    sink.add(static_cast<int>(r), static_cast<int>(c), text);
    return true;
  }
};

}  // namespace

namespace {
// The least text the cells of an XML file larger than the text limit can
// hold, found in one quick pass through a block of fixed size: the bytes of
// its text="..." values, less what references and line breaks in them may
// save.  True when even that is within the limit; the file is then read
// from its start.
bool xmlTextMayFit(FileBlocks& file, std::string& err) {
  constexpr size_t kStep = size_t{4} << 20;
  std::string b;
  long long text = 0;
  char quote = 0;   // inside a text value: its quote
  bool end = false;
  while (!end) {
    const size_t from = b.size();
    while (!end && b.size() - from < kStep) {
      const long long k = file.read(b, kStep - (b.size() - from), err);
      if (k < 0) return false;
      end = k == 0;
    }
    const char* p = b.data();
    const char* const e = p + b.size();
    for (;;) {
      if (quote) {
        const auto* q = static_cast<const char*>(std::memchr(p, quote, static_cast<size_t>(e - p)));
        const std::string_view v(p, static_cast<size_t>((q ? q : e) - p));
        text += static_cast<long long>(v.size()) - 12 * static_cast<long long>(countBytes(v, '&', '\r', '\0', '\0'));
        if (text > kMaxImportTextBytes) {
          err = tooMuchText();
          return false;
        }
        p = q ? q + 1 : e;
        if (!q) break;
        quote = 0;
        continue;
      }
      const auto* t = static_cast<const char*>(::memmem(p, static_cast<size_t>(e - p), "text=", 5));
      if (!t) {
        p = std::max(p, e - std::min<ptrdiff_t>(e - p, 16));   // "text=" may be cut at the end
        break;
      }
      const char* v = t + 5;
      while (v < e && (*v == ' ' || *v == '\t' || *v == '\n' || *v == '\r')) ++v;
      if (v == e) {
        p = t;   // read on from the name
        break;
      }
      if (*v == '"' || *v == '\'') quote = *v++;
      p = v;
    }
    b.erase(0, static_cast<size_t>(p - b.data()));
  }
  return file.rewind(err);
}
}  // namespace

bool readXmlFile(const std::string& path, FileColumns& out, std::string& err) {
  out = FileColumns{};
  auto fail = [&](const std::string& msg) {
    err = msg;
    out = FileColumns{};
    return false;
  };
  FileBlocks file;
  if (!file.open(path, err)) return false;
  if (file.size() > static_cast<size_t>(kMaxImportTextBytes) && !xmlTextMayFit(file, err)) return fail(err);
  XmlSheetScan scan{out};
  std::string buf;
  size_t want = kXmlBlockBytes;
  bool end = false, first = true;
  for (;;) {
    while (!end && buf.size() < want) {
      const long long k = file.read(buf, want - buf.size(), err);
      if (k < 0) return fail(err);
      if (k == 0) end = true;
    }
    if (first) {
      if (buf.size() >= 2 && (buf.compare(0, 2, "\xFF\xFE") == 0 || buf.compare(0, 2, "\xFE\xFF") == 0))
        return fail(kXmlNotOurs);   // the program writes UTF-8 only
      if (buf.compare(0, 3, "\xEF\xBB\xBF") == 0) buf.erase(0, 3);
      if (hasDoctype(buf)) return fail(kXmlDtd);
      first = false;
    }
    const size_t used = scan.run(buf, end, err);
    if (used == std::string_view::npos) return fail(err);
    if (!validUtf8(std::string_view(buf).substr(0, used), true)) return fail(kXmlBadText);
    if (end) break;
    if (used == 0) {
      // One tag longer than a block: read on, while the text it may hold
      // stays within the limit.
      if (static_cast<long long>(buf.size()) > kMaxImportTextBytes - out.textBytes + (1 << 20))
        return fail(tooMuchText());
      if (want == kXmlBlockBytes)
        buf.reserve(std::min<size_t>(file.size(), static_cast<size_t>(kMaxImportTextBytes) + 2 * kXmlBlockBytes) +
                    kXmlBlockBytes);
      want = buf.size() + kXmlBlockBytes;
      continue;
    }
    buf.erase(0, used);
    want = kXmlBlockBytes;
  }
  if (!scan.rootSeen) return fail(kXmlNotOurs);
  if (!scan.open.empty()) return fail(kXmlBroken);
  if (!scan.haveVersion) return fail(kXmlNotOurs);
  if (out.cells == 0) return fail(kNoDataInFile);
  if (!withinImportLimits(out, err)) return fail(err);
  return true;
}

bool readXmlFile(const std::string& path, FileCells& out, std::string& err) {
  out = FileCells{};
  FileColumns fc;
  if (!readXmlFile(path, fc, err)) return false;
  out = fileCellsOf(fc);
  return true;
}

bool readXmlFile(const std::string& path, TextTable& out, std::string& err) {
  FileColumns fc;
  out.clear();
  if (!readXmlFile(path, fc, err)) return false;
  out = denseTable(fc);
  return true;
}

// ------------------------------------------------------------------ workbook

namespace {

// v in decimal, zero-padded to `width` characters, a minus sign counted
// among them (as "%0*lld" writes it).
std::string padded(long long v, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v));
  std::string digits(buf, r.ptr);
  const int room = width - (v < 0 ? 1 : 0);
  if (static_cast<int>(digits.size()) < room) digits.insert(0, static_cast<size_t>(room) - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

// A cell's style number: the leading whole number of the attribute, or 0.
int styleIndex(const std::string& st) {
  const std::string_view t = trim32(st);
  int n = 0;
  std::from_chars(t.data(), t.data() + t.size(), n, 10);
  return n;
}

}  // namespace

std::string excelSerialToDate(double serial, bool date1904) {
  if (!(serial > -1e9 && serial < 1e9)) return std::string();   // no calendar date
  long long days = static_cast<long long>(std::floor(serial));
  // Days since 1970-01-01 of the serial's day.
  long long unixDays;
  if (date1904) {
    unixDays = days + 1462 - 25569;
  } else {
    if (days < 60) ++days;   // serial 60 is the nonexistent 1900-02-29
    unixDays = days - 25569;
  }
  // civil from days (proleptic Gregorian)
  long long z = unixDays + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return padded(y, 4) + "-" + padded(m, 2) + "-" + padded(d, 2);
}

namespace {

const char* const kNotXlsx = "无法读取Excel文件：文件已损坏或不是xlsx格式的工作簿。";
const char* const kXlsxDtd =
    "无法读取Excel文件：文件含有文档类型定义（DTD），出于安全原因本程序不读取这样的文件。";
const char* const kXlsxBadUtf8 = "无法读取Excel文件：文件中含有无效的UTF-8文本，文件可能已损坏。";
// Serial day numbers of 1900-01-01 .. 9999-12-31 (the dates a workbook can show).
constexpr double kLastSerialDay = 2958466.0;

enum class PartRead { Ok, Missing, Refused };

// A workbook holds a few dozen parts; an archive of more is refused before
// its directory is read.
constexpr long long kMaxZipMembers = 10000;

// The number of members an archive's directory announces (its end record,
// or the Zip64 one), or -1 when the file has no such record (it is then
// left to the archive library to refuse).
long long zipMemberCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return -1;
  const long long size = static_cast<long long>(in.tellg());
  const long long tail = std::min<long long>(size, 22 + 65535);
  if (tail < 22) return -1;
  std::string b(static_cast<size_t>(tail), '\0');
  in.seekg(size - tail);
  if (!in.read(b.data(), tail)) return -1;
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
  };
  auto u64 = [](const std::string& v, size_t at) {
    unsigned long long x = 0;
    for (int k = 7; k >= 0; --k) x = (x << 8) | static_cast<unsigned char>(v[at + static_cast<size_t>(k)]);
    return x;
  };
  for (size_t at = b.size() - 22 + 1; at-- > 0;) {
    if (b.compare(at, 4, "PK\x05\x06") != 0) continue;
    const long long count = u16(at + 10);
    if (count != 0xFFFF || at < 20 || b.compare(at - 20, 4, "PK\x06\x07") != 0) return count;
    // Zip64: the locator before the end record gives the place of the
    // Zip64 end record, which holds the count in 8 bytes.
    const unsigned long long where = u64(b, at - 20 + 8);
    std::string z(56, '\0');
    if (where > static_cast<unsigned long long>(size) - 56) return count;
    in.clear();
    in.seekg(static_cast<std::streamoff>(where));
    if (!in.read(z.data(), 56) || z.compare(0, 4, "PK\x06\x06") != 0) return count;
    const unsigned long long n64 = u64(z, 32);
    return n64 > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(n64);
  }
  return -1;
}

// Inflates one part of the archive.  The size is checked while inflating
// (an archive may announce any size, or none): a part larger than
// kMaxPartBytes, or one that would take the parts read so far past
// kMaxInflatedBytes (`budget` holds what is left), is refused with `err`
// naming the limit passed; a part that inflates to more than the archive
// announced for it is refused as damaged as soon as it does.
PartRead zipRead(zip_t* z, const char* name, QByteArray& out, long long& budget,
                 std::string& err) {
  out.clear();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, name, 0, &st) != 0) return PartRead::Missing;
  const bool totalFirst = budget < kMaxPartBytes;
  const long long cap = std::min(kMaxPartBytes, budget);
  auto tooLarge = [&] {
    out.clear();
    err = totalFirst ? "无法读取Excel文件：文件中各部件解压后共超过" + std::to_string(kMaxInflatedBytes >> 20) +
                           " MB，超出本程序可读取的上限。"
                     : std::string("无法读取Excel文件：文件中的部件“") + name + "”解压后超过" +
                           std::to_string(kMaxPartBytes >> 20) + " MB，超出本程序可读取的上限。";
    return PartRead::Refused;
  };
  const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
  if (sized && st.size > static_cast<zip_uint64_t>(cap)) return tooLarge();
  zip_file_t* f = zip_fopen(z, name, 0);
  if (!f) {
    err = kNotXlsx;
    return PartRead::Refused;
  }
  auto damaged = [&] {
    zip_fclose(f);
    out.clear();
    err = kNotXlsx;
    return PartRead::Refused;
  };
  if (sized) out.reserve(static_cast<qsizetype>(st.size));
  char buf[1 << 16];
  for (;;) {
    const zip_int64_t k = zip_fread(f, buf, sizeof buf);
    if (k < 0) return damaged();
    if (k == 0) break;
    if (sized && static_cast<zip_uint64_t>(out.size() + k) > st.size) return damaged();
    if (out.size() + k > cap) {
      zip_fclose(f);
      return tooLarge();
    }
    out.append(buf, static_cast<qsizetype>(k));
  }
  zip_fclose(f);
  if (sized && static_cast<zip_uint64_t>(out.size()) != st.size) {
    out.clear();
    err = kNotXlsx;
    return PartRead::Refused;
  }
  budget -= out.size();
  return PartRead::Ok;
}

// A part in UTF-8 (no byte-order mark of UTF-16) must be valid UTF-8.
bool partTextValid(const QByteArray& b) {
  if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
    return true;   // UTF-16: the XML reader decodes and checks it
  return validUtf8(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

// Decodes the workbook's escapes of characters that XML cannot hold or that
// would be trimmed: _xHHHH_ stands for the UTF-16 unit HHHH (surrogate pairs
// as two escapes), and _x005F_ for a literal underscore, so "_x005F_x0041_"
// is the text "_x0041_".  False for a lone surrogate.
// Decodes the n bytes at p in place (the text only shrinks) and returns its
// new length, or npos for a lone surrogate.
size_t decodeWorkbookEscapesAt(char* p, size_t n) {
  if (!std::memchr(p, '_', n)) return n;
  auto hexAt = [&](size_t i, unsigned& v) {
    if (i + 7 > n || p[i] != '_' || p[i + 1] != 'x' || p[i + 6] != '_') return false;
    v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
      const char ch = p[k];
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return true;
  };
  size_t o = 0;
  std::string cpBytes;
  for (size_t i = 0; i < n;) {
    unsigned v = 0;
    if (!hexAt(i, v)) {
      p[o++] = p[i++];
      continue;
    }
    i += 7;
    unsigned long cp = v;
    if (v >= 0xD800 && v <= 0xDBFF) {
      unsigned lo = 0;
      if (!hexAt(i, lo) || lo < 0xDC00 || lo > 0xDFFF) return std::string::npos;
      i += 7;
      cp = 0x10000 + ((static_cast<unsigned long>(v) - 0xD800) << 10) + (lo - 0xDC00);
    } else if (v >= 0xDC00 && v <= 0xDFFF) {
      return std::string::npos;
    }
    cpBytes.clear();
    appendUtf8(cpBytes, static_cast<char32_t>(cp));
    std::memcpy(p + o, cpBytes.data(), cpBytes.size());   // at most 4 bytes for 7 read
    o += cpBytes.size();
  }
  return o;
}

bool decodeWorkbookEscapes(std::string& s) {
  const size_t n = decodeWorkbookEscapesAt(s.data(), s.size());
  if (n == std::string::npos) return false;
  s.resize(n);
  return true;
}

bool isDateCode(const QString& codeIn, bool* timeOnly) {
  QString code;
  bool inQuote = false;
  for (int i = 0; i < codeIn.size(); ++i) {
    const QChar ch = codeIn[i];
    if (ch == '"') {
      inQuote = !inQuote;
      continue;
    }
    if (inQuote) continue;
    if (ch == '\\') {
      ++i;
      continue;
    }
    if (ch == '[') {   // colours, conditions and locale tags
      const int e = codeIn.indexOf(']', i);
      const QString tag = codeIn.mid(i + 1, e - i - 1).toLower();
      if (!tag.isEmpty() && (tag[0] == 'h' || tag[0] == 'm' || tag[0] == 's')) code += tag;
      i = e < 0 ? codeIn.size() : e;
      continue;
    }
    code += ch.toLower();
  }
  if (code.contains("general")) return false;
  const bool hasD = code.contains('d') || code.contains('y');
  const bool hasT = code.contains('h') || code.contains('s');
  const bool hasM = code.contains('m');
  *timeOnly = !hasD && hasT;
  return hasD || hasT || hasM;
}


std::string timeText(double serial) {
  double frac = serial - std::floor(serial);
  long long secs = std::llround(frac * 86400.0);
  if (secs >= 86400) secs = 86399;
  return padded(secs / 3600, 2) + ":" + padded((secs / 60) % 60, 2) + ":" + padded(secs % 60, 2);
}



// ---- fast worksheet scanner ----
// The worksheet part is by far the largest part of a workbook; it is read by
// this small scanner (elements row, c, v, is/t, f) instead of a general XML
// reader.  Anything malformed (an unterminated tag or element, no closing
// worksheet tag, a character reference to a character XML cannot hold) fails
// the read.

// The value of attribute `name` (decoded), or empty; `ok` turns false for a
// bad character reference.
std::string attr(const Tag& t, std::string_view name, bool& ok) {
  const char* p = t.attrBegin;
  const char* e = t.attrEnd;
  while (p < e) {
    while (p < e && static_cast<unsigned char>(*p) <= 32) ++p;
    const char* nb = p;
    while (p < e && *p != '=' && static_cast<unsigned char>(*p) > 32) ++p;
    std::string_view an(nb, p - nb);
    if (auto colon = an.find(':'); colon != std::string_view::npos) an.remove_prefix(colon + 1);
    while (p < e && *p != '"' && *p != '\'') ++p;
    if (p >= e) break;
    const char q = *p++;
    const char* vb = p;
    while (p < e && *p != q) ++p;
    if (an == name) {
      std::string v;
      if (!appendDecoded(v, vb, p)) ok = false;
      return v;
    }
    ++p;
  }
  return {};
}

// Text content up to the closing tag of `name`; p points after the start tag.
// Handles CDATA sections and nested markup (whose text is skipped unless it
// is a <t> element when `onlyT`).  Null when malformed.
const char* readText(const char* p, const char* e, std::string_view name, std::string& out,
                     bool onlyT) {
  int phon = 0;
  bool inT = !onlyT;
  while (p < e) {
    const char* lt = static_cast<const char*>(memchr(p, '<', e - p));
    if (!lt) return nullptr;
    if (inT && !phon && !appendDecoded(out, p, lt)) return nullptr;
    if (e - lt >= 9 && std::string_view(lt, 9) == "<![CDATA[") {
      const char* q = std::search(lt + 9, e, "]]>", "]]>" + 3);
      if (q == e) return nullptr;
      if (inT && !phon) out.append(lt + 9, q);
      p = q + 3;
      continue;
    }
    Tag t;
    const char* after = readTag(lt, e, t);
    if (!after) return nullptr;
    p = after;
    if (t.closing && t.name == name) return p;
    if (!onlyT) continue;
    if (t.name == "rPh") {
      if (t.closing) --phon;
      else if (!t.selfClosing) ++phon;
    } else if (t.name == "t" && !t.selfClosing) {
      inT = !t.closing;
    }
  }
  return nullptr;
}

// A cell reference "A1" .. "XFD1048576" (letters in either case); false for
// anything else: no row, row 0, a column or row beyond a workbook's last,
// characters after the row.
bool parseCellRef(std::string_view ref, int& row, int& col) {
  size_t k = 0;
  col = 0;
  while (k < ref.size() && k < 4 && ((ref[k] >= 'A' && ref[k] <= 'Z') || (ref[k] >= 'a' && ref[k] <= 'z'))) {
    col = col * 26 + ((ref[k] & ~0x20) - 'A' + 1);
    ++k;
  }
  if (k == 0 || col > kMaxCols) return false;
  const size_t digitsAt = k;
  long long r = 0;
  while (k < ref.size() && ref[k] >= '0' && ref[k] <= '9' && k - digitsAt < 8) r = r * 10 + (ref[k++] - '0');
  if (k == digitsAt || k != ref.size() || r < 1 || r > kMaxRows) return false;
  row = static_cast<int>(r);
  return true;
}

// A row number attribute: digits only, 1 .. a workbook's last row.
bool parseRowNumber(std::string_view t, int& row) {
  if (t.empty() || t.size() > 7) return false;
  long long r = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return false;
    r = r * 10 + (ch - '0');
  }
  if (r < 1 || r > kMaxRows) return false;
  row = static_cast<int>(r);
  return true;
}

std::string refText(int row, int col) {
  std::string letters;
  for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// One cell as the scanner found it.
struct ScannedCell {
  int row = 0, col = 0;
  std::string type, v, inl;
  int style = 0;
  bool haveInline = false;
};

// Calls `cell` for every cell of the worksheet part; false with `err` set
// when the part is malformed or `cell` refuses.
template <class F>
bool scanWorksheet(const char* p, size_t n, F&& cell, std::string& err) {
  const char* e = p + n;
  int curRow = 0, curCol = 0;
  bool closed = false;
  ScannedCell sc;
  auto damaged = [&](const std::string& why) {
    err = why.empty() ? std::string(kNotXlsx) : "无法读取Excel文件：" + why + "，文件已损坏。";
    return false;
  };
  while (p < e) {
    const char* lt = static_cast<const char*>(memchr(p, '<', e - p));
    if (!lt) break;
    Tag t;
    const char* after = readTag(lt, e, t);
    if (!after) return damaged("");
    p = after;
    if (t.closing) {
      if (t.name == "worksheet") closed = true;
      continue;
    }
    bool ok = true;
    if (t.name == "row") {
      const std::string r = attr(t, "r", ok);
      if (!ok) return damaged("");
      if (r.empty()) {
        if (curRow >= kMaxRows) return damaged("第" + std::to_string(kMaxRows) + "行之后还有行");
        ++curRow;
      } else if (!parseRowNumber(r, curRow)) {
        return damaged("行号“" + r + "”无效");
      }
      curCol = 0;
      continue;
    }
    if (t.name != "c") continue;
    sc.row = curRow;
    sc.col = curCol + 1;
    const std::string ref = attr(t, "r", ok);
    if (!ref.empty()) {
      if (!parseCellRef(ref, sc.row, sc.col)) return damaged("单元格位置“" + ref + "”无效");
    } else if (curRow < 1 || sc.col > kMaxCols) {
      return damaged("单元格位置无效");
    }
    curCol = sc.col;
    sc.type = attr(t, "t", ok);
    const std::string st = attr(t, "s", ok);
    if (!ok) return damaged("");
    sc.style = st.empty() ? 0 : styleIndex(st);
    sc.v.clear();
    sc.inl.clear();
    sc.haveInline = false;
    if (!t.selfClosing) {
      // children up to </c>
      bool done = false;
      while (p < e && !done) {
        const char* lt2 = static_cast<const char*>(memchr(p, '<', e - p));
        if (!lt2) return damaged("");
        Tag u;
        const char* a2 = readTag(lt2, e, u);
        if (!a2) return damaged("");
        p = a2;
        if (u.closing) {
          if (u.name == "c") done = true;
          continue;
        }
        if (u.selfClosing) continue;
        if (u.name == "v") {
          p = readText(p, e, "v", sc.v, false);
        } else if (u.name == "is") {
          p = readText(p, e, "is", sc.inl, true);
          sc.haveInline = true;
        } else {
          std::string skip;
          p = readText(p, e, u.name, skip, false);
        }
        if (!p) return damaged("");
      }
      if (!done) return damaged("");
    }
    if (!cell(sc)) return false;
  }
  return closed || damaged("");
}

// A number cell's text: kept as stored when it is a plain decimal of at most
// 15 significant digits, else the program's number text; with a format of
// fixed decimals ("0.00") short fractions are padded with zeros, as the
// workbook shows them.
std::string numberCellText(const std::string& v, double d, int fixedDecimals);

std::string plainNumberText(const std::string& v, double d) {
  const size_t n = v.size();
  size_t i = 0;
  if (i < n && v[i] == '-') ++i;
  const size_t intB = i;
  while (i < n && v[i] >= '0' && v[i] <= '9') ++i;
  const size_t intLen = i - intB;
  size_t fracLen = 0;
  bool point = false;
  if (i < n && v[i] == '.') {
    point = true;
    ++i;
    while (i < n && v[i] >= '0' && v[i] <= '9') {
      ++i;
      ++fracLen;
    }
  }
  bool plain = i == n && intLen > 0 && !(point && fracLen == 0) &&
               !(intLen > 1 && v[intB] == '0') && !(point && v[n - 1] == '0');
  if (plain) {
    size_t sig = 0;
    bool started = false;
    for (size_t k = intB; k < n; ++k) {
      if (v[k] == '.') continue;
      if (v[k] != '0') started = true;
      if (started) ++sig;
    }
    if (sig > 15 || !started) plain = false;   // "0" and "-0" go through numtext
  }
  return plain ? v : numtext(d);
}


std::string numberCellText(const std::string& v, double d, int fixedDecimals) {
  std::string t = plainNumberText(v, d);
  if (fixedDecimals <= 0 || t.find_first_of("eE") != std::string::npos) return t;
  const size_t dot = t.find('.');
  const int have = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
  if (have >= fixedDecimals) return t;
  if (dot == std::string::npos) t += '.';
  t.append(static_cast<size_t>(fixedDecimals - have), '0');
  return t;
}

// The decimals of a plain fixed-decimals number format ("0", "0.00"), or -1.
int fixedDecimalsOf(const QString& code) {
  if (code.isEmpty() || code[0] != '0') return -1;
  if (code.size() == 1) return 0;
  if (code[1] != '.' || code.size() < 3) return -1;
  for (qsizetype i = 2; i < code.size(); ++i)
    if (code[i] != '0') return -1;
  return static_cast<int>(code.size() - 2);
}

// Reads a small XML part with Qt's reader, refusing a document type
// declaration and elements nested deeper than any workbook's; `each` sees
// every token.
template <class F>
bool readPart(const QByteArray& part, std::string& err, F&& each) {
  if (hasDoctype(std::string_view(part.constData(), static_cast<size_t>(part.size())))) {
    err = kXlsxDtd;
    return false;
  }
  QXmlStreamReader x(part);
  size_t depth = 0;
  while (!x.atEnd()) {
    const auto tok = x.readNext();
    if (tok == QXmlStreamReader::DTD) {
      err = kXlsxDtd;
      return false;
    }
    if (tok == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
      err = xmlTooDeep("Excel");
      return false;
    }
    if (tok == QXmlStreamReader::EndElement) --depth;
    if (!each(x, tok)) return false;
  }
  if (x.hasError()) {
    if (err.empty()) err = kNotXlsx;
    return false;
  }
  return true;
}

// The shared strings of a workbook, all in one block of bytes.
struct SharedStrings {
  std::string bytes;
  std::vector<size_t> ends;   // where string i ends in `bytes`
  std::vector<size_t> bad;    // strings whose escapes cannot be decoded
  size_t size() const { return ends.size(); }
  std::string_view at(size_t i) const {
    const size_t b = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(b, ends[i] - b);
  }
};

// Reads the shared-string part with the worksheet's scanner: the text of
// every <si> (its <t> runs, without phonetic runs).  At most
// kMaxImportCells strings; false with `err` for a malformed part.
bool readSharedStrings(const QByteArray& part, SharedStrings& out, std::string& err) {
  QByteArray utf8;
  const QByteArray* src = &part;
  if (part.size() >= 2 && (part.startsWith("\xFF\xFE") || part.startsWith("\xFE\xFF"))) {
    // UTF-16 (the program's workbooks are UTF-8): decoded first.
    QStringDecoder dec(part.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = dec.decode(QByteArrayView(part).sliced(2));
    if (dec.hasError() || !QStringView(text).isValidUtf16()) {
      err = kXlsxBadUtf8;
      return false;
    }
    utf8 = text.toUtf8();
    src = &utf8;
  }
  const char* p = src->constData();
  const char* const e = p + src->size();
  if (hasDoctype(std::string_view(p, static_cast<size_t>(e - p)))) {
    err = kXlsxDtd;
    return false;
  }
  out.bytes.reserve(static_cast<size_t>(src->size()));
  while (p < e) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(e - p)));
    if (!lt) break;
    Tag t;
    const char* after = readTag(lt, e, t);
    if (!after) {
      err = kNotXlsx;
      return false;
    }
    p = after;
    if (t.closing || t.name != "si") continue;
    if (static_cast<long long>(out.size()) >= kMaxImportCells) {
      err = tooManyCells();
      return false;
    }
    if (!t.selfClosing) {
      // The usual form, <si><t>text</t></si>, read at once.
      if (e - p > 3 && std::memcmp(p, "<t>", 3) == 0) {
        const char* tb = p + 3;
        const auto* lt2 = static_cast<const char*>(std::memchr(tb, '<', static_cast<size_t>(e - tb)));
        if (lt2 && e - lt2 >= 9 && std::memcmp(lt2, "</t></si>", 9) == 0) {
          if (!appendDecoded(out.bytes, tb, lt2)) {
            err = kNotXlsx;
            return false;
          }
          out.ends.push_back(out.bytes.size());
          p = lt2 + 9;
          continue;
        }
      }
      p = readText(p, e, "si", out.bytes, true);
      if (!p) {
        err = kNotXlsx;
        return false;
      }
    }
    out.ends.push_back(out.bytes.size());
  }
  // Every use of a string gives the same cell text: trimmed, then its
  // escapes decoded (a string that cannot be decoded is refused when a cell
  // uses it).  Done once, in place, so that what a use costs is known
  // before the text is copied.
  size_t from = 0, to = 0;
  for (size_t i = 0; i < out.ends.size(); ++i) {
    const std::string_view t = trim32(std::string_view(out.bytes).substr(from, out.ends[i] - from));
    from = out.ends[i];
    if (out.bytes.data() + to != t.data()) std::memmove(out.bytes.data() + to, t.data(), t.size());
    const size_t n = decodeWorkbookEscapesAt(out.bytes.data() + to, t.size());
    if (n == std::string::npos) {
      out.bad.push_back(i);
      out.ends[i] = to;
      continue;
    }
    to += n;
    out.ends[i] = to;
  }
  out.bytes.resize(to);
  return true;
}

}  // namespace

bool readXlsxFile(const std::string& path, FileColumns& out, std::string& err) {
  out = FileColumns{};
  err.clear();
  if (!fileExists(path)) {
    err = "文件不存在：" + path;
    return false;
  }
  if (zipMemberCount(path) > kMaxZipMembers) {
    err = "无法读取Excel文件：文件中的部件超过" + std::to_string(kMaxZipMembers) +
          "个，超出本程序可读取的上限，文件不是表格或已损坏。";
    return false;
  }
  int zerr = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &zerr);
  if (!z) {
    err = kNotXlsx;
    return false;
  }
  struct Closer {
    zip_t* z;
    ~Closer() { zip_discard(z); }
  } closer{z};
  auto fail = [&](const std::string& msg) {
    if (!msg.empty()) err = msg;
    if (err.empty()) err = kNotXlsx;
    out = FileColumns{};
    return false;
  };
  CellSink sink{out};

  long long budget = kMaxInflatedBytes;
  QByteArray wb, rels, sst, styles, sheet;
  switch (zipRead(z, "xl/workbook.xml", wb, budget, err)) {
    case PartRead::Ok: break;
    case PartRead::Missing: return fail(kNotXlsx);
    case PartRead::Refused: return fail({});
  }
  // worksheet 1: the first <sheet> of the workbook and its relationship
  QString rid;
  bool date1904 = false;
  if (!readPart(wb, err, [&](QXmlStreamReader& x, QXmlStreamReader::TokenType tok) {
        if (tok != QXmlStreamReader::StartElement) return true;
        if (x.name() == u"workbookPr") {
          const auto v = x.attributes().value("date1904");
          date1904 = v == u"1" || v == u"true";
        } else if (x.name() == u"sheet" && rid.isEmpty()) {
          for (const auto& a : x.attributes())
            if (a.name() == u"id") rid = a.value().toString();
        }
        return true;
      }))
    return fail({});
  QString target = "worksheets/sheet1.xml";
  if (!rid.isEmpty()) {
    const PartRead r = zipRead(z, "xl/_rels/workbook.xml.rels", rels, budget, err);
    if (r == PartRead::Refused) return fail({});
    if (r == PartRead::Ok &&
        !readPart(rels, err, [&](QXmlStreamReader& x, QXmlStreamReader::TokenType tok) {
          if (tok == QXmlStreamReader::StartElement && x.name() == u"Relationship" &&
              x.attributes().value("Id") == rid)
            target = x.attributes().value("Target").toString();
          return true;
        }))
      return fail({});
  }
  const QString sheetPath = target.startsWith('/') ? target.mid(1) : "xl/" + target;
  switch (zipRead(z, sheetPath.toUtf8().constData(), sheet, budget, err)) {
    case PartRead::Ok: break;
    case PartRead::Missing: return fail(kNotXlsx);
    case PartRead::Refused: return fail({});
  }
  if (hasDoctype(std::string_view(sheet.constData(), static_cast<size_t>(sheet.size()))))
    return fail(kXlsxDtd);
  if (!partTextValid(sheet)) return fail(kXlsxBadUtf8);
  // shared strings
  SharedStrings strings;
  {
    const PartRead r = zipRead(z, "xl/sharedStrings.xml", sst, budget, err);
    if (r == PartRead::Refused) return fail({});
    if (r == PartRead::Ok) {
      if (!partTextValid(sst)) return fail(kXlsxBadUtf8);
      if (!readSharedStrings(sst, strings, err)) return fail({});
      sst = QByteArray();
    }
  }
  // number styles: 0 no date, 1 date, 2 time of day; and fixed decimals
  std::vector<char> xfKind;
  std::vector<int> xfDecimals;
  {
    const PartRead r = zipRead(z, "xl/styles.xml", styles, budget, err);
    if (r == PartRead::Refused) return fail({});
    QHash<int, char> custom;
    QHash<int, int> customDecimals;
    bool inXfs = false;
    if (r == PartRead::Ok &&
        !readPart(styles, err, [&](QXmlStreamReader& x, QXmlStreamReader::TokenType tok) {
          if (tok == QXmlStreamReader::StartElement) {
            if (x.name() == u"numFmt") {
              bool timeOnly = false;
              const int id = x.attributes().value("numFmtId").toInt();
              const QString code = x.attributes().value("formatCode").toString();
              if (isDateCode(code, &timeOnly)) custom.insert(id, timeOnly ? 2 : 1);
              else custom.insert(id, 0);
              customDecimals.insert(id, fixedDecimalsOf(code));
            } else if (x.name() == u"cellXfs") {
              inXfs = true;
            } else if (x.name() == u"xf" && inXfs) {
              const int id = x.attributes().value("numFmtId").toInt();
              char k = 0;
              if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
                k = 1;
              else if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
                k = 2;
              int dec = id == 1 ? 0 : (id == 2 ? 2 : -1);
              if (custom.contains(id)) {
                k = custom.value(id);
                dec = customDecimals.value(id, -1);
              }
              xfKind.push_back(k);
              xfDecimals.push_back(dec);
            }
          } else if (tok == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inXfs = false;
          }
          return true;
        })) {
      // A damaged style part only loses the date display, as before; a
      // document type declaration is refused like everywhere else.
      if (err == kXlsxDtd) return fail({});
      err.clear();
    }
  }
  // the worksheet's cells.  What every cell will cost is counted before its
  // text is copied, so a file beyond the text limit is refused before it
  // takes the memory.  Long shared strings are copied only once the whole
  // worksheet is known to be within the limits (a string used many times
  // is not copied many times for a file that is refused in the end); a
  // later cell at the same place still replaces them.
  long long textBytes = 0;
  struct Deferred {
    int row, col;
    size_t idx;
    bool live;
  };
  std::vector<Deferred> deferred;
  std::unordered_map<uint64_t, size_t> deferredAt;
  constexpr size_t kDeferBytes = size_t{1} << 16;
  auto placeKey = [](int row, int col) { return (static_cast<uint64_t>(row) << 32) | static_cast<uint32_t>(col); };
  auto count = [&](const ScannedCell& c, size_t bytes) {
    if (out.cells + static_cast<long long>(deferred.size()) >= kMaxImportCells) {
      err = tooManyCells();
      return false;
    }
    textBytes += static_cast<long long>(bytes);
    if (textBytes > kMaxImportTextBytes) {
      err = tooMuchText();
      return false;
    }
    if (!deferredAt.empty()) {
      if (auto it = deferredAt.find(placeKey(c.row, c.col)); it != deferredAt.end()) {
        deferred[it->second].live = false;
        deferredAt.erase(it);
      }
    }
    return true;
  };
  const bool scanned = scanWorksheet(
      sheet.constData(), static_cast<size_t>(sheet.size()),
      [&](const ScannedCell& c) -> bool {
        const std::string_view type = c.type;   // compared without measuring the literals
        const std::string& v = c.v;
        std::string text;
        bool isText = true;
        if (type == "s" && trim32(v).empty()) {
          return true;   // a styled cell without a value: empty
        } else if (type == "s") {
          size_t idx = 0;
          const std::string_view iv = trim32(v);
          bool digits = !iv.empty() && iv.size() <= 10;
          for (char ch : iv) {
            digits = digits && ch >= '0' && ch <= '9';
            if (digits) idx = idx * 10 + static_cast<size_t>(ch - '0');
          }
          if (!digits || idx >= strings.size()) {
            err = "无法读取Excel文件：单元格" + refText(c.row, c.col) + "引用的共享字符串“" + v +
                  "”不存在，文件已损坏。";
            return false;
          }
          if (std::binary_search(strings.bad.begin(), strings.bad.end(), idx)) {
            err = "无法读取Excel文件：单元格" + refText(c.row, c.col) + "的文本含有无效字符，文件已损坏。";
            return false;
          }
          // Trimmed and decoded already.
          const std::string_view t = strings.at(idx);
          if (t.empty()) return true;
          if (!count(c, t.size())) return false;
          if (t.size() >= kDeferBytes) {
            deferredAt[placeKey(c.row, c.col)] = deferred.size();
            deferred.push_back({c.row, c.col, idx, true});
          } else {
            sink.add(c.row, c.col, t);
          }
          return true;
        } else if (type == "inlineStr") {
          text = c.inl;
        } else if (type == "str" || type == "e") {
          text = c.haveInline ? c.inl : v;
        } else if (type == "b") {
          isText = false;
          const auto tv = trim32(v);
          text = tv == "1" ? "TRUE" : (tv.empty() ? "" : "FALSE");
        } else if (!v.empty()) {   // number (t="n"), or a date in ISO form (t="d")
          isText = false;
          double d = 0;
          if (type == "d") {
            text = v.substr(0, 10);
          } else if (isNumberText(v, &d)) {
            const bool styled = c.style >= 0 && c.style < static_cast<int>(xfKind.size());
            const char k = styled ? xfKind[static_cast<size_t>(c.style)] : 0;
            if (k == 1 && d >= 0 && d < kLastSerialDay)
              text = excelSerialToDate(d, date1904);
            else if (k == 2 && d >= 0 && d < kLastSerialDay)
              text = timeText(d);
            else
              text = numberCellText(v, d, styled ? xfDecimals[static_cast<size_t>(c.style)] : -1);
          } else {
            text = v;
          }
        }
        text = trim32s(text);
        // Escapes are decoded after the trim: a blank the writer escaped at
        // either end of a text is kept.
        if (isText && !decodeWorkbookEscapes(text)) {
          err = "无法读取Excel文件：单元格" + refText(c.row, c.col) + "的文本含有无效字符，文件已损坏。";
          return false;
        }
        if (text.empty()) return true;
        if (!count(c, text.size())) return false;
        sink.add(c.row, c.col, text);
        return true;
      },
      err);
  if (!scanned) return fail({});
  sheet = QByteArray();
  for (const Deferred& d : deferred)
    if (d.live) sink.add(d.row, d.col, strings.at(d.idx));
  if (out.cells == 0) return fail(kNoDataInFile);
  if (!withinImportLimits(out, err)) return fail({});
  return true;
}

bool readXlsxFile(const std::string& path, FileCells& out, std::string& err) {
  out = FileCells{};
  FileColumns fc;
  if (!readXlsxFile(path, fc, err)) return false;
  out = fileCellsOf(fc);
  return true;
}

bool readXlsxFile(const std::string& path, TextTable& out, std::string& err) {
  FileColumns fc;
  out.clear();
  if (!readXlsxFile(path, fc, err)) return false;
  out = denseTable(fc);
  return true;
}

namespace {
// True when the text can be stored as a workbook number without changing
// the value it stands for: a number of at most 15 significant digits (what a
// workbook keeps), and not one that only reads as 0 because it is too small.
bool storesAsNumber(const std::string& text, double& v) {
  if (!isNumberText(text, &v)) return false;
  const std::string_view t = trim32(text);
  size_t sig = 0, i = 0;
  bool started = false, nonZero = false;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    const char ch = t[i];
    if (ch < '0' || ch > '9') continue;
    if (ch != '0') nonZero = true;
    if (ch != '0' || started) {
      started = true;
      ++sig;
    }
  }
  // trailing zeros of the mantissa carry no digits of their own
  for (size_t k = i; k-- > 0 && sig > 0;) {
    if (t[k] == '.') continue;
    if (t[k] != '0') break;
    --sig;
  }
  if (sig > 15) return false;
  if (v == 0 && nonZero) return false;
  return true;
}
}  // namespace

namespace {

// True when the text at i reads as a workbook escape (_xHHHH_).
bool looksLikeEscape(const std::string& t, size_t i) {
  if (i + 7 > t.size() || t[i] != '_' || t[i + 1] != 'x' || t[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(t[k]))) return false;
  return true;
}

// The text as the workbook stores it, so that reading gives it back: blanks
// and control characters at either end (which readers trim), control
// characters XML cannot hold, and the underscore of a text that would read
// as an escape are written as escapes (_xHHHH_).
std::string workbookEscaped(const std::string& t) {
  size_t b = 0, e = t.size();
  while (b < e && static_cast<unsigned char>(t[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(t[e - 1]) <= 32) --e;
  std::string o;
  o.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(t[i]);
    const bool edge = i < b || i >= e;
    if (edge || (ch < 32 && ch != '\t' && ch != '\n')) {
      static const char kHex[] = "0123456789ABCDEF";
      o += "_x00";
      o.push_back(kHex[ch >> 4]);
      o.push_back(kHex[ch & 15]);
      o.push_back('_');
    } else if (ch == '_' && looksLikeEscape(t, i)) {
      o += "_x005F_";
    } else {
      o.push_back(static_cast<char>(ch));
    }
  }
  return o;
}

// Whether a cell text is written as a workbook number: only when the number
// reads back as the same text.  `decimals` receives the fixed decimals of the
// number format it needs for trailing zeros ("1.50" is 1.5 shown as "0.00"),
// or 0.
bool workbookNumber(const std::string& text, double& v, int& decimals) {
  decimals = 0;
  if (!storesAsNumber(text, v)) return false;
  std::string stored = dtext::general(v, 16);   // what the worksheet holds ("%.16G")
  for (char& ch : stored)
    if (ch == 'e') ch = 'E';
  if (numberCellText(stored, v, -1) == text) return true;
  const size_t dot = text.find('.');
  if (dot == std::string::npos || text.find_first_of("eE") != std::string::npos) return false;
  decimals = static_cast<int>(text.size() - dot - 1);
  return decimals > 0 && numberCellText(stored, v, decimals) == text;
}

}  // namespace

bool writeXlsxFile(const SheetStore& s, const std::string& path, std::string& err) {
  if (!sheetFitsFiles(s, err)) return false;
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  // The workbook is written beside the target and renamed over it only when
  // complete, so a failed save never destroys an existing file.
  const std::filesystem::path target(path);
  const std::filesystem::path tmp =
      target.parent_path() / (".~" + target.filename().string() + ".part");
  lxw_workbook_options opt{};
  opt.constant_memory = LXW_TRUE;
  opt.tmpdir = nullptr;
  lxw_workbook* wb = workbook_new_opt(tmp.string().c_str(), &opt);
  if (!wb) {
    err = "保存失败";
    return false;
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  bool ok = ws != nullptr;
  err.clear();
  std::vector<lxw_format*> fixed;   // number formats "0.0", "0.00", ... by decimals
  double v = 0;
  int decimals = 0;
  for (int r = 1; ok && r <= lastR; ++r)
    for (int c = 1; c <= lastC; ++c) {
      const std::string t(s.cell(c, r));
      if (t.empty()) continue;
      lxw_error e;
      if (workbookNumber(t, v, decimals)) {
        lxw_format* f = nullptr;
        if (decimals > 0) {
          if (fixed.size() <= static_cast<size_t>(decimals)) fixed.resize(static_cast<size_t>(decimals) + 1);
          if (!fixed[static_cast<size_t>(decimals)]) {
            f = workbook_add_format(wb);
            format_set_num_format(f, ("0." + std::string(static_cast<size_t>(decimals), '0')).c_str());
            fixed[static_cast<size_t>(decimals)] = f;
          }
          f = fixed[static_cast<size_t>(decimals)];
        }
        e = worksheet_write_number(ws, r - 1, static_cast<lxw_col_t>(c - 1), v, f);
      } else {
        e = worksheet_write_string(ws, r - 1, static_cast<lxw_col_t>(c - 1),
                                   workbookEscaped(t).c_str(), nullptr);
      }
      if (e != LXW_NO_ERROR) {
        ok = false;
        err = e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED
                  ? "保存失败：" + cellPlace(c, r) + "的文本超过Excel单元格可容纳的长度（32767个字符）。"
                  : "保存失败：无法写入" + cellPlace(c, r) + "。";
        break;
      }
    }
  const lxw_error ce = workbook_close(wb);
  std::error_code ec;
  if (!ok || ce != LXW_NO_ERROR) {
    std::filesystem::remove(tmp, ec);
    if (err.empty()) err = "保存失败";
    return false;
  }
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    err = "保存失败：无法写入文件 " + path;
    return false;
  }
  return true;
}
