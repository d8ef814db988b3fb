// Reading CSV files: the columnar reader reads a file block by block (or
// bytes held in memory) in one pass, large runs of lines on a few threads,
// and reads a file that is not UTF-8 (without the mark) again as GB18030.
// It refuses text that is neither, a quote left open, more lines or fields
// than a worksheet holds, and a file beyond the import limits.  Every line
// counts, blank ones too, as it is read: a file is refused once its line
// past the limit is read, never read to its end first.
#include "app/core/files/csv.h"

#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

#include "app/core/files/csv_scan.h"
#include "app/core/files/file_reading.h"
#include "app/core/parallel.h"

using namespace sheetfiles;

namespace {

const char* const kCsvJunk = "无法读取CSV文件：文件内容不是文本。";
const char* const kCsvBadUtf8 =
    "无法读取CSV文件：文件标明为UTF-8编码，但其中含有无效的UTF-8文本，文件可能已损坏。";
const char* const kCsvTruncated = "无法读取CSV文件：引号没有闭合，文件可能不完整或已损坏。";

// Large runs of lines without quotes are read in pieces at once, one per
// processor (up to 4): every line ends at a line break there, so a piece
// starts after any line feed.
constexpr size_t kCsvPieceBytes = size_t{1} << 19;
// A file is read in blocks of whole lines of about this size, so that its
// bytes are never held whole beside the cells read from them.
constexpr size_t kCsvBlockBytes = size_t{32} << 20;

// The lines of CSV bytes given block by block, counted without reading
// their fields (by the quoting rules of CsvScan::run: a line break inside
// quotes ends no line, a quote starts a quoted field only at a field's
// start).  What it counts is never more than the lines the file holds: every
// CR and every LF outside quotes ends a line, and no line ends in two of
// either.  GB18030 keeps these ASCII bytes as they are (no byte of a
// character of two or four bytes is one of them), so its bytes are counted
// undecoded.
class CsvLineCount {
 public:
  void add(std::string_view b) {
    const char* p = b.data();
    const char* const e = p + b.size();
    while (p < e) {
      if (state_ == kQuoted) {
        const auto* q = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(e - p)));
        if (!q) return;
        p = q + 1;
        state_ = kQuoteInQuoted;
        continue;
      }
      if (state_ == kQuoteInQuoted) {
        if (*p == '"') {   // a doubled quote: the field goes on
          ++p;
          state_ = kQuoted;
          continue;
        }
        state_ = kUnquoted;   // closed; text up to the next separator is the field's
      }
      if (state_ == kFieldStart && *p == '"') {
        ++p;
        state_ = kQuoted;
        continue;
      }
      // Unquoted text up to the next quote, which starts a quoted field only
      // right after a separator.
      const auto* q = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(e - p)));
      const char* const end = q ? q : e;
      cr_ += static_cast<size_t>(std::count(p, end, '\r'));
      lf_ += static_cast<size_t>(std::count(p, end, '\n'));
      if (end > p) state_ = csvStop(end[-1]) ? kFieldStart : kUnquoted;
      if (!q) return;
      p = q + 1;
      state_ = state_ == kFieldStart ? kQuoted : kUnquoted;
    }
  }
  // True once the bytes counted hold more lines than any file may.
  bool tooMany() const { return std::max(cr_, lf_) > kMaxCsvLines; }

 private:
  enum { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted } state_ = kFieldStart;
  size_t cr_ = 0, lf_ = 0;
};

// The least text a file larger than the text limit can hold, found in one
// quick pass through a block of fixed size: its bytes but the separators,
// line breaks and quotes (three quarters of that when it is not UTF-8: a
// four-byte GB18030 character may become three bytes of UTF-8).  True when
// even that is within the limit; the file is then read from its start.  The
// pass also ends (true) once the bytes passed hold more lines than any file
// may: reading them, the reader refuses the file before it gets further.
bool csvTextMayFit(FileBlocks& file, std::string& err) {
  constexpr size_t kStep = size_t{4} << 20;
  std::string b, carry;
  long long bytes = 0;
  bool utf8 = true, first = true;
  CsvLineCount lines;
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
    const bool mark = first && b.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (mark) bytes -= 3;   // the mark is no text
    first = false;
    if ((utf8 ? bytes : bytes / 4 * 3) > kMaxImportTextBytes) {
      err = tooMuchText();
      return false;
    }
    lines.add(std::string_view(b).substr(mark ? 3 : 0));
    if (end || lines.tooMany()) break;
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
    // No quotes: the lines end at the last line feed, or at the last CR
    // after it (lines that end in a CR alone; a CR at the very end may be
    // followed by a line feed in the next block).
    size_t end = 0;
    if (const void* q = ::memrchr(p, '\n', n)) end = static_cast<size_t>(static_cast<const char*>(q) - p) + 1;
    if (n > end + 1)
      if (const void* q = ::memrchr(p + end, '\r', n - end - 1))
        end = static_cast<size_t>(static_cast<const char*>(q) - p) + 1;
    // The text after it: its bytes but the separators (a line of more
    // fields than any sheet holds is refused anyway: counted no further).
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

// Each names the limit that was passed.
const std::string kCsvTooManyRows = "CSV文件行数太多（超过" + std::to_string(kMaxRows) + "行），无法导入。";
const std::string kCsvTooManyCols = "CSV文件列数太多（超过" + std::to_string(kMaxCols) + "列），无法导入。";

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
  // More lines than the file may hold (a piece stops counting past what
  // any file may): the file is refused, and the pieces are not joined.
  size_t lines = sc_.fr;
  for (const auto& s : scans) lines += s.fr;
  if (lines > (first ? scans[0].maxLines : sc_.maxLines)) {
    sc_.overLines = true;
    return true;
  }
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
  if (sc_.overLines) {
    err = kCsvTooManyRows;
    return false;
  }
  if (!last) {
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
  bool old = tableRows >= 2 && sc.captionLine();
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
  // Every line counts, blank ones (at the end too) included; the older
  // layout's caption line holds no row.
  if (sc.fr - (old ? 1 : 0) > static_cast<size_t>(kMaxRows)) return refuse(kCsvTooManyRows);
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
  // One block's room, taken at once and kept for every pass: the bytes are
  // never copied as it grows, and its memory is touched once.
  std::string buf;
  buf.reserve(kCsvBlockBytes);
  for (const bool gb : {false, true}) {
    if (gb && !file.rewind(err)) return false;
    if (gb) {
      // The whole file's form first: one that is not GB18030 (or holds a
      // NUL) is refused before any of it is decoded, and so is one whose
      // lines are seen to be too many on the way.  Blocks end after a byte
      // below 0x30, which no character of two or four bytes holds.
      std::string& b = buf;
      b.clear();
      bool end = false;
      CsvLineCount lines;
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
        const std::string_view checked = std::string_view(b).substr(0, cut);
        if (std::memchr(checked.data(), '\0', checked.size()) || !gb18030Form(checked)) {
          err = kCsvJunk;
          return false;
        }
        lines.add(checked);
        if (lines.tooMany()) {
          err = kCsvTooManyRows;
          return false;
        }
        if (end) break;
        b.erase(0, cut);
      }
      if (!file.rewind(err)) return false;
    }
    buf.clear();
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

bool parseCsvLines(std::string_view bytes, TextTable& out, std::string& err) {
  out.clear();
  FileColumns fc;
  std::vector<uint32_t> widths;
  if (!parseCsvColumns(bytes, fc, &widths, err)) return false;
  csvTableOf(fc, widths, out);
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
