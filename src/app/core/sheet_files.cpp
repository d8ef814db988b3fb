#include "app/core/sheet_files.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/report.h"
#include "app/core/sheet_numtest.h"

namespace {

// Limits of a sheet a file may ask for (a workbook's own limits).
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

std::string lowerAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& err) {
  if (!fileExists(path)) {
    err = "文件不存在：" + path;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "无法打开文件：" + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    err = "读取文件失败：" + path;
    return false;
  }
  bytes = ss.str();
  return true;
}

bool validUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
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

void loadTableIntoSheet(SheetStore& s, const TextTable& t) {
  size_t w = 0;
  for (const auto& row : t) w = std::max(w, row.size());
  // Columns that hold data now: those the file leaves empty are unticked
  // afterwards (from C3 on, as a deletion does), so a stale tick cannot make
  // every row incomplete for the row-wise reading.
  std::vector<int> hadData;
  for (int c = 1; c < s.colCount(); ++c)
    if (s.lastRowOf(c) >= 2) hadData.push_back(c);
  s.clearCells();
  s.ensureSize(static_cast<int>(w) + 1, static_cast<int>(t.size()) + 2);
  for (int c = 1; c <= static_cast<int>(w); ++c) s.reserveColumn(c, static_cast<int>(t.size()) + 1);
  for (size_t i = 0; i < t.size(); ++i)
    for (size_t j = 0; j < t[i].size(); ++j)
      if (!t[i][j].empty())
        s.setCellRaw(static_cast<int>(j) + 1, static_cast<int>(i) + 1, t[i][j]);
  for (int c = 1; c <= static_cast<int>(w); ++c) s.tidyColumn(c);
  if (s.chooser)
    for (int c : hadData)
      if (c >= 3 && s.lastRowOf(c) < 2) s.chooser->untick(c);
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
const char* const kCsvTruncated = "无法读取CSV文件：引号没有闭合，文件可能不完整或已损坏。";

bool isOldHeaderLine(const std::vector<std::string>& line, bool firstQuoted) {
  if (line.size() < 2 || firstQuoted || !line[0].empty()) return false;
  bool allEmpty = true, captions = true;
  for (size_t j = 1; j < line.size(); ++j) {
    if (!line[j].empty()) allEmpty = false;
    if (line[j] != "C" + std::to_string(j)) captions = false;
  }
  return allEmpty || captions;
}

}  // namespace

