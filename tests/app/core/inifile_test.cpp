#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/inifile.h"

namespace {

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* def;
  const char* expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsKeysWithoutRegardToCase) {
  const ReadCase& c = GetParam();
  IniFile ini;
  ini.parse(c.text);
  EXPECT_EQ(ini.read(c.section, c.key, c.def), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniRead,
    ::testing::Values(
        ReadCase{"same_case", "[Options]\ntest_dec=3\n", "Options", "test_dec", "x", "3"},
        ReadCase{"lower_section", "[options]\ntest_dec=3\n", "Options", "test_dec", "x", "3"},
        ReadCase{"upper_section", "[OPTIONS]\ntest_dec=3\n", "options", "test_dec", "x", "3"},
        ReadCase{"key_case", "[Options]\nPOS_TOP=-12\n", "options", "pos_Top", "x", "-12"},
        ReadCase{"absent_gives_default", "[Options]\na=1\n", "Options", "b", "dflt", "dflt"},
        ReadCase{"empty_value_is_empty", "[Options]\nfont_size_jg=\n", "Options", "font_size_jg",
                 "85", ""},
        ReadCase{"blanks_around", "[ Options ]\n  row_num = 200  \n", "Options", "row_num", "", "200"},
        ReadCase{"crlf_lines", "[Options]\r\nfont_name=宋体\r\n", "Options", "font_name", "", "宋体"},
        ReadCase{"other_section_not_read", "[Other]\np_dec=7\n[Options]\n", "Options", "p_dec",
                 "4", "4"},
        ReadCase{"comment_not_a_key", "[Options]\n;p_dec=7\n", "Options", "p_dec", "4", "4"},
        ReadCase{"value_with_equals", "[Options]\nq=a=b\n", "Options", "q", "", "a=b"},
        ReadCase{"utf8_bom", "\xEF\xBB\xBF[Options]\nx=1\n", "Options", "x", "", "1"}));

TEST(IniWrite, EditsInPlaceAndKeepsOtherLines) {
  IniFile ini;
  ini.parse("; settings\r\n[Options]\r\ntest_dec=4\r\nunknown=keep me\r\n\r\n[Other]\r\nz=9\r\n");
  ini.write("options", "TEST_DEC", "6");         // existing key, other spelling
  ini.write("options", "win_max", "1");          // new key goes to the end of its section
  ini.write("Extra", "k", "v");                  // new section at the end
  EXPECT_TRUE(ini.dirty());
  EXPECT_EQ(ini.text(),
            "; settings\r\n[Options]\r\ntest_dec=6\r\nunknown=keep me\r\nwin_max=1\r\n\r\n"
            "[Other]\r\nz=9\r\n[Extra]\r\nk=v\r\n");
}

TEST(IniWrite, UnchangedValueLeavesFileClean) {
  IniFile ini;
  ini.parse("[Options]\npos=1\n");
  ini.write("Options", "pos", "1");
  EXPECT_FALSE(ini.dirty());
}

// Line endings are kept as the file has them, through any number of saves:
// an edited key keeps its line's ending, an added key takes the file's usual
// one, and a line ending in a lone CR keeps that CR.
TEST(IniWrite, LineEndingsSurviveRepeatedSaves) {
  namespace fs = std::filesystem;
  struct C {
    const char* name;
    std::string in;
    std::string once;   // after test_dec := 6 and the new key k := v
  } cases[] = {
      {"last_line_lone_cr", "[Options]\r\ntest_dec=4\r\nx=1\r",
       "[Options]\r\ntest_dec=6\r\nx=1\rk=v\r\n"},
      {"edited_last_line_lone_cr", "[Options]\r\nx=1\r\ntest_dec=4\r",
       "[Options]\r\nx=1\r\ntest_dec=6\rk=v\r\n"},
      {"two_crs_at_end", "[Options]\ntest_dec=4\r\r", "[Options]\ntest_dec=6\rk=v\n\r"},
      {"cr_only_file", "[Options]\rtest_dec=4\rx=1\r", "[Options]\rtest_dec=6\rx=1\rk=v\r"},
      {"mixed_endings", "[Options]\ntest_dec=4\r\nx=1\n", "[Options]\ntest_dec=6\r\nx=1\nk=v\r\n"},
      {"no_final_end", "[Options]\ntest_dec=4", "[Options]\ntest_dec=6\nk=v"},
  };
  const fs::path dir = fs::temp_directory_path() / ("zini_eol_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string p = (dir / "quobel.ini").string();
  for (const C& c : cases) {
    { std::ofstream(p, std::ios::binary) << c.in; }
    for (int round = 0; round < 3; ++round) {
      IniFile ini;
      ASSERT_TRUE(ini.load(p));
      EXPECT_EQ(ini.read("Options", "test_dec"), round == 0 ? "4" : "6") << c.name;
      ini.write("Options", "test_dec", "6");
      ini.write("Options", "k", "v");
      ASSERT_TRUE(ini.save());
      EXPECT_EQ(readAll(p), c.once) << c.name << " after save " << round + 1;
    }
  }
  fs::remove_all(dir);
}

TEST(IniFileOnDisk, MissingFileAndAtomicSave) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zini_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string p = (dir / "quobel.ini").string();
  IniFile missing;
  EXPECT_FALSE(missing.load(p));
  EXPECT_EQ(missing.read("Options", "row_num", "150"), "150");

  { std::ofstream(p) << "[Options]\nrow_num=150\nx=1\n"; }
  IniFile ini;
  ASSERT_TRUE(ini.load(p));
  ini.write("Options", "row_num", "300");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(readAll(p), "[Options]\nrow_num=300\nx=1\n");
  // no temporary file is left behind
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) { (void)e; ++files; }
  EXPECT_EQ(files, 1);
  // a folder that cannot be written: the save fails and the old file stays
  IniFile bad;
  bad.parse("[Options]\n");
  EXPECT_FALSE(bad.save((dir / "no_such_dir" / "quobel.ini").string()));
  // a path that opens but cannot be read (here a folder) is not loaded, and
  // an empty file is
  EXPECT_FALSE(IniFile().load(dir.string()));
  { std::ofstream(dir / "empty.ini"); }
  EXPECT_TRUE(IniFile().load((dir / "empty.ini").string()));
  // a file far larger than any settings file (ten million lines) is damaged:
  // not read, and so never written over
  {
    std::ofstream big(dir / "big.ini", std::ios::binary);
    big << "[Options]\ntest_dec=3\n";
    const std::string lines(size_t{1} << 20, '\n');
    for (int k = 0; k < 10; ++k) big << lines;
  }
  IniFile big;
  EXPECT_FALSE(big.load((dir / "big.ini").string()));
  EXPECT_EQ(big.read("Options", "test_dec"), "");
  // one just within the limit is read
  {
    std::ofstream ok(dir / "ok.ini", std::ios::binary);
    ok << "[Options]\ntest_dec=3\n" << std::string(IniFile::kMaxIniBytes - 21, ';');
  }
  EXPECT_EQ(fs::file_size(dir / "ok.ini"), IniFile::kMaxIniBytes);
  IniFile ok;
  EXPECT_TRUE(ok.load((dir / "ok.ini").string()));
  EXPECT_EQ(ok.read("Options", "test_dec"), "3");
  fs::remove_all(dir);
}

TEST(IniInt, AcceptsOnlyWholeIntegers) {
  struct C { const char* s; std::optional<int> v; } cases[] = {
      {"12", 12}, {" -7 ", -7}, {"+3", 3}, {"", std::nullopt}, {"1.5", std::nullopt},
      {"abc", std::nullopt}, {"12a", std::nullopt}, {"-", std::nullopt},
      {"99999999999", std::nullopt}, {"2147483647", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(iniInt(c.s), c.v) << "'" << c.s << "'";
}

}  // namespace
