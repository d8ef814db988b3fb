/*
 * Turns the settings file into checked start-up values and works out a default window placement.
 * readStartupSettings() starts from the defaults of StartupSettings and takes over what passes its
 * checks, so a damaged entry costs that one setting and not the whole start. Its order matters in
 * one place: the menu position needs the save_fun and fun_cur read before it. defaultPlacement()
 * is independent of the file and computes from the screen measures alone.
 */
#include "app/core/settings.h"

#include <cmath>

#include "app/core/utf8.h"

bool isModuleNumber(int n) { return (n >= 1 && n <= 13) || n == 22 || n == 23 || n == 31; }

bool safeFontName(const std::string& name) {
  // A family name is made of letters, digits, blanks and the joiners "-",
  // "_" and "." ("Noto Sans CJK SC", "微软雅黑", "DejaVu Sans-Bold"); anything
  // else ("/", "*", quotes, ";") could end the name inside the report's style.
  if (name.empty() || name.size() > 200) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  size_t i = 0;
  while (i < name.size()) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '-' || c == '_' || c == '.';
      if (!ok) return false;
      ++i;
      continue;
    }
    // Beyond ASCII: a well-formed UTF-8 sequence of a letter-like code point
    // (no C1 controls, no general or full-width punctuation, no specials).
    char32_t cp = 0;
    // A length of 0 means that no valid sequence starts here, and the name is refused.
    const size_t len = decodeUtf8At(name, i, cp);
    if (len == 0) return false;
    // The gaps between the full-width ranges let full-width digits and letters through. "微"
    // (U+5FAE) passes and "、" (U+3001) does not. The last test also refuses everything beyond the
    // 16-bit range.
    if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) ||
        (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF0F) ||
        (cp >= 0xFF1A && cp <= 0xFF20) || (cp >= 0xFF3B && cp <= 0xFF40) ||
        (cp >= 0xFF5B && cp <= 0xFF65) || cp >= 0xFFF0)
      return false;
    i += len;
  }
  return true;
}

// The first three names bring their own comma, so bold alone gives "fsBold,".
// readStartupSettings() searches for the names as substrings, so the trailing comma does no harm.
std::string fontStyleText(bool bold, bool italic, bool underline, bool strikeout) {
  std::string s;
  if (bold) s += "fsBold,";
  if (italic) s += "fsItalic,";
  if (underline) s += "fsUnderline,";
  if (strikeout) s += "fsStrikeOut";
  return s;
}