bool parseCsv(std::string_view bytes, TextTable& out, std::string& err) {
  out.clear();
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Binary content: a NUL byte (text never holds one).  Other control
  // characters may stand in cells the sheet saved itself and are kept.
  if (bytes.find('\0') != std::string_view::npos) {
    err = kCsvJunk;
    return false;
  }
  std::string converted;
  if (!validUtf8(bytes)) {
    QStringDecoder dec("GB18030");
    if (!dec.isValid()) {
      err = kCsvJunk;
      return false;
    }
    QString text = dec.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (dec.hasError()) {
      err = kCsvJunk;
      return false;
    }
    converted = text.toStdString();
    bytes = converted;
  }
  const size_t n = bytes.size();
  size_t i = 0;
  std::vector<std::string> line;
  bool firstQuoted = false;   // first field of the first line was quoted
  std::string field;
  while (i < n) {
    field.clear();
    bool quoted = false;
    if (bytes[i] == '"') {
      quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        const char ch = bytes[i];
        if (ch == '"') {
          if (i + 1 < n && bytes[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        field += ch;
        ++i;
      }
      if (!closed) {
        out.clear();
        err = kCsvTruncated;
        return false;
      }
      // Text after the closing quote (not standard) is kept as it stands.
      while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') field += bytes[i++];
    } else {
      const size_t b = i;
      while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') ++i;
      field.assign(bytes.substr(b, i - b));
    }
    if (out.empty() && line.empty()) firstQuoted = quoted;
    line.push_back(field);
    if (i < n && bytes[i] == ',') {
      ++i;
      if (i == n) line.emplace_back();   // a trailing comma ends with an empty field
      continue;
    }
    // end of record
    if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
    if (i < n) ++i;
    out.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) out.push_back(std::move(line));
  // Records of one empty field at the end are blank lines: dropped.
  while (!out.empty() && out.back().size() == 1 && out.back()[0].empty()) out.pop_back();

  // The older layout: caption line, then every line led by the row header.
  if (out.size() >= 2 && isOldHeaderLine(out[0], firstQuoted)) {
    bool old = true;
    for (size_t k = 1; k < out.size() && old; ++k) {
      const std::string& f = out[k].empty() ? std::string() : out[k][0];
      const bool rowNo = k >= 2 && f == std::to_string(k - 1);
      if (!(f.empty() || f == "变量" || rowNo)) old = false;
    }
    if (old) {
      TextTable t;
      t.reserve(out.size() - 1);
      for (size_t k = 1; k < out.size(); ++k) {
        auto& src = out[k];
        std::vector<std::string> row;
        if (src.size() > 1) row.assign(std::make_move_iterator(src.begin() + 1),
                                       std::make_move_iterator(src.end()));
        t.push_back(std::move(row));
      }
      out.swap(t);
    }
  }
  if (out.size() + 2 > static_cast<size_t>(kMaxRows)) {
    err = "CSV文件行数太多，无法导入。";
    out.clear();
    return false;
  }
  for (const auto& row : out)
    if (row.size() >= static_cast<size_t>(kMaxCols)) {
      err = "CSV文件列数太多，无法导入。";
      out.clear();
      return false;
    }
  return true;
}

namespace {
std::string csvField(const std::string& f) {
  bool q = false;
  for (unsigned char ch : f)
    if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') {
      q = true;
      break;
    }
  if (!f.empty() && (static_cast<unsigned char>(f.front()) <= 32 ||
                     static_cast<unsigned char>(f.back()) <= 32))
    q = true;
  if (!q) return f;
  std::string o = "\"";
  for (char ch : f) {
    if (ch == '"') o += '"';
    o += ch;
  }
  o += '"';
  return o;
}
}  // namespace

std::string csvText(const TextTable& t) {
  std::string o = "\xEF\xBB\xBF";
  for (size_t i = 0; i < t.size(); ++i) {
    for (size_t j = 0; j < t[i].size(); ++j) {
      if (j) o += ',';
      // An empty first field of the first line is written quoted, so the file
      // can never be taken for the older layout when read back; so is the
      // empty field of a one-field line, which would otherwise be a blank line.
      if (t[i][j].empty() && ((i == 0 && j == 0) || t[i].size() == 1))
        o += "\"\"";
      else
        o += csvField(t[i][j]);
    }
    o += "\r\n";
  }
  return o;
}

bool readCsvFile(const std::string& path, TextTable& out, std::string& err) {
  std::string bytes;
  if (!readWholeFile(path, bytes, err)) return false;
  if (!parseCsv(bytes, out, err)) return false;
  if (!tableHasCells(out)) {
    out.clear();
    err = kNoDataInFile;
    return false;
  }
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

bool writeCsvFile(const SheetStore& s, const std::string& path, std::string& err) {
  return writeBytes(path, csvText(sheetUsedTable(s)), err);
}

// ------------------------------------------------------------------ XML

bool writeXmlFile(const SheetStore& s, const std::string& path, std::string& err) {
  QByteArray buf;
  QXmlStreamWriter w(&buf);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement("CONFIG");
  w.writeStartElement("grid");
  w.writeAttribute("version", "3");
  w.writeStartElement("content");
  w.writeStartElement("cells");
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  int count = 0;
  for (int r = 1; r <= lastR; ++r)
    for (int c = 1; c <= lastC; ++c)
      if (!s.cell(c, r).empty()) ++count;
  w.writeAttribute("cellcount", QString::number(count));
  int k = 0;
  for (int r = 1; r <= lastR; ++r)
    for (int c = 1; c <= lastC; ++c) {
      const std::string& t = s.cell(c, r);
      if (t.empty()) continue;
      w.writeEmptyElement(QString("cell%1").arg(++k));
      w.writeAttribute("column", QString::number(c));
      w.writeAttribute("row", QString::number(r));
      w.writeAttribute("text", QString::fromStdString(t));
    }
  w.writeEndDocument();
  if (w.hasError()) {
    // XML cannot hold control characters: the writer would drop them silently.
    err = "保存失败：表格中含有XML文件无法保存的控制字符，请改存为CSV或Excel文件。";
    return false;
  }
  return writeBytes(path, buf.toStdString(), err);
}

bool readXmlFile(const std::string& path, TextTable& out, std::string& err) {
  out.clear();
  std::string bytes;
  if (!readWholeFile(path, bytes, err)) return false;
  const char* bad = "无法读取XML文件：文件不是本程序保存的表格数据。";
  QXmlStreamReader x(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  bool haveVersion = false;
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement) continue;
    const auto name = x.name();
    if (name == u"grid") {
      if (x.attributes().hasAttribute("version")) haveVersion = true;
      continue;
    }
    if (!haveVersion || !name.startsWith(u"cell") || name == u"cells") continue;
    const auto a = x.attributes();
    bool okC = false, okR = false;
    const int c = a.value("column").toInt(&okC);
    const int r = a.value("row").toInt(&okR);
    if (!okC || !okR || c < 0 || r < 0) continue;
    if (c >= kMaxCols || r >= kMaxRows) {
      err = "无法读取XML文件：单元格位置超出范围。";
      out.clear();
      return false;
    }
    if (c == 0 || r == 0) continue;   // header cells are painted, never stored
    const std::string text = a.value("text").toString().toStdString();
    if (text.empty()) continue;
    if (static_cast<int>(out.size()) < r) out.resize(r);
    auto& row = out[r - 1];
    if (static_cast<int>(row.size()) < c) row.resize(c);
    row[c - 1] = text;
  }
  if (x.hasError()) {
    err = "无法读取XML文件：" + x.errorString().toStdString();
    out.clear();
    return false;
  }
  if (!haveVersion) {
    err = bad;
    out.clear();
    return false;
  }
  if (!tableHasCells(out)) {
    out.clear();
    err = kNoDataInFile;
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ workbook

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
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d);
  return buf;
}

namespace {

const char* const kNotXlsx = "无法读取Excel文件：文件已损坏或不是xlsx格式的工作簿。";
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t{1} << 31;   // 2 GiB
// Serial day numbers of 1900-01-01 .. 9999-12-31 (the dates a workbook can show).
constexpr double kLastSerialDay = 2958466.0;

bool zipRead(zip_t* z, const char* name, QByteArray& out) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, name, 0, &st) != 0) return false;
  // A damaged archive may announce any size: refuse parts no workbook needs
  // instead of trying to allocate them.
  if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartBytes) return false;
  zip_file_t* f = zip_fopen(z, name, 0);
  if (!f) return false;
  out.resize(static_cast<qsizetype>(st.size));
  zip_int64_t got = 0;
  while (got < static_cast<zip_int64_t>(st.size)) {
    const zip_int64_t k = zip_fread(f, out.data() + got, st.size - got);
    if (k <= 0) break;
    got += k;
  }
  zip_fclose(f);
  return got == static_cast<zip_int64_t>(st.size);
}

