/*
 * Checks three pieces of start-up logic: the default window placement, the reading of option keys
 * from ini text, and the font name and style text. Placement cases build an input with at1 or
 * scaled, run it through defaultPlacement and compare the result field by field with hand-worked
 * numbers. Key cases pass ini text through fromText, which parses it into a fresh IniFile and
 * hands that to readStartupSettings, and a predicate stored beside the text judges the outcome.
 * One font test goes further and follows a name from ini text into the opening HTML of a report.
 */
#include <gtest/gtest.h>

#include "app/core/settings.h"

namespace {

// ----------------------------------------------------------- placement

struct PlaceCase {
  const char* name;
  PlacementInput in;
  // Filled by position as warn, width, height, top, left, left_panel. Top comes before left, so
  // w1920 expects 143 from the top and 312 from the left; two swapped numbers would still compile.
  Placement out;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PlaceCase. Without it a failing case is printed as the raw bytes of the struct instead of its
// name.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class DefaultPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DefaultPlacement, MatchesWorkedNumbers) {
  const PlaceCase& c = GetParam();
  const Placement p = defaultPlacement(c.in);
  EXPECT_EQ(p.warn, c.out.warn);
  EXPECT_EQ(p.width, c.out.width);
  EXPECT_EQ(p.height, c.out.height);
  EXPECT_EQ(p.top, c.out.top);
  EXPECT_EQ(p.left, c.out.left);
  EXPECT_EQ(p.left_panel, c.out.left_panel);
}

// Input at scale 1, described by the client area and the work area width; the screen size and
// current width keep their defaults. In w1024 the computed height 755 does not fit into 740, so
// the height becomes 740 - 8 = 732 and the top 0.
PlacementInput at1(int fw, int fh, int ww) {
  PlacementInput i;
  i.dpi_scale = 1.0L;
  i.full_width = fw;
  i.full_height = fh;
  i.work_width = ww;
  return i;
}

// Input for a scaled display, described by the screen size and a window width of 1280. Worked for
// s125small: the height is Trunc((768-97)/1.25) = Trunc(536.8) = 536, and x = (1366-1600) div 2 =
// -117 lies below 37.5, so the left is Trunc(-8.75) = -8.
PlacementInput scaled(long double s, int sw, int sh) {
  PlacementInput i;
  i.dpi_scale = s;
  i.screen_width = sw;
  i.screen_height = sh;
  i.width = 1280;
  return i;
}

// Numbers worked by hand from the placement rule.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DefaultPlacement,
    ::testing::Values(
        // 1920: Trunc(1228.8)=1228 is not above 1280; Height Trunc(755.2)=755,
        // Top (1050-8-755) div 2 = 143, Left (1920-1280) div 2 - 8 = 312.
        PlaceCase{"w1920", at1(1920, 1050, 1920), Placement{false, 1280, 755, 143, 312, 768}},
        // 2560: Width 1638, Height Trunc(966.42)=966, left panel Trunc(982.8)=982.
        PlaceCase{"w2560", at1(2560, 1400, 2560), Placement{false, 1638, 966, 213, 453, 982}},
        // 1024: warning, Width still 1280, Left (1024-1280) div 2 - 8 = -136.
        PlaceCase{"w1024", at1(1024, 740, 1024), Placement{true, 1280, 732, 0, -136, 768}},
        // client height below the computed height: height - 8, Top 0.
        PlaceCase{"short", at1(1920, 700, 1920), Placement{false, 1280, 692, 0, 312, 768}},
        // scale 1.25 on 1920x1080: Height 760, Top (1080-950-97) div 2 = 16,
        // x = (1920-1600) div 2 = 160 >= 37.5, Left 160 - Trunc(8.75) = 152.
        PlaceCase{"s125", scaled(1.25L, 1920, 1080), Placement{false, 1280, 760, 16, 152, {}}},
        // scale 1.5 on 1920x1080: 1080 < 1257, Height Trunc((1080-117)/1.5)=642,
        // Top 0; x = (1920-1920) div 2 = 0 < 45: Left Trunc(-10.5) = -10; 1280 = 1280, no warning.
        PlaceCase{"s150", scaled(1.5L, 1920, 1080), Placement{false, 1280, 642, 0, -10, {}}},
        // scale 1.25 on 1366x768: 1366/1.25 = 1092.8 < 1280 warns.
        PlaceCase{"s125small", scaled(1.25L, 1366, 768), Placement{true, 1280, 536, 0, -8, {}}}));

// ----------------------------------------------------------- start-up keys

StartupSettings fromText(const std::string& text) {
  IniFile ini;
  ini.parse(text);
  return readStartupSettings(ini);
}

