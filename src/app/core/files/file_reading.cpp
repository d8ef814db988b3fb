// What the file readers and writers share: reading a file's bytes, the UTF-8
// check, the import limits and their messages, the refusal of a document
// type declaration in any XML, and the writers' checks and atomic write.
#include "app/core/files/file_reading.h"

#include "app/core/utf8.h"

#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace sheetfiles {

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// True when s is valid UTF-8 (no overlong form, surrogate or code point
// beyond U+10FFFF); with `xml`, also without the control characters XML
// cannot hold (all below U+0020 but tab and line breaks).
bool validUtf8(std::string_view s, bool xml) {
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

// Every writer refuses a sheet whose used cells reach beyond a workbook's
// last row or column: no reader would take such a file back.
bool sheetFitsFiles(const SheetStore& s, std::string& err) {
  if (s.lastUsedRow() <= kMaxRows && s.lastUsedCol() <= kMaxCols) return true;
  err = "保存失败：数据超出工作表的行列范围（最多" + std::to_string(kMaxRows) + "行、" +
        std::to_string(kMaxCols) + "列），请删除超出范围的数据后再保存。";
  return false;
}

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


}  // namespace sheetfiles
