// The sheet's XML files: a document with a format version and the column,
// row and text of every non-empty cell, written row by row from the sheet
// and read block by block.  Reading refuses a document type declaration,
// invalid UTF-8 or a control character XML cannot hold, elements nested
// deeper than kMaxXmlDepth, a document that is not the program's own, an
// invalid position or text, and a file beyond the import limits; writing
// refuses a cell holding a control character, naming it.
#include "app/core/files/xml.h"

#include <QSaveFile>
#include <QString>
#include <cstring>

#include "app/core/files/file_reading.h"
#include "app/core/files/xml_scan.h"

using namespace sheetfiles;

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
// The XML file is read in blocks of this size.
constexpr size_t kXmlBlockBytes = size_t{4} << 20;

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