TEST(StartupKeys, BuiltInValuesWhenKeysAreAbsent) {
  const StartupSettings s = fromText("[Options]\n");
  // These defaults are also what a refused value falls back to: test_dec=-1 and test_dec=abc both
  // leave 4, while proc_dec=0 is accepted and replaces the 2.
  EXPECT_EQ(s.dec.test_dec, 4);
  EXPECT_EQ(s.dec.p_dec, 4);
  EXPECT_EQ(s.dec.proc_dec, 2);
  EXPECT_EQ(s.row_num, 150);
  EXPECT_EQ(s.save_fun, "0");
  EXPECT_EQ(s.fun_cur, 1);
  // An absent key leaves the optional empty, which differs from a stored false: toolbar=0 yields a
  // value that is false.
  EXPECT_FALSE(s.win_max.has_value());
  EXPECT_FALSE(s.toolbar.has_value());
  EXPECT_EQ(s.pos, "0");   // absent pos reads as "0"
  EXPECT_EQ(s.remember_flag, 0);
  EXPECT_EQ(s.font_name, "微软雅黑");
  // Absent and empty are different cases: without the key the size is 85, but a bare
  // "font_size_jg=" gives 80. Text and the out-of-range 301 go back to 85.
  EXPECT_EQ(s.font_size_jg, 85);   // absent: 85
  EXPECT_FALSE(s.bold || s.italic || s.underline || s.strikeout);
}

struct KeyCase {
  const char* name;
  const char* text;
  // The lambdas take auto&, which deduces a const StartupSettings here, so a check can read but
  // not change the settings. A check that dereferences an optional needs its key set in the text
  // of the same case.
  std::function<bool(const StartupSettings&)> check;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class StartupKey : public ::testing::TestWithParam<KeyCase> {};
TEST_P(StartupKey, FollowsItsRule) { EXPECT_TRUE(GetParam().check(fromText(GetParam().text))); }

// The menu cases fix how two keys combine. remember_flag takes menu_pos whether or not save_fun is
// set, but submenu_pos of the loaded module changes from 1 only with save_fun=1 and a positive
// menu_pos: menu_pos=3 without save_fun gives flag 3 and position 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, StartupKey,
    ::testing::Values(
        KeyCase{"decimals_replace", "[Options]\ntest_dec=6\np_dec=3\nproc_dec=0\n",
                [](auto& s) { return s.dec.test_dec == 6 && s.dec.p_dec == 3 && s.dec.proc_dec == 0; }},
        KeyCase{"negative_decimals_keep", "[Options]\ntest_dec=-1\np_dec=-5\nproc_dec=-2\n",
                [](auto& s) { return s.dec.test_dec == 4 && s.dec.p_dec == 4 && s.dec.proc_dec == 2; }},
        KeyCase{"text_decimals_keep", "[Options]\ntest_dec=abc\n",
                [](auto& s) { return s.dec.test_dec == 4; }},
        KeyCase{"row_num_zero", "[Options]\nrow_num=0\n", [](auto& s) { return s.row_num == 0; }},
        KeyCase{"row_num_negative", "[Options]\nrow_num=-3\n", [](auto& s) { return s.row_num == 150; }},
        KeyCase{"row_num_capped", "[Options]\nrow_num=2000000000\n",
                [](auto& s) { return s.row_num == kMaxRowNum; }},
        KeyCase{"save_fun_exact_1", "[Options]\nsave_fun= 1\n", [](auto& s) { return s.save_fun == "1"; }},
        KeyCase{"save_fun_other", "[Options]\nsave_fun=01\n", [](auto& s) { return s.save_fun == "0"; }},
        KeyCase{"fun_num_loaded", "[Options]\nsave_fun=0\nfun_num=9\n",
                [](auto& s) { return s.fun_cur == 9 && s.save_fun == "0"; }},
        KeyCase{"fun_num_no_module", "[Options]\nfun_num=17\n", [](auto& s) { return s.fun_cur == 1; }},
        KeyCase{"fun_num_text", "[Options]\nfun_num=x\n", [](auto& s) { return s.fun_cur == 1; }},
        KeyCase{"remembered_sub", "[Options]\nsave_fun=1\nfun_num=9\nmenu_pos=2\n",
                [](auto& s) { return s.submenu_pos[9] == 2 && s.remember_flag == 2; }},
        KeyCase{"menu_pos_zero", "[Options]\nsave_fun=1\nfun_num=9\nmenu_pos=0\n",
                [](auto& s) { return s.submenu_pos[9] == 1 && s.remember_flag == 0; }},
        KeyCase{"menu_pos_text", "[Options]\nsave_fun=1\nfun_num=31\nmenu_pos=zz\n",
                [](auto& s) { return s.remember_flag == 0 && s.submenu_pos[31] == 1; }},
        KeyCase{"menu_pos_without_save_fun", "[Options]\nfun_num=9\nmenu_pos=3\n",
                [](auto& s) { return s.remember_flag == 3 && s.submenu_pos[9] == 1; }},
        KeyCase{"win_max_and_toolbar", "[Options]\nwin_max=1\ntoolbar=0\n",
                [](auto& s) { return *s.win_max && !*s.toolbar; }},
        KeyCase{"toolbar_other_integer", "[Options]\ntoolbar=5\nwin_max=2\n",
                [](auto& s) { return *s.toolbar && !*s.win_max; }},
        KeyCase{"pos_rect", "[Options]\npos=1\npos_Top=-8\npos_Left=20\npos_Width=1300\npos_Height=700\n",
                [](auto& s) {
                  // The rectangle is read because pos is "1"; with pos=2 the case below expects
                  // pos_Top=5 to be ignored. A negative top such as -8 is a legal position, so it
                  // must not be treated as missing.
                  return s.pos == "1" && *s.top == -8 && *s.left == 20 && *s.width == 1300 &&
                         *s.height == 700;
                }},
        KeyCase{"pos_other", "[Options]\npos=2\npos_Top=5\n",
                [](auto& s) { return s.pos == "0" && !s.top; }},
        KeyCase{"pos_empty_rect", "[Options]\npos=1\npos_Top=\n",
                [](auto& s) { return s.pos == "1" && !s.top && !s.width; }},
        KeyCase{"font_section_lower", "[OPTIONS]\nfont_name=宋体\nfont_size=11\nfont_color=255\n",
                [](auto& s) { return s.font_name == "宋体" && *s.font_size == 11 && *s.font_color == 255; }},
        KeyCase{"font_name_breaking_html", "[Options]\nfont_name=x\";color:red\n",
                [](auto& s) { return s.font_name == "微软雅黑"; }},
        KeyCase{"font_style_any_order", "[Options]\nfont_style=fsItalic,fsBold,\n",
                [](auto& s) { return s.bold && s.italic && !s.underline && !s.strikeout; }},
        KeyCase{"font_size_jg_empty", "[Options]\nfont_size_jg=\n", [](auto& s) { return s.font_size_jg == 80; }},
        KeyCase{"font_size_jg_value", "[options]\nfont_size_jg=120\n", [](auto& s) { return s.font_size_jg == 120; }},
        KeyCase{"font_size_jg_out_of_range", "[Options]\nfont_size_jg=301\n",
                [](auto& s) { return s.font_size_jg == 85; }},
        KeyCase{"font_size_jg_text", "[Options]\nfont_size_jg=big\n",
                [](auto& s) { return s.font_size_jg == 85; }}));

