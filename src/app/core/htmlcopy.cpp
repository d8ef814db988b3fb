#include "app/core/htmlcopy.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

// End of the tag that starts at i (index after its ">"), honouring quotes.
size_t tagEnd(const std::string& s, size_t i) {
  char quote = 0;
  for (size_t k = i + 1; k < s.size(); ++k) {
    const char c = s[k];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return k + 1;
    }
  }
  return s.size();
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
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", pt);
  std::string s = buf;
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
      const double pct = std::strtod(tag.substr(k, e - k).c_str(), nullptr);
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
// #C0C0C0, collapsed) as attributes and inline style.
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
      tag.insert(style + 7, "border-collapse:collapse;border-color:#C0C0C0;border-style:solid;");
    else
      tag.insert(6, " style=\"border-collapse:collapse;border-color:#C0C0C0;border-style:solid\"");
    tag.insert(6, " border=\"1\"");
  }
  return tag;
}

// One shown character of a report: its code point and where it is.
struct Shown {
  char32_t c;
  size_t begin, end;
};

char32_t decodeUtf8(const std::string& s, size_t i, size_t& len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int n = 0;
  char32_t cp = c;
  if (c >= 0xF0) { n = 3; cp = c & 0x07; }
  else if (c >= 0xE0) { n = 2; cp = c & 0x0F; }
  else if (c >= 0xC0) { n = 1; cp = c & 0x1F; }
  len = 1;
  for (int k = 1; k <= n && i + k < s.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    len = k + 1;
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
    if (name[1] == 'x' || name[1] == 'X') return static_cast<char32_t>(std::strtoul(name.c_str() + 2, nullptr, 16));
    return static_cast<char32_t>(std::strtoul(name.c_str() + 1, nullptr, 10));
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

bool isBoundary(char32_t c) {
  return c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC || c == '\n';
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
  while (i < report.size()) {
    const char c = report[i];
    if (c != '<') {
      out.push_back(c);
      ++i;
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
    std::string tag = report.substr(i, e - i);
    if (tag.compare(0, 5, "<body") == 0) tag = tagWithPoints(tag, basePointSize);
    if (tag.compare(0, 6, "<table") == 0 && (tag.size() == 7 || tag[6] == ' ' || tag[6] == '>'))
      tag = tableForViewer(tag);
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

std::string htmlcopyText(const std::string& fragment) {
  const std::string DQ = "\"";
  std::string s = fragment;
  auto td = [&](const char* attr, const std::string& n) {
    return std::string("<td ") + attr + "=" + DQ + n + DQ + ">";
  };
  replaceAll(s, "&nbsp; ", "，");
  replaceAll(s, "<br> ", "，");
  replaceAll(s, "<table cellpadding=" + DQ + "4" + DQ + " cellspacing=" + DQ + "0" + DQ +
                    " class=" + DQ + "table_style" + DQ + ">",
             "");
  // The reports' own table opening.
  replaceAll(s, "<table style=" + DQ + "width:99%" + DQ + " cellpadding=" + DQ + "4" + DQ +
                    " cellspacing=" + DQ + "0" + DQ + " class=" + DQ + "table_style" + DQ +
                    " align=" + DQ + "center" + DQ + ">",
             "");
  replaceAll(s, "</table>", "");
  replaceAll(s, "</td></tr>", "\r\n");
  replaceAll(s, "&nbsp;", "");
  replaceAll(s, "&lt;", "<");
  replaceAll(s, "<br>", "");
  replaceAll(s, "<tr><td>", "");
  replaceAll(s, "<tr>" + td("width", "150"), "");
  replaceAll(s, "<tr>" + td("width", "105"), "");
  replaceAll(s, "</td><td>", "\t");
  replaceAll(s, "</td>" + td("width", "150"), "\t");
  replaceAll(s, "</td>" + td("width", "105"), "\t");
  replaceAll(s, td("width", "150"), "");
  replaceAll(s, "<tr><td colspan=" + DQ + "2" + DQ + " rowspan=" + DQ + "2" + DQ + ">", "");
  replaceAll(s, "<tr>" + td("rowspan", "4"), "");
  replaceAll(s, "<tr>" + td("rowspan", "5"), "");
  replaceAll(s, "</td>" + td("rowspan", "2"), "");
  for (int n = 1; n <= 26; ++n) replaceAll(s, "<tr>" + td("colspan", std::to_string(n)), "\t");
  for (int n = 1; n <= 26; ++n) replaceAll(s, "</td>" + td("colspan", std::to_string(n)), "\t");
  replaceAll(s, "<font color=" + DQ + "blue" + DQ + ">", "");
  replaceAll(s, "<font color=" + DQ + "red" + DQ + ">", "");
  replaceAll(s, "</font>", "");
  replaceAll(s, "<b>", "");
  replaceAll(s, "</b>", "");
  replaceAll(s, "<sup>", "^");
  replaceAll(s, "</sup>", "");
  replaceAll(s, "<sub>", "");
  replaceAll(s, "</sub>", "");
  replaceAll(s, "&gt;", ">");
  replaceAll(s, "&amp;", "&");
  return s;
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
