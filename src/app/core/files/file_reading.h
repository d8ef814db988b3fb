#pragma once
// What the file readers and writers share (for the files of this folder
// only): a file read block by block, the UTF-8 check, cells placed as they
// come, the import limits and their messages, the refusal of a document type
// declaration (an XML document that holds one is never read: its entities
// could expand without bound), and the writers' checks and atomic write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/files/file_cells.h"

namespace sheetfiles {

constexpr int kMaxRows = kMaxSheetRows;
constexpr int kMaxCols = kMaxSheetCols;
using Numbers = SheetStore::ColumnNumbers;

bool fileExists(const std::string& path);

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
bool validUtf8(std::string_view s, bool xml = false);

// The bytes of s that are c1, c2, c3 or c4, eight at a time.
size_t countBytes(std::string_view s, char c1, char c2, char c3, char c4);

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

// The limits' messages, and the used range and the number of cells against
// the import limits (false with the message in `err`).
std::string tooManyCells();
std::string tooMuchText();
bool withinImportLimits(long long cells, long long rows, long long cols, std::string& err);
bool withinImportLimits(const FileColumns& fc, std::string& err);

// The program's own documents nest five elements deep.
constexpr size_t kMaxXmlDepth = 64;
// The message for an XML part nested deeper than that ("XML", "Excel").
std::string xmlTooDeep(const char* reader);
// Reads the prolog of an XML document (declaration, comments, processing
// instructions) and tells whether a document type declaration follows.  The
// program's own files never hold one, and its entities could expand without
// bound, so every XML the program reads is refused when it has one.
bool hasDoctype(std::string_view b);

// Writes the bytes to the file at once (a failed save keeps the old file).
bool writeBytes(const std::string& path, const std::string& bytes, std::string& err);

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
bool sheetFitsFiles(const SheetStore& s, std::string& err);

}  // namespace sheetfiles