// The font name goes into the report's style attribute: only the characters
// a family name holds are let through, so that nothing in it ("/*" opening a
// comment, ";" or quotes ending the declaration) can swallow the font size
// that follows.
TEST(FontName, OnlyFamilyNameCharacters) {
  for (const char* good : {"宋体", "微软雅黑", "Noto Sans CJK SC", "DejaVu Sans Mono", "Source_Han-Sans.1",
                           "Arial"})
    EXPECT_TRUE(safeFontName(good)) << good;
  // Some literals are split, as in "\xA0" "b", because a hex escape takes every hex digit that
  // follows and would swallow the b. Spaces are refused at either end though allowed inside a
  // name, and the empty name is refused too.
  for (const char* bad : {"Arial/*", "Arial*/", "Arial/", "Arial,Helvetica", "x\";color:red", "a:b",
                          "a\tb", "a!important", "a%", "a#b", "a{", " Arial", "Arial ", "",
                          "宋体，", "Ａrial（", "a\xC2\xA0" "b", "\xE5\xAE", "a\xFF",
                          // lead bytes that start no UTF-8 sequence, whatever follows
                          "Noto Sans \xFF\xBB\xBB" "0", "a\xF5\x90\x80\x80", "a\xF8\xA8\x80\x80",
                          "a\xC1\x81", "a\xC0\xB1", "a\xE0\x80\xAF", "a\xED\xA0\x80", "a\xF4\x90\x80\x80",
                          "a\xBB"})
    EXPECT_FALSE(safeFontName(bad)) << bad;
  // A well-formed two-byte letter passes, so the rule cannot be narrowed to ASCII and Chinese
  // characters.
  EXPECT_TRUE(safeFontName("Caf\xC3\xA9 Sans"));   // é
  // A file naming such a font: the start-up falls back to the default name.
  IniFile ini;
  ini.parse("[Options]\nfont_name=Noto Sans \xFF\xBB\xBB" "0\n");
  EXPECT_EQ(readStartupSettings(ini).font_name, "微软雅黑");
  ini.parse("[Options]\nfont_name=Arial/*\nfont_size_jg=120\n");
  // A refused name must not drag down its neighbour: the size 120 beside it is kept and reaches
  // the style attribute together with the default name.
  const StartupSettings st = readStartupSettings(ini);
  EXPECT_EQ(st.font_name, "微软雅黑");
  ReportEnv env;
  env.font_name = st.font_name;
  env.font_size_jg = st.font_size_jg;
  EXPECT_NE(env.html_body_open().find("font-family:微软雅黑;color:black;font-size:120%"),
            std::string::npos);
}

TEST(FontStyle, WrittenInFixedOrder) {
  EXPECT_EQ(fontStyleText(true, true, true, true), "fsBold,fsItalic,fsUnderline,fsStrikeOut");
  // The comma belongs to each of the first three names and is written even when nothing follows;
  // fsStrikeOut, the last, has none. The reader has to accept that trailing comma, as
  // font_style_any_order checks.
  EXPECT_EQ(fontStyleText(false, true, false, false), "fsItalic,");
  EXPECT_EQ(fontStyleText(false, false, false, false), "");
}

}  // namespace
