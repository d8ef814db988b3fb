#pragma once
// The small XML scanner the sheet's XML and the workbook's largest parts are
// read with (tags, attributes, references): quick, and with no stack or
// entity table a hostile file could grow.
// A tag not terminated, or a reference to a character XML cannot hold, is
// refused by the caller.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/utf8.h"

namespace sheetfiles {

inline bool xmlChar(unsigned long cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Text written back over the bytes it is read from: what is decoded never
// takes more room than its source (a reference is at least as long as the
// character it stands for, markup is left out), so the write position never
// passes the read position.  Has the two calls the decoders write with.
struct InPlaceText {
  char* base;
  size_t n = 0;
  void append(const char* b, const char* e) {
    const size_t k = static_cast<size_t>(e - b);
    if (base + n != b) std::memmove(base + n, b, k);
    n += k;
  }
  void push_back(char c) { base[n++] = c; }
};

// Appends the text between b and e with its entity and character references
// resolved; false for a reference to a character XML cannot hold.  `out` is
// a std::string or an InPlaceText.
template <class Out>
inline bool appendDecoded(Out& out, const char* b, const char* e) {
  while (b < e) {
    const char* amp = static_cast<const char*>(memchr(b, '&', e - b));
    if (!amp) {
      out.append(b, e);
      return true;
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
      const bool hex = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X');
      const std::string_view digits = ent.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8) return false;
      unsigned long cp = 0;
      for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
      }
      if (!xmlChar(cp)) return false;
      std::string u;
      appendUtf8(u, cp);
      out.append(u.data(), u.data() + u.size());
    } else {
      out.append(amp, semi + 1);
    }
    b = semi + 1;
  }
  return true;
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
inline const char* readTag(const char* p, const char* e, Tag& t) {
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
  while (p < e) {
    const char ch = *p;
    if (ch == '"' || ch == '\'') {   // a value: on to its closing quote at once
      const auto* q = static_cast<const char*>(std::memchr(p + 1, ch, static_cast<size_t>(e - p - 1)));
      if (!q) return nullptr;
      p = q;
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

}  // namespace sheetfiles
