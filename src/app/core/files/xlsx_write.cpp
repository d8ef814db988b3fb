// Writing workbooks: the used table into worksheet 1, numbers as numbers
// when they read back as the same text (trailing zeros through a
// fixed-decimals format), every other text as an escaped string, never as a
// formula; written beside the target and renamed over it when complete.  A
// sheet reaching beyond a worksheet and a text longer than a cell holds are
// refused.
#include <xlsxwriter.h>

#include <cctype>
#include <filesystem>

#include "app/core/files/xlsx.h"
#include "app/core/files/xlsx_parts.h"
#include "app/core/sheet_numtest.h"
#include "numeric/decimal_text.h"

using namespace sheetfiles;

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
