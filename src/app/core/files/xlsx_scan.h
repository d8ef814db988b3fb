#pragma once
// The workbook's worksheet scanner (for the workbook reader only): cells,
// their references and values, read from the worksheet part without a
// general XML reader.  A malformed part, an invalid cell or row reference,
// or a row beyond a worksheet's last is refused.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/files/xlsx_parts.h"
#include "app/core/files/xml_scan.h"
#include "app/core/sheet_numtest.h"

namespace sheetfiles {

// ---- fast worksheet scanner ----
// The worksheet part is by far the largest part of a workbook; it is read by
// this small scanner (elements row, c, v, is/t, f) instead of a general XML
// reader.  Anything malformed (an unterminated tag or element, no closing
// worksheet tag, a character reference to a character XML cannot hold) fails
// the read.

// The value of attribute `name` (decoded), or empty; `ok` turns false for a
// bad character reference.
inline std::string attr(const Tag& t, std::string_view name, bool& ok) {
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
template <class Out>
inline const char* readText(const char* p, const char* e, std::string_view name, Out& out,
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
inline bool parseCellRef(std::string_view ref, int& row, int& col) {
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
inline bool parseRowNumber(std::string_view t, int& row) {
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

inline std::string refText(int row, int col) {
  std::string letters;
  for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// A cell's style number: the leading whole number of the attribute, or 0.
inline int styleIndex(const std::string& st) {
  const std::string_view t = trim32(st);
  int n = 0;
  std::from_chars(t.data(), t.data() + t.size(), n, 10);
  return n;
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

}  // namespace sheetfiles
