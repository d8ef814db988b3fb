// Writing CSV files: RFC 4180 quoting, UTF-8 with a byte-order mark, CR LF
// line ends.  A sheet holding a NUL byte (which marks a file as binary for
// every reader) or reaching beyond a worksheet is refused.
#include "app/core/files/csv.h"

#include <algorithm>

#include "app/core/files/file_reading.h"

using namespace sheetfiles;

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