StartupSettings readStartupSettings(const IniFile& ini) {
  StartupSettings st;
  // Both spellings reach the same section, since IniFile ignores case in names.
  const std::string O = "Options", o = "options";
  // A missing, unreadable or negative entry leaves the default; one that is too large is cut to
  // kMaxDecimals.
  auto decimals = [&](const char* key, int& target) {
    if (auto v = iniInt(ini.read(O, key))) {
      if (*v >= 0) target = std::min(*v, kMaxDecimals);
    }
  };
  decimals("test_dec", st.dec.test_dec);
  decimals("p_dec", st.dec.p_dec);
  decimals("proc_dec", st.dec.proc_dec);
  if (auto v = iniInt(ini.read(O, "row_num"))) st.row_num = *v < 0 ? 150 : std::min(*v, kMaxRowNum);
  if (ini.read(O, "save_fun") == "1") st.save_fun = "1";
  const std::string fun = ini.read(O, "fun_num");
  if (!fun.empty()) {
    auto v = iniInt(fun);
    // A number that names no module, such as 14, or text that is no number falls back to 1. An
    // empty or missing entry keeps the default.
    st.fun_cur = v && isModuleNumber(*v) ? *v : 1;
  }
  if (auto v = iniInt(ini.read(O, "win_max"))) st.win_max = *v == 1;
  if (auto v = iniInt(ini.read(O, "toolbar"))) st.toolbar = *v != 0;
  {
    // The four measures are read only when pos is 1. Each may still be without a value if its
    // entry is missing or unreadable.
    auto v = iniInt(ini.read(O, "pos", "0"));
    if (v && *v == 1) {
      st.pos = "1";
      st.top = iniInt(ini.read(O, "pos_Top"));
      st.left = iniInt(ini.read(O, "pos_Left"));
      st.width = iniInt(ini.read(O, "pos_Width"));
      st.height = iniInt(ini.read(O, "pos_Height"));
    } else {
      st.pos = "0";
    }
  }
  {
    auto v = iniInt(ini.read(O, "menu_pos"));
    st.remember_flag = v ? *v : 0;
    // The range test guards the array index. A menu_pos of 0, or none, is stored as 1 here, while
    // remember_flag keeps the 0.
    if (st.save_fun == "1" && st.fun_cur >= 0 && st.fun_cur < kSubmenuSize)
      st.submenu_pos[st.fun_cur] = st.remember_flag != 0 ? st.remember_flag : 1;
  }
  {
    const std::string name = ini.read(o, "font_name");
    st.font_name = safeFontName(name) ? name : kDefaultFontName;
  }
  if (auto v = iniInt(ini.read(o, "font_size")); v && *v >= 1 && *v <= 200) st.font_size = *v;
  if (auto v = iniInt(ini.read(o, "font_color")); v && *v >= 0) st.font_color = *v;
  {
    const std::string style = ini.read(o, "font_style");
    st.bold = style.find("fsBold") != std::string::npos;
    st.italic = style.find("fsItalic") != std::string::npos;
    st.underline = style.find("fsUnderline") != std::string::npos;
    st.strikeout = style.find("fsStrikeOut") != std::string::npos;
  }
  // Three cases: a missing key gives 85, a key with an empty value keeps the default, and a value
  // outside 1..300 or not a number gives 85.
  if (!ini.has(O, "font_size_jg")) {
    st.font_size_jg = 85;
  } else {
    const std::string jg = ini.read(O, "font_size_jg");
    if (!jg.empty()) {
      auto v = iniInt(jg);
      st.font_size_jg = v && *v >= 1 && *v <= 300 ? *v : 85;
    }
  }
  return st;
}

Placement defaultPlacement(const PlacementInput& in) {
  Placement p;
  const long double s = in.dpi_scale;
  // Unscaled screen: for 1920 x 1080, 64 % of the width is 1228, so the minimum of 1280 applies.
  // The height becomes 755, the left panel 768 and top (1080 - 8 - 755) / 2 = 158.
  if (s == 1.0L) {
    p.warn = in.full_width < 1280;
    const int w = static_cast<int>(std::trunc(in.full_width * 0.64L));
    p.width = w > 1280 ? w : 1280;
    p.left_panel = static_cast<int>(std::trunc(p.width * 3.0L / 5.0L));
    p.height = static_cast<int>(std::trunc(p.width * 0.59L));
    if (in.full_height < p.height) {
      p.height = in.full_height - 8;
      p.top = 0;
    } else {
      p.top = (in.full_height - 8 - p.height) / 2;
    }
    p.left = (in.work_width - p.width) / 2 - 8;
    return p;
  }
  p.width = in.width;
  p.warn = in.screen_width / s < 1280.0L;
  // 838 is the normal height of 760 plus the 78 set aside. Screen sizes are in pixels but p.height
  // is unscaled, hence the division: at scale 1.5 a screen 1200 high is below 1257 and gives (1200
  // - 117) / 1.5 = 722.
  if (in.screen_height < s * 838.0L) {
    p.height = static_cast<int>(std::trunc((in.screen_height - std::trunc(s * 78.0L)) / s));
    p.top = 0;
  } else {
    p.height = 760;
    p.top = static_cast<int>((in.screen_height - static_cast<long long>(std::trunc(p.height * s)) -
                              static_cast<long long>(std::trunc(s * 78.0L))) / 2);
  }
  // Half the free width in pixels, so the unscaled p.width is multiplied by s first. At scale 1.5,
  // x = 100 reaches the limit of 45 and gives left = 100 - 10 = 90; below the limit left is -10.
  const long long x = (in.screen_width - static_cast<long long>(std::trunc(p.width * s))) / 2;
  if (x >= s * 30.0L)
    p.left = static_cast<int>(x - static_cast<long long>(std::trunc(s * 7.0L)));
  else
    p.left = static_cast<int>(std::trunc(s * -7.0L));
  return p;
}
