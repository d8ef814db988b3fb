#include "app/core/htmlcopy.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "app/core/sheet_numtest.h"
#include "app/core/stop.h"
#include "app/core/utf8.h"
#include "numeric/decimal_text.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the "<" at i opens markup the way a browser reads it: a tag name,
// an end tag, a comment or declaration, or a processing instruction.
bool opensTag(const std::string& s, size_t i) {
  if (i + 1 >= s.size()) return false;
  const char n = s[i + 1];
  if (isAsciiLetter(n) || n == '!' || n == '?') return true;
  return n == '/' && i + 2 < s.size() && isAsciiLetter(s[i + 2]);
}

// End of the tag that starts at i (index after its ">"), honouring quotes;
// an unterminated tag runs to the end of the text.
size_t tagEnd(const std::string& s, size_t i) {
  const size_t e = htmlTagEnd(s, i);
  return e == std::string::npos ? s.size() : e;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

std::string fmtPoints(double pt) {
  std::string s = dtext::fixed(pt, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Rewrites "font-size:NN%" inside one tag text as points.
std::string tagWithPoints(std::string tag, double base) {
  const std::string key = "font-size:";
  size_t at = tag.find(key);
  while (at != std::string::npos) {
    size_t k = at + key.size();
    while (k < tag.size() && tag[k] == ' ') ++k;
    size_t e = k;
    while (e < tag.size() && ((tag[e] >= '0' && tag[e] <= '9') || tag[e] == '.')) ++e;
    if (e > k && e < tag.size() && tag[e] == '%') {
      double pct = 0;   // the decimal at the start of the digits and points
      std::from_chars(tag.data() + k, tag.data() + e, pct, std::chars_format::fixed);
      const std::string pts = fmtPoints(base * pct / 100.0) + "pt";
      tag.replace(k, e + 1 - k, pts);
      at = tag.find(key, k + pts.size());
    } else {
      at = tag.find(key, at + key.size());
    }
  }
  return tag;
}

// A report table's opening as the viewer understands it: the width given in
// the style also as an attribute, and the style class's borders (1 pixel,
// #C0C0C0, collapsed) as attributes and inline style.  Its cells do not wrap
// their lines: the viewer would otherwise break a number ("0." and "6047"),
// a P text or a heading to squeeze a table into the page, where a table
// wider than the page is scrolled sideways instead.  Only lists of numbers
// wrap, after their commas (numberListCell), and the titles and notes that
// span several columns.
std::string tableForViewer(std::string tag) {
  const std::string w = "width:";
  const size_t st = tag.find("style=\"");
  if (st != std::string::npos) {
    const size_t at = tag.find(w, st);
    const size_t pct = at == std::string::npos ? at : tag.find('%', at);
    if (pct != std::string::npos && tag.find("width=") == std::string::npos)
      tag.insert(6, " width=\"" + tag.substr(at + w.size(), pct - at - w.size()) + "%\"");
  }
  if (tag.find("class=\"table_style\"") != std::string::npos &&
      tag.find("border=") == std::string::npos) {
    const size_t style = tag.find("style=\"");
    if (style != std::string::npos)
      tag.insert(style + 7, "border-collapse:collapse;border-color:#C0C0C0;border-style:solid;white-space:nowrap;");
    else
      tag.insert(6, " style=\"border-collapse:collapse;border-color:#C0C0C0;border-style:solid;white-space:nowrap\"");
    tag.insert(6, " border=\"1\"");
  }
  return tag;
}

// A zero-width space, a place where a line may break, and a word joiner,
// which keeps the characters on either side on one line; both show nothing.
constexpr const char* kBreakHere = "\xE2\x80\x8B";
constexpr const char* kKeepTogether = "\xE2\x81\xA0";

size_t numberEnd(const std::string& s, size_t i) {
  const size_t start = i;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == digits) return start;
  if (i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  return i;
}

// A cell holding a list of numbers joined by commas: the members of a
// cluster ("1,2,3,17"), the modes of a column ("4.5,6.1,个数3", its last item
// may be a word).  Such a list may be wider than any page, so it wraps after
// its commas and nowhere else.  Returns where the content of the cell whose
// tag ends at `from` ends, for a list of three or more items; npos otherwise.
size_t numberListCell(const std::string& s, size_t from) {
  size_t i = from, items = 0;
  for (;;) {
    const size_t e = numberEnd(s, i);
    if (e == i) break;
    ++items;
    i = e;
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    return items >= 3 && s.compare(i, 5, "</td>") == 0 ? i : std::string::npos;
  }
  // a last item that is not a number: a short word
  if (items < 2) return std::string::npos;
  const size_t word = i;
  while (i < s.size() && i - word < 64 && s[i] != '<' && s[i] != '&' && s[i] != ',' && s[i] != ' ') ++i;
  if (i == word || s.compare(i, 5, "</td>") != 0) return std::string::npos;
  return i;
}

// The list of numberListCell as the viewer is given it: a break after every
// comma; inside an item none (the viewer would break "1.5" after its point,
// and a word between any two of its characters).
void appendNumberList(std::string& out, const std::string& s, size_t from, size_t to) {
  size_t i = from;
  while (i < to) {
    size_t e = s.find(',', i);
    if (e == std::string::npos || e > to) e = to;
    const bool number = numberEnd(s, i) == e;
    for (size_t k = i; k < e;) {
      size_t len = 1;
      while (k + len < e && (static_cast<unsigned char>(s[k + len]) & 0xC0) == 0x80) ++len;
      out.append(s, k, len);
      k += len;
      if (k < e && (!number || s[k - 1] == '.')) out += kKeepTogether;
    }
    if (e < to) {
      out += ',';
      out += kBreakHere;
    }
    i = e + 1;
  }
}

// Whether a cell's opening tag spans several columns.
bool spansColumns(const std::string& tag) {
  size_t at = tag.find("colspan=");
  if (at == std::string::npos) return false;
  at += 8;
  if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) ++at;
  size_t e = at;
  while (e < tag.size() && tag[e] == '0') ++e;   // leading zeros
  return e < tag.size() && tag[e] >= '1' && tag[e] <= '9' &&
         (tag[e] != '1' || (e + 1 < tag.size() && tag[e + 1] >= '0' && tag[e + 1] <= '9'));
}

// A cell's opening tag that lets its lines wrap.
std::string wrappingCell(std::string tag) {
  const size_t style = tag.find("style=\"");
  if (style != std::string::npos) {
    const size_t close = tag.find('"', style + 7);
    if (close != std::string::npos) {
      const bool semicolon = close == style + 7 || tag[close - 1] == ';';
      tag.insert(close, semicolon ? "white-space:normal;" : ";white-space:normal");
      return tag;
    }
  }
  const size_t end = tag.size() - 1;   // the ">"
  tag.insert(end, " style=\"white-space:normal\"");
  return tag;
}

// One shown character of a report: its code point and where it is.
struct Shown {
  char32_t c;
  size_t begin, end;
};

// The code point at s[i] and its length; a byte that starts no well-formed
// sequence reads as U+FFFD, one byte long.
char32_t decodeUtf8(const std::string& s, size_t i, size_t& len) {
  char32_t cp = 0;
  len = decodeUtf8At(s, i, cp);
  if (len == 0) {
    len = 1;
    return 0xFFFD;
  }
  return cp;
}

char32_t entityChar(const std::string& name) {
  if (name == "nbsp") return 0xA0;
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const char* first = name.data() + (hex ? 2 : 1);
    uint32_t cp = 0;   // at most nine digits: no overflow
    std::from_chars(first, name.data() + name.size(), cp, hex ? 16 : 10);
    return static_cast<char32_t>(cp);
  }
  return 0;
}

size_t bodyStart(const std::string& r) {
  const size_t b = r.find("<body");
  if (b == std::string::npos) return 0;
  return tagEnd(r, b);
}

std::vector<Shown> shownChars(const std::string& r) {
  std::vector<Shown> out;
  size_t i = bodyStart(r);
  while (i < r.size()) {
    const char c = r[i];
    if (c == '<' && opensTag(r, i)) {
      if (r.compare(i, 4, "<!--") == 0) {
        const size_t e = r.find("-->", i + 4);
        i = e == std::string::npos ? r.size() : e + 3;
      } else {
        i = tagEnd(r, i);
      }
      continue;
    }
    if (c == '&') {
      const size_t semi = r.find(';', i);
      if (semi != std::string::npos && semi - i <= 10) {
        const char32_t e = entityChar(r.substr(i + 1, semi - i - 1));
        if (e) {
          out.push_back({e, i, semi + 1});
          i = semi + 1;
          continue;
        }
      }
    }
    size_t len = 1;
    const char32_t cp = decodeUtf8(r, i, len);
    out.push_back({cp, i, i + len});
    i += len;
  }
  return out;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool matches(char32_t doc, char32_t src) {
  if (doc == src) return true;
  return doc == ' ' && (isSpace(src) || src == 0xA0);
}

// Characters of the viewer's document that stand for no character of the
// report: block and table boundaries, and the marks that let a list of
// numbers wrap after its commas only (viewerHtml).
bool isBoundary(char32_t c) {
  return c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC || c == '\n' ||
         c == 0x200B || c == 0x2060;
}

// Last occurrence of `what` that starts before `pos`.
size_t findBefore(const std::string& s, const std::string& what, size_t pos) {
  if (pos == 0) return std::string::npos;
  return s.rfind(what, pos - 1);
}

}  // namespace

std::string viewerHtml(const std::string& report, double basePointSize) {
  std::string out;
  out.reserve(report.size() + 64);
  size_t i = 0;
  // (a report of hundreds of megabytes takes seconds: a computation made
  // aside that is told to stop stops here too, a megabyte apart)
  size_t nextCheck = 0;
  while (i < report.size()) {
    if (i >= nextCheck) {
      zstop::check();
      nextCheck = i + (1 << 20);
    }
    if (report[i] != '<') {
      // the text up to the next tag as it is
      size_t lt = report.find('<', i);
      if (lt == std::string::npos) lt = report.size();
      out.append(report, i, lt - i);
      i = lt;
      continue;
    }
    if (!opensTag(report, i)) {
      out += "&lt;";
      ++i;
      continue;
    }
    const size_t e = report.compare(i, 4, "<!--") == 0
                         ? (report.find("-->", i) == std::string::npos ? report.size()
                                                                        : report.find("-->", i) + 3)
                         : tagEnd(report, i);
    // only the body, the tables and their cells may change
    const std::string_view t(report.data() + i, e - i);
    if (!(t.compare(0, 5, "<body") == 0 || t.compare(0, 6, "<table") == 0 || t.compare(0, 3, "<td") == 0)) {
      out.append(t);
      i = e;
      continue;
    }
    std::string tag(t);
    if (tag.compare(0, 5, "<body") == 0) tag = tagWithPoints(tag, basePointSize);
    if (tag.compare(0, 6, "<table") == 0 && (tag.size() == 7 || tag[6] == ' ' || tag[6] == '>'))
      tag = tableForViewer(tag);
    if (tag.compare(0, 3, "<td") == 0 && (tag[3] == ' ' || tag[3] == '>')) {
      const size_t listEnd = numberListCell(report, e);
      if (listEnd != std::string::npos) {
        out += wrappingCell(tag);
        appendNumberList(out, report, e, listEnd);
        i = listEnd;
        continue;
      }
      // A title or a note across the columns wraps as the text around the
      // tables does; a value across them (a number first, which the viewer
      // would break after its point) does not.
      if (spansColumns(tag) && numberEnd(report, e) == e) tag = wrappingCell(tag);
    }
    out += tag;
    i = e;
  }
  return out;
}

std::string reportBody(const std::string& report) {
  const size_t b = bodyStart(report);
  size_t e = report.find("</body>", b);
  if (e == std::string::npos) e = report.size();
  return report.substr(b, e - b);
}

namespace {

// Tag name (lower case) and whether it closes, for the tag text "<...>".
struct TagInfo {
  std::string name;
  bool closing = false;
};

TagInfo tagInfo(const std::string& tag) {
  TagInfo t;
  t.closing = tag.size() > 1 && tag[1] == '/';
  t.name = htmlTagName(tag);
  return t;
}

// Value of an attribute of a tag (quoted or not), or "" when absent.
std::string tagAttr(const std::string& tag, const std::string& attr) {
  size_t k = tag.find(' ');
  while (k != std::string::npos && k < tag.size()) {
    while (k < tag.size() && (tag[k] == ' ' || tag[k] == '\t' || tag[k] == '\n' || tag[k] == '\r')) ++k;
    size_t e = k;
    while (e < tag.size() && tag[e] != '=' && tag[e] != ' ' && tag[e] != '>' && tag[e] != '/') ++e;
    std::string name = tag.substr(k, e - k);
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string value;
    if (e < tag.size() && tag[e] == '=') {
      ++e;
      if (e < tag.size() && (tag[e] == '"' || tag[e] == '\'')) {
        const char q = tag[e];
        const size_t close = tag.find(q, e + 1);
        const size_t stop = close == std::string::npos ? tag.size() : close;
        value = tag.substr(e + 1, stop - e - 1);
        e = close == std::string::npos ? tag.size() : close + 1;
      } else {
        const size_t b = e;
        while (e < tag.size() && tag[e] != ' ' && tag[e] != '>') ++e;
        value = tag.substr(b, e - b);
      }
    }
    if (name == attr) return value;
    if (e <= k) ++e;
    k = e;
  }
  return std::string();
}

int spanOf(const std::string& tag, const char* attr) {
  const std::string v = tagAttr(tag, attr);
  const std::string_view t = trim32(v);
  long n = 0;
  std::from_chars(t.data(), t.data() + t.size(), n, 10);
  return n >= 1 && n <= 1000 ? static_cast<int>(n) : 1;
}

// Named entities beyond the basic ones, as reports may write Greek letters
// and mathematical signs.
char32_t namedEntity(const std::string& name) {
  static const struct {
    const char* name;
    char32_t cp;
  } table[] = {{"alpha", 0x3B1}, {"beta", 0x3B2},   {"gamma", 0x3B3},  {"delta", 0x3B4},
               {"epsilon", 0x3B5}, {"eta", 0x3B7},  {"theta", 0x3B8},  {"lambda", 0x3BB},
               {"mu", 0x3BC},    {"pi", 0x3C0},     {"rho", 0x3C1},    {"sigma", 0x3C3},
               {"tau", 0x3C4},   {"phi", 0x3C6},    {"chi", 0x3C7},    {"omega", 0x3C9},
               {"Sigma", 0x3A3}, {"Delta", 0x394},  {"plusmn", 0xB1},  {"times", 0xD7},
               {"divide", 0xF7}, {"le", 0x2264},    {"ge", 0x2265},    {"ne", 0x2260},
               {"minus", 0x2212}, {"middot", 0xB7}, {"deg", 0xB0},     {"micro", 0xB5},
               {"sup1", 0xB9},   {"sup2", 0xB2},    {"sup3", 0xB3},    {"copy", 0xA9},
               {"reg", 0xAE},    {"hellip", 0x2026}, {"ndash", 0x2013}, {"mdash", 0x2014},
               {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
               {"infin", 0x221E}, {"radic", 0x221A}, {"sum", 0x2211},  {"asymp", 0x2248},
               {"ensp", ' '},    {"emsp", ' '},     {"thinsp", ' '}};
  for (const auto& e : table)
    if (name == e.name) return e.cp;
  return 0;
}

// The text copy of report HTML, built as the rows of a grid.
class TextCopy {
 public:
  std::string run(const std::string& html) {
    size_t i = 0;
    while (i < html.size()) {
      const char c = html[i];
      if (c == '<' && opensTag(html, i)) {
        if (html.compare(i, 4, "<!--") == 0) {
          const size_t e = html.find("-->", i + 4);
          i = e == std::string::npos ? html.size() : e + 3;
          continue;
        }
        const size_t e = tagEnd(html, i);
        const std::string tag = html.substr(i, e - i);
        i = e;
        const TagInfo t = tagInfo(tag);
        if (!t.closing && (t.name == "style" || t.name == "script" || t.name == "title")) {
          // their content is not shown
          const size_t close = findClose(html, i, t.name);
          i = close;
          continue;
        }
        onTag(t, tag);
        continue;
      }
      if (c == '&') {
        const size_t semi = html.find(';', i);
        if (semi != std::string::npos && semi - i <= 10 && semi > i + 1) {
          const std::string name = html.substr(i + 1, semi - i - 1);
          if (name == "nbsp") {   // a lone non-breaking space leaves nothing
            i = semi + 1;
            continue;
          }
          char32_t e = entityChar(name);
          if (!e) e = namedEntity(name);
          if (e) {
            std::string u;
            appendUtf8(u, e);
            text(u);
            i = semi + 1;
            continue;
          }
        }
      }
      if (isWs(c)) {
        text(" ");
        ++i;
        continue;
      }
      size_t e = i + 1;
      while (e < html.size() && html[e] != '<' && html[e] != '&' && !isWs(html[e])) ++e;
      text(html.substr(i, e - i));
      i = e;
    }
    endRow();
    breakLine();
    // The last line carries no line end of its own; rows always do.
    return out_;
  }

 private:
  std::string out_;
  std::string line_;         // text outside table rows, not yet ended
  std::string cell_;         // the current cell's text
  bool inRow_ = false, inCell_ = false;
  int col_ = 0;              // next grid column of the row
  int cellsInRow_ = 0;
  bool firstCellSpans_ = false;
  std::string row_;          // the row's text so far
  std::vector<int> above_;   // rows still covered, per grid column, by a rowspan above

  static size_t findClose(const std::string& h, size_t from, const std::string& name) {
    for (size_t k = h.find("</", from); k != std::string::npos; k = h.find("</", k + 2)) {
      const TagInfo t = tagInfo(h.substr(k, tagEnd(h, k) - k));
      if (t.name == name) return tagEnd(h, k);
    }
    return h.size();
  }

  static bool isWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

  static std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
  }

  // Text is collapsed as a browser shows it: a run of blanks and line ends is
  // one blank.
  void text(const std::string& t) {
    if (inRow_ && !inCell_) return;   // blanks between the cells of a row
    std::string& to = inCell_ ? cell_ : line_;
    if (t == " ") {
      if (!to.empty() && to.back() != ' ') to.push_back(' ');
      return;
    }
    to += t;
  }

  void breakLine() {
    const std::string l = trimmed(line_);
    line_.clear();
    if (l.empty()) return;
    endTextLine();
    out_ += l;
  }

  // A text line before more output gets its line end.
  void endTextLine() {
    if (!out_.empty() && out_.back() != '\n') out_ += "\r\n";
  }

  void startRow() {
    endRow();
    breakLine();
    endTextLine();
    inRow_ = true;
    col_ = 0;
    textCol_ = 0;
    cellsInRow_ = 0;
    firstCellSpans_ = false;
    row_.clear();
  }

  void skipCovered() {
    while (col_ < static_cast<int>(above_.size()) && above_[col_] > 0) ++col_;
  }

  void startCell(const std::string& tag) {
    if (!inRow_) startRow();
    endCell();
    skipCovered();
    const int colspan = spanOf(tag, "colspan");
    const int rowspan = spanOf(tag, "rowspan");
    if (cellsInRow_ == 0) firstCellSpans_ = colspan > 1 || !tagAttr(tag, "colspan").empty();
    // the cell's text stands in its grid column: one tab per column from
    // where the row's text stands (a cell spanning columns, or one covered
    // from a row above, leaves its columns empty)
    row_ += std::string(static_cast<size_t>(col_ - textCol_), '\t');
    textCol_ = col_;
    if (rowspan > 1) {
      if (static_cast<int>(above_.size()) < col_ + colspan) above_.resize(col_ + colspan, 0);
      for (int k = col_; k < col_ + colspan; ++k) above_[k] = rowspan;   // counts this row too
    }
    col_ += colspan;
    ++cellsInRow_;
    inCell_ = true;
    cell_.clear();
  }
  int textCol_ = 0;   // grid column where the row's text stands

  void endCell() {
    if (!inCell_) return;
    row_ += trimmed(cell_);
    cell_.clear();
    inCell_ = false;
  }

  void endRow() {
    if (!inRow_) return;
    endCell();
    // A title: the one cell of the row spans columns and stands after a tab.
    if (cellsInRow_ == 1 && firstCellSpans_ && !row_.empty() && row_[0] != '\t') row_ = "\t" + row_;
    out_ += row_ + "\r\n";
    row_.clear();
    inRow_ = false;
    textCol_ = 0;
    // this row is done for the cells that cover several rows
    for (int& n : above_)
      if (n > 0) --n;
  }

  void onTag(const TagInfo& t, const std::string& tag) {
    const std::string& n = t.name;
    if (n == "tr") {
      if (t.closing)
        endRow();
      else
        startRow();
      return;
    }
    if (n == "td" || n == "th") {
      if (t.closing)
        endCell();
      else
        startCell(tag);
      return;
    }
    if (n == "table") {
      endRow();
      breakLine();
      above_.clear();
      return;
    }
    if (n == "sup") {
      if (!t.closing) text("^");
      return;
    }
    if (n == "br" || n == "p" || n == "div" || n == "hr" || n == "caption" || n == "li" ||
        (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6')) {
      // a line break outside the tables; inside a cell it leaves nothing
      if (!inRow_) breakLine();
      return;
    }
    // every other tag (font, b, sub, span, ...) only styles its text
  }
};

}  // namespace

std::string htmlcopyText(const std::string& fragment) {
  // A blank after a non-breaking space or a line break inside a cell reads as
  // a comma: "&nbsp; 2.1" and "min(T)≥5<br> *建议" keep their two parts apart.
  std::string s = fragment;
  replaceAll(s, "&nbsp; ", "，");
  replaceAll(s, "<br> ", "，");
  return TextCopy().run(s);
}

DocMap mapDocumentToReport(const std::string& report, const std::u32string& docText) {
  const std::vector<Shown> shown = shownChars(report);
  const size_t bodyEnd = [&] {
    const size_t e = report.find("</body>", bodyStart(report));
    return e == std::string::npos ? report.size() : e;
  }();
  DocMap m;
  m.begin.resize(docText.size());
  m.end.resize(docText.size());
  size_t j = 0;
  size_t lastEnd = bodyStart(report);
  constexpr size_t kLookAhead = 200;
  for (size_t i = 0; i < docText.size(); ++i) {
    const char32_t c = docText[i];
    if (!isBoundary(c)) {
      size_t k = j;
      const size_t stop = std::min(shown.size(), j + kLookAhead);
      while (k < stop && !matches(c, shown[k].c)) ++k;
      if (k < stop) {
        m.begin[i] = shown[k].begin;
        m.end[i] = shown[k].end;
        lastEnd = shown[k].end;
        j = k + 1;
        continue;
      }
    }
    m.begin[i] = j < shown.size() ? shown[j].begin : bodyEnd;
    m.end[i] = lastEnd;
  }
  return m;
}

std::string selectionFragment(const std::string& r, size_t begin, size_t end) {
  if (end > r.size()) end = r.size();
  if (begin >= end) return std::string();
  // Inside one cell: the selected text only.
  const size_t cellOpen = findBefore(r, "<td", begin + 1);
  const size_t cellCloseBefore = findBefore(r, "</td>", begin + 1);
  const bool inCell = cellOpen != std::string::npos &&
                      (cellCloseBefore == std::string::npos || cellCloseBefore < cellOpen);
  if (inCell) {
    const size_t cellClose = r.find("</td>", begin);
    const size_t nextOpen = r.find("<td", begin);
    if (cellClose != std::string::npos && end <= cellClose &&
        (nextOpen == std::string::npos || nextOpen >= end))
      return r.substr(begin, end - begin);
  }
  // Otherwise whole rows.
  size_t from = begin, to = end;
  const size_t rowOpen = findBefore(r, "<tr", begin + 1);
  const size_t rowCloseBefore = findBefore(r, "</tr>", begin + 1);
  if (rowOpen != std::string::npos &&
      (rowCloseBefore == std::string::npos || rowCloseBefore < rowOpen))
    from = rowOpen;
  const size_t rowClose = r.find("</tr>", end > 0 ? end - 1 : 0);
  const size_t rowOpenAfter = r.find("<tr", end > 0 ? end - 1 : 0);
  if (rowClose != std::string::npos && (rowOpenAfter == std::string::npos || rowClose < rowOpenAfter))
    to = rowClose + 5;
  return r.substr(from, to - from);
}

size_t htmlTagEnd(const std::string& s, size_t lt) {
  char quote = 0;
  for (size_t k = lt + 1; k < s.size(); ++k) {
    const char c = s[k];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return k + 1;
    }
  }
  return std::string::npos;
}

std::string htmlTagName(std::string_view tag) {
  std::string name;
  for (size_t k = tag.size() > 1 && tag[1] == '/' ? 2 : 1; k < tag.size(); ++k) {
    char c = tag[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) break;
    name.push_back(c);
  }
  return name;
}
