// Reading workbooks: worksheet 1 of the archive (shared and inline strings,
// numbers, booleans, error values; numbers in a date format as dates), the
// shared strings read with the worksheet's scanner.  Refused: an archive
// that is not a workbook or is damaged, a part or the parts together beyond
// the inflate limits, a document type declaration, invalid UTF-8, a missing
// shared string or an invalid escape, and a file beyond the import limits.
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "app/core/files/xlsx.h"
#include "app/core/files/xlsx_parts.h"
#include "app/core/files/xlsx_scan.h"
#include "app/core/sheet_numtest.h"

using namespace sheetfiles;

namespace {

// The shared strings of a workbook, all in one block of bytes: the part
// they were read from, each string's text written back over its markup.
struct SharedStrings {
  QByteArray bytes;
  std::vector<size_t> ends;   // where string i ends in `bytes`
  std::vector<size_t> bad;    // strings whose escapes cannot be decoded
  size_t size() const { return ends.size(); }
  std::string_view at(size_t i) const {
    const size_t b = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())).substr(b, ends[i] - b);
  }
};

// Reads the shared-string part with the worksheet's scanner: the text of
// every <si> (its <t> runs, without phonetic runs).  The text is decoded in
// place, so a part of one huge string costs its own size once and is never
// copied.  At most kMaxImportCells strings; false with `err` for a
// malformed part.
bool readSharedStrings(QByteArray&& part, SharedStrings& out, std::string& err) {
  if (part.size() >= 2 && (part.startsWith("\xFF\xFE") || part.startsWith("\xFE\xFF"))) {
    // UTF-16 (the program's workbooks are UTF-8): decoded first.
    QStringDecoder dec(part.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = dec.decode(QByteArrayView(part).sliced(2));
    if (dec.hasError() || !QStringView(text).isValidUtf16()) {
      err = kXlsxBadUtf8;
      return false;
    }
    part = text.toUtf8();
  }
  out.bytes = std::move(part);
  char* const base = out.bytes.data();
  const char* p = base;
  const char* const e = p + out.bytes.size();
  if (hasDoctype(std::string_view(p, static_cast<size_t>(e - p)))) {
    err = kXlsxDtd;
    return false;
  }
  InPlaceText text{base};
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
          if (!appendDecoded(text, tb, lt2)) {
            err = kNotXlsx;
            return false;
          }
          out.ends.push_back(text.n);
          p = lt2 + 9;
          continue;
        }
      }
      p = readText(p, e, "si", text, true);
      if (!p) {
        err = kNotXlsx;
        return false;
      }
    }
    out.ends.push_back(text.n);
  }
  // Every use of a string gives the same cell text: trimmed, then its
  // escapes decoded (a string that cannot be decoded is refused when a cell
  // uses it).  Done once, in place, so that what a use costs is known
  // before the text is copied.
  size_t from = 0, to = 0;
  for (size_t i = 0; i < out.ends.size(); ++i) {
    const std::string_view t = trim32(std::string_view(base, text.n).substr(from, out.ends[i] - from));
    from = out.ends[i];
    if (base + to != t.data()) std::memmove(base + to, t.data(), t.size());
    const size_t n = decodeWorkbookEscapesAt(base + to, t.size());
    if (n == std::string::npos) {
      out.bad.push_back(i);
      out.ends[i] = to;
      continue;
    }
    to += n;
    out.ends[i] = to;
  }
  out.bytes.resize(static_cast<qsizetype>(to));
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
      if (!readSharedStrings(std::move(sst), strings, err)) return fail({});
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