// Collects the text of <t> elements inside the current element (skipping
// phonetic runs).  The reader stands on the start element.
QString innerText(QXmlStreamReader& x) {
  QString s;
  int depth = 1;
  int skip = 0;
  while (depth > 0 && !x.atEnd()) {
    const auto tok = x.readNext();
    if (tok == QXmlStreamReader::StartElement) {
      ++depth;
      if (x.name() == u"rPh") ++skip;
      else if (x.name() == u"t" && !skip) {
        s += x.readElementText();
        --depth;
      }
    } else if (tok == QXmlStreamReader::EndElement) {
      --depth;
      if (x.name() == u"rPh") --skip;
    }
  }
  return s;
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
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, (secs / 60) % 60, secs % 60);
  return buf;
}


// ---- fast worksheet scanner ----
// The worksheet part is by far the largest part of a workbook; it is read by
// this small scanner (elements row, c, v, is/t, f) instead of a general XML
// reader.  Anything malformed (an unterminated tag or element, no closing
// worksheet tag) fails the read.

void appendDecoded(std::string& out, const char* b, const char* e) {
  while (b < e) {
    const char* amp = static_cast<const char*>(memchr(b, '&', e - b));
    if (!amp) {
      out.append(b, e);
      return;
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
      unsigned long cp = 0;
      if (ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X'))
        cp = std::strtoul(std::string(ent.substr(2)).c_str(), nullptr, 16);
      else
        cp = std::strtoul(std::string(ent.substr(1)).c_str(), nullptr, 10);
      // UTF-8 encode
      if (cp < 0x80) out.push_back(static_cast<char>(cp));
      else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      } else if (cp <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      }
    } else {
      out.append(amp, semi + 1);
    }
    b = semi + 1;
  }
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
  char quote = 0;
  while (p < e) {
    const char ch = *p;
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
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

// The value of attribute `name` (decoded), or empty.
std::string attr(const Tag& t, std::string_view name) {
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
      appendDecoded(v, vb, p);
      return v;
    }
    ++p;
  }
  return {};
}

