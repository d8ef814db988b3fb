// CSV files of the data sheet: parsing (RFC 4180), the older layout, round
// trips and unreadable files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/files/csv.h"
#include "app/core/files/file_reading.h"
#include "support/file_reads.h"

namespace {

namespace fs = std::filesystem;

std::string tmpPath(const std::string& name) {
  return (fs::temp_directory_path() / ("zsheet_csv_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CsvParse, Cases) {
  const struct {
    const char* what;
    std::string bytes;
    TextTable want;
  } cases[] = {
      {"plain", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"LF endings and no final break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"quotes, commas, breaks", "\"x,y\",\"say \"\"hi\"\"\",\"l1\r\nl2\"\r\n",
       {{"x,y", "say \"hi\"", "l1\r\nl2"}}},
      {"empty fields", ",,\r\n1,,3\r\n", {{"", "", ""}, {"1", "", "3"}}},
      {"inner empty line is a row", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"trailing empty lines dropped", "a\r\n\r\n\r\n", {{"a"}}},
      {"trailing comma", "1,\r\n", {{"1", ""}}},
      {"BOM and Chinese", "\xEF\xBB\xBF身高,体重\r\n170,65\r\n", {{"身高", "体重"}, {"170", "65"}}},
      {"GB18030 text", std::string("\xc9\xed\xb8\xdf,1\r\n"), {{"身高", "1"}}},
      {"blanks are kept", " a , b \r\n", {{" a ", " b "}}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    TextTable t;
    std::string err;
    EXPECT_TRUE(parseCsvLines(c.bytes, t, err)) << c.what << ": " << err;
    EXPECT_EQ(t, c.want) << c.what;
  }
}

TEST(CsvParse, OldLayoutIsRecognised) {
  // Caption line of empty fields, every line led by the (empty) row header.
  std::string old;
  const int fields = 101;
  auto line = [&](std::vector<std::string> cells) {
    std::string l;
    for (int j = 0; j < fields; ++j) {
      if (j) l += ',';
      if (j < static_cast<int>(cells.size())) l += cells[j];
    }
    return l + "\r\n";
  };
  old += line({});
  old += line({"", "身高", "体重"});
  old += line({"", "170", "65"});
  old += line({"", "180", "\"7,5\""});
  TextTable t;
  std::string err;
  ASSERT_TRUE(parseCsvLines(old, t, err)) << err;
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0][0], "身高");
  EXPECT_EQ(t[0][1], "体重");
  EXPECT_EQ(t[1][0], "170");
  EXPECT_EQ(t[2][1], "7,5");
  EXPECT_EQ(t[2].size(), 100u);

  // The same with captions "C1".. and the painted headers written out.
  std::string old2 = ",C1,C2\r\n变量,a,b\r\n1,1,2\r\n2,3,4\r\n";
  ASSERT_TRUE(parseCsvLines(old2, t, err)) << err;
  EXPECT_EQ(t, (TextTable{{"a", "b"}, {"1", "2"}, {"3", "4"}}));

  // Not the old layout: a first field that is data.
  std::string plain = ",,\r\n5,1,2\r\n";
  ASSERT_TRUE(parseCsvLines(plain, t, err));
  EXPECT_EQ(t, (TextTable{{"", "", ""}, {"5", "1", "2"}}));
}

TEST(CsvFile, RoundTripKeepsEveryCell) {
  // Names row with Chinese text, quotes and commas; C1 empty on purpose, so
  // every line starts with an empty field.
  ColumnChooser ch;
  SheetStore s(101, 152, true);
  s.chooser = &ch;
  s.setCell(2, 1, "身高, cm");
  s.setCell(3, 1, "say \"x\"");
  s.setCell(5, 1, " lead");
  s.setCell(2, 2, "170");
  s.setCell(2, 4, "-1.5");   // row 3 becomes "*"
  s.setCell(3, 2, "多行\n文本");
  s.setCell(5, 6, "1e-3");
  const std::string path = tmpPath("rt.csv");
  std::string err;
  ASSERT_TRUE(writeCsvFile(s, path, err)) << err;

  ColumnChooser ch2;
  SheetStore back(101, 152, true);
  back.chooser = &ch2;
  back.setCell(40, 40, "old content");
  TextTable t;
  ASSERT_TRUE(readInto(readCsvFile, path, t, err)) << err;
  loadTableIntoSheet(back, t);
  for (int c = 0; c < 101; ++c)
    for (int r = 0; r < 152; ++r) EXPECT_EQ(back.cell(c, r), s.cell(c, r)) << c << "," << r;
  EXPECT_EQ(back.cell(40, 40), "");   // old cells are cleared first
  EXPECT_EQ(back.rowCount(), 152);    // never shrinks
  EXPECT_TRUE(ch2.isTicked(5));
  fs::remove(path);
}

TEST(CsvFile, WrittenBytes) {
  SheetStore s(101, 152, true);
  s.setCell(1, 1, "a");
  s.setCell(2, 1, "b,c");
  s.setCell(1, 2, "1");
  std::string err;
  const std::string path = tmpPath("bytes.csv");
  ASSERT_TRUE(writeCsvFile(s, path, err));
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "\xEF\xBB\xBF" "a,\"b,c\"\r\n1,\r\n");
  fs::remove(path);
}

TEST(CsvFile, UnreadableFilesGiveAMessage) {
  const struct {
    const char* what;
    std::string bytes;
    bool create;
  } cases[] = {
      {"missing", "", false},
      {"truncated quote", "a,b\r\n1,\"unfinished", true},
      {"binary junk", std::string("PK\x03\x04\x00\x01\x02junk", 11), true},
      {"empty file", "", true},
      {"only blank lines", "\r\n\r\n\n", true},
      {"only empty fields", "\xEF\xBB\xBF,,\r\n,\r\n", true},
      {"wider than a worksheet", "1" + std::string(20000, ',') + "\r\n", true},
  };
  for (const auto& c : cases) {
    const std::string path = tmpPath(std::string("bad_") + std::to_string(&c - cases) + ".csv");
    if (c.create) writeFile(path, c.bytes);
    TextTable t;
    std::string err;
    EXPECT_FALSE(readInto(readCsvFile, path, t, err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    EXPECT_TRUE(t.empty()) << c.what;
    if (std::string(c.what).rfind("only", 0) == 0 || std::string(c.what) == "empty file")
      EXPECT_EQ(err, kNoDataInFile) << c.what;
    fs::remove(path);
  }
}

TEST(CsvFile, OneColumnSheetAndControlCharactersComeBack) {
  // One used column with an empty name: every line holds one field, and none
  // may turn into a blank line that a reader skips.  A control character in a
  // cell is kept in both directions.
  ColumnChooser ch;
  SheetStore s(101, 152, true);
  s.chooser = &ch;
  s.setCell(1, 2, "1");
  s.setCell(1, 3, std::string("\x01x", 2));
  s.setCell(1, 5, "3");   // row 4 becomes "*"
  const std::string path = tmpPath("onecol.csv");
  std::string err;
  ASSERT_TRUE(writeCsvFile(s, path, err)) << err;
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "\xEF\xBB\xBF\"\"\r\n1\r\n\"\x01x\"\r\n*\r\n3\r\n");
  TextTable t;
  ASSERT_TRUE(readInto(readCsvFile, path, t, err)) << err;
  SheetStore back(101, 152, true);
  loadTableIntoSheet(back, t);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(back.cell(1, r), s.cell(1, r)) << r;
  fs::remove(path);
}

TEST(SheetFiles, ImportUnticksColumnsItLeavesEmpty) {
  // Before: data in C1..C5, all ticked.  The file holds C1, C2 and C4 only.
  ColumnChooser ch;
  SheetStore s(101, 152, true);
  s.chooser = &ch;
  for (int c = 1; c <= 5; ++c)
    for (int r = 2; r <= 4; ++r) s.setCell(c, r, std::to_string(c * r));
  ch.tick(7);   // ticked by hand, never held data: left alone
  loadTableIntoSheet(s, TextTable{{"a", "b", "", "d"}, {"1", "2", "", "4"}, {"5", "6", "", "8"}});
  const struct {
    int col;
    bool ticked;
  } want[] = {{1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {7, true}};
  for (const auto& w : want) EXPECT_EQ(ch.isTicked(w.col), w.ticked) << "C" << w.col;
  EXPECT_EQ(s.cell(5, 2), "");
  EXPECT_EQ(s.cell(4, 3), "8");
}

TEST(SheetFiles, KindByExtension) {
  const struct {
    const char* name;
    SheetFileKind kind;
  } cases[] = {{"data.xlsx", SheetFileKind::Xlsx}, {"DATA.XLSX", SheetFileKind::Xlsx},
               {"a/b.Csv", SheetFileKind::Csv},    {"x.xml", SheetFileKind::Xml},
               {"data.xls", SheetFileKind::None},  {"xlsx", SheetFileKind::None},
               {"数据.csv", SheetFileKind::Csv}};
  for (const auto& c : cases) EXPECT_EQ(sheetFileKindOf(c.name), c.kind) << c.name;
}

// The quick pass that refuses a file beyond the text limit counts the bytes
// of a block that are separators eight at a time; it must count exactly what
// a byte-by-byte count finds, at every length and alignment and for bytes
// with the high bit set (which the word trick must not take for a match).
TEST(CsvScan, CountBytesCountsWhatAByteByByteCountFinds) {
  std::string s;
  unsigned x = 12345;
  const char alphabet[] = {',', '\r', '\n', '"', 'a', '\0', '\x80', '\xAC', '\xFF', '\x2C' ^ '\x80'};
  for (int len = 0; len < 300; ++len) {
    s.clear();
    for (int i = 0; i < len; ++i) {
      x = x * 1103515245u + 12345u;
      s.push_back(alphabet[(x >> 16) % sizeof alphabet]);
    }
    for (size_t from = 0; from < std::min<size_t>(s.size(), 9); ++from) {
      const std::string_view v = std::string_view(s).substr(from);
      size_t want = 0;
      for (char ch : v) want += ch == ',' || ch == '\r' || ch == '\n' || ch == '"';
      ASSERT_EQ(sheetfiles::countBytes(v, ',', '\r', '\n', '"'), want) << "length " << len << " from " << from;
    }
  }
}

}  // namespace