// Text content up to the closing tag of `name`; p points after the start tag.
// Handles CDATA sections and nested markup (whose text is skipped unless it
// is a <t> element when `onlyT`).
const char* readText(const char* p, const char* e, std::string_view name, std::string& out,
                     bool onlyT) {
  int phon = 0;
  bool inT = !onlyT;
  while (p < e) {
    const char* lt = static_cast<const char*>(memchr(p, '<', e - p));
    if (!lt) return nullptr;
    if (inT && !phon) appendDecoded(out, p, lt);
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

template <class F>
bool scanWorksheet(const char* p, size_t n, F&& cell) {
  const char* e = p + n;
  int curRow = 0, curCol = 0;
  bool closed = false;
  std::string v, inl, type;
  while (p < e) {
    const char* lt = static_cast<const char*>(memchr(p, '<', e - p));
    if (!lt) break;
    Tag t;
    const char* after = readTag(lt, e, t);
    if (!after) return false;
    p = after;
    if (t.closing) {
      if (t.name == "worksheet") closed = true;
      continue;
    }
    if (t.name == "row") {
      const std::string r = attr(t, "r");
      curRow = r.empty() ? curRow + 1 : std::atoi(r.c_str());
      curCol = 0;
      continue;
    }
    if (t.name != "c") continue;
    int row = curRow, col = curCol + 1;
    const std::string ref = attr(t, "r");
    if (!ref.empty()) {
      int rr = 0;
      col = 0;
      size_t k = 0;
      while (k < ref.size() && ((ref[k] >= 'A' && ref[k] <= 'Z') || (ref[k] >= 'a' && ref[k] <= 'z'))) {
        col = col * 26 + ((ref[k] & ~0x20) - 'A' + 1);
        if (col > kMaxCols) break;
        ++k;
      }
      while (k < ref.size() && ref[k] >= '0' && ref[k] <= '9' && rr < kMaxRows) rr = rr * 10 + (ref[k++] - '0');
      if (rr > 0) row = rr;
    }
    curCol = col;
    type = attr(t, "t");
    const std::string st = attr(t, "s");
    const int style = st.empty() ? 0 : std::atoi(st.c_str());
    v.clear();
    inl.clear();
    bool haveInline = false;
    if (!t.selfClosing) {
      // children up to </c>
      bool done = false;
      while (p < e && !done) {
        const char* lt2 = static_cast<const char*>(memchr(p, '<', e - p));
        if (!lt2) return false;
        Tag u;
        const char* a2 = readTag(lt2, e, u);
        if (!a2) return false;
        p = a2;
        if (u.closing) {
          if (u.name == "c") done = true;
          continue;
        }
        if (u.selfClosing) continue;
        if (u.name == "v") {
          p = readText(p, e, "v", v, false);
        } else if (u.name == "is") {
          p = readText(p, e, "is", inl, true);
          haveInline = true;
        } else {
          std::string skip;
          p = readText(p, e, u.name, skip, false);
        }
        if (!p) return false;
      }
      if (!done) return false;
    }
    if (!cell(row, col, type, style, v, inl, haveInline)) return false;
  }
  return closed;
}

// A number cell's text: kept as stored when it is a plain decimal of at most
// 15 significant digits, else the program's number text.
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
}  // namespace

bool readXlsxFile(const std::string& path, TextTable& out, std::string& err) {
  out.clear();
  if (!fileExists(path)) {
    err = "文件不存在：" + path;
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

  QByteArray wb, rels, sst, styles, sheet;
  if (!zipRead(z, "xl/workbook.xml", wb)) {
    err = kNotXlsx;
    return false;
  }
  // worksheet 1: the first <sheet> of the workbook and its relationship
  QString rid;
  bool date1904 = false;
  {
    QXmlStreamReader x(wb);
    while (!x.atEnd()) {
      if (x.readNext() != QXmlStreamReader::StartElement) continue;
      if (x.name() == u"workbookPr") {
        const auto v = x.attributes().value("date1904");
        date1904 = v == u"1" || v == u"true";
      } else if (x.name() == u"sheet" && rid.isEmpty()) {
        for (const auto& a : x.attributes())
          if (a.name() == u"id") rid = a.value().toString();
      }
    }
    if (x.hasError()) {
      err = kNotXlsx;
      return false;
    }
  }
  QString target = "worksheets/sheet1.xml";
  if (!rid.isEmpty() && zipRead(z, "xl/_rels/workbook.xml.rels", rels)) {
    QXmlStreamReader x(rels);
    while (!x.atEnd()) {
      if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship") continue;
      if (x.attributes().value("Id") == rid) target = x.attributes().value("Target").toString();
    }
  }
  QString sheetPath = target.startsWith('/') ? target.mid(1) : "xl/" + target;
  if (!zipRead(z, sheetPath.toUtf8().constData(), sheet)) {
    err = kNotXlsx;
    return false;
  }
  // shared strings
  std::vector<std::string> strings;
  if (zipRead(z, "xl/sharedStrings.xml", sst)) {
    QXmlStreamReader x(sst);
    while (!x.atEnd()) {
      if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
        strings.push_back(innerText(x).toStdString());
    }
    if (x.hasError()) {
      err = kNotXlsx;
      return false;
    }
  }
  // date styles: 0 no date, 1 date, 2 time of day
  std::vector<char> xfKind;
  if (zipRead(z, "xl/styles.xml", styles)) {
    QHash<int, char> custom;
    QXmlStreamReader x(styles);
    bool inXfs = false;
    while (!x.atEnd()) {
      const auto tok = x.readNext();
      if (tok == QXmlStreamReader::StartElement) {
        if (x.name() == u"numFmt") {
          bool timeOnly = false;
          const int id = x.attributes().value("numFmtId").toInt();
          if (isDateCode(x.attributes().value("formatCode").toString(), &timeOnly))
            custom.insert(id, timeOnly ? 2 : 1);
        } else if (x.name() == u"cellXfs") {
          inXfs = true;
        } else if (x.name() == u"xf" && inXfs) {
          const int id = x.attributes().value("numFmtId").toInt();
          char k = 0;
          if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            k = 1;
          else if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
            k = 2;
          if (custom.contains(id)) k = custom.value(id);
          xfKind.push_back(k);
        }
      } else if (tok == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
        inXfs = false;
      }
    }
  }
  // the worksheet's cells
  std::string scanErr;
  const bool scanned = scanWorksheet(
      sheet.constData(), static_cast<size_t>(sheet.size()),
      [&](int row, int col, const std::string& type, int style, const std::string& v,
          const std::string& inl, bool haveInline) -> bool {
        if (row < 1 || col < 1 || row >= kMaxRows || col > kMaxCols) return false;
        std::string text;
        if (type == "s") {
          double idx = -1;
          if (isNumberText(v, &idx) && idx >= 0 && idx < static_cast<double>(strings.size()))
            text = strings[static_cast<size_t>(idx)];
        } else if (type == "inlineStr") {
          text = inl;
        } else if (type == "str" || type == "e") {
          text = haveInline ? inl : v;
        } else if (type == "b") {
          const auto tv = trim32(v);
          text = tv == "1" ? "TRUE" : (tv.empty() ? "" : "FALSE");
        } else if (!v.empty()) {   // number (t="n"), or a date in ISO form (t="d")
          double d = 0;
          if (type == "d") {
            text = v.substr(0, 10);
          } else if (isNumberText(v, &d)) {
            const char k = style >= 0 && style < static_cast<int>(xfKind.size()) ? xfKind[style] : 0;
            if (k == 1 && d >= 0 && d < kLastSerialDay)
              text = excelSerialToDate(d, date1904);
            else if (k == 2 && d >= 0 && d < kLastSerialDay)
              text = timeText(d);
            else
              text = plainNumberText(v, d);
          } else {
            text = v;
          }
        }
        text = trim32s(text);
        if (text.empty()) return true;
        if (static_cast<int>(out.size()) < row) out.resize(row);
        auto& line = out[row - 1];
        if (static_cast<int>(line.size()) < col) line.resize(col);
        line[col - 1] = std::move(text);
        return true;
      });
  if (!scanned) {
    err = kNotXlsx;
    out.clear();
    return false;
  }
  if (!tableHasCells(out)) {
    out.clear();
    err = kNoDataInFile;
    return false;
  }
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

bool writeXlsxFile(const SheetStore& s, const std::string& path, std::string& err) {
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  if (lastR > kMaxRows || lastC > kMaxCols) {
    err = "保存失败：数据超出工作表的行列范围。";
    return false;
  }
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
  double v = 0;
  for (int r = 1; ok && r <= lastR; ++r)
    for (int c = 1; c <= lastC; ++c) {
      const std::string& t = s.cell(c, r);
      if (t.empty()) continue;
      lxw_error e;
      if (storesAsNumber(t, v))
        e = worksheet_write_number(ws, r - 1, static_cast<lxw_col_t>(c - 1), v, nullptr);
      else
        e = worksheet_write_string(ws, r - 1, static_cast<lxw_col_t>(c - 1), t.c_str(), nullptr);
      if (e != LXW_NO_ERROR) {
        ok = false;
        break;
      }
    }
  const lxw_error ce = workbook_close(wb);
  std::error_code ec;
  if (!ok || ce != LXW_NO_ERROR) {
    std::filesystem::remove(tmp, ec);
    err = "保存失败";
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
