// XML files of the data sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/files/xml.h"
#include "support/file_reads.h"

namespace {

namespace fs = std::filesystem;

// The process id separates parallel runs, and the xml prefix separates these files from those of
// other tests. The function only builds the name.
std::string tmpPath(const std::string& name) {
  return (fs::temp_directory_path() / ("zsheet_xml_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// The target sheet has 3 columns and 10 rows, so column 60 and row 140 fit only after growth to at
// least 61 and 141, as indexes start at 0.
TEST(XmlFile, RoundTripIntoASmallerSheetGrows) {
  SheetStore s(101, 152, true);
  s.setCell(1, 1, "身高");
  s.setCell(2, 1, "<&\"'>");
  s.setCell(1, 2, "170");
  s.setCell(2, 5, "a b");
  s.setCell(60, 140, "far");
  const std::string path = tmpPath("rt.xml");
  std::string err;
  ASSERT_TRUE(writeXmlFile(s, path, err)) << err;

  ColumnChooser ch;
  SheetStore back(3, 10, true);
  back.chooser = &ch;
  back.setCell(2, 8, "old");
  TextTable t;
  ASSERT_TRUE(readInto(readXmlFile, path, t, err)) << err;
  loadTableIntoSheet(back, t);
  EXPECT_GE(back.colCount(), 61);
  EXPECT_GE(back.rowCount(), 141);
  // Row 0 and column 0 are compared too, and the old value at 2,8 must be gone. The reference is
  // the first sheet itself, so cells it fills on its own must also agree.
  for (int c = 0; c <= 60; ++c)
    for (int r = 0; r <= 140; ++r) EXPECT_EQ(back.cell(c, r), s.cell(c, r)) << c << "," << r;
  EXPECT_TRUE(ch.isTicked(60));
  fs::remove(path);
}

TEST(XmlFile, TabsAndLineBreaksComeBackControlCharactersRefuseTheSave) {
  SheetStore s(101, 152, true);
  s.setCell(1, 2, "a\tb");
  // An XML parser turns a raw tab or line break in an attribute into a space, so these come back
  // only if written as character references.
  s.setCell(1, 3, "x\r\ny");
  const std::string path = tmpPath("ws.xml");
  std::string err;
  ASSERT_TRUE(writeXmlFile(s, path, err)) << err;
  TextTable t;
  ASSERT_TRUE(readInto(readXmlFile, path, t, err)) << err;
  EXPECT_EQ(t, (TextTable{{}, {"a\tb"}, {"x\r\ny"}}));

  // XML 1.0 cannot hold U+0001: the save fails instead of dropping it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "previous";
  s.setCell(1, 4, std::string("bell\x01", 5));
  EXPECT_FALSE(writeXmlFile(s, path, err));
  EXPECT_NE(err.find("保存失败"), std::string::npos);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "previous");

  // A document without any cell leaves the sheet alone.
  SheetStore empty(101, 152, true);
  // Saving an empty sheet succeeds; it is reading it back that reports that there is no data.
  ASSERT_TRUE(writeXmlFile(empty, path, err)) << err;
  EXPECT_FALSE(readInto(readXmlFile, path, t, err));
  EXPECT_EQ(err, kNoDataInFile);
  fs::remove(path);
}

TEST(XmlFile, ForeignAndBrokenFiles) {
  // A good cell does not help a grid without a version, and row 99999999 must be refused instead
  // of growing the table that far.
  const struct {
    const char* what;
    const char* text;
    bool ok;
  } cases[] = {
      {"no version", "<CONFIG><grid><content><cells><cell1 column='1' row='1' text='a'/></cells>"
                     "</content></grid></CONFIG>", false},
      {"not well formed", "<CONFIG><grid version='3'><cell1 column='1'", false},
      {"binary junk", "\x01\x02\x03garbage", false},
      {"absurd position", "<CONFIG><grid version='3'><content><cells>"
                          "<cell1 column='1' row='99999999' text='a'/></cells></content></grid>"
                          "</CONFIG>", false},
      {"header cells ignored", "<CONFIG><grid version='3'><content><cells>"
                               "<cell1 column='0' row='3' text='9'/><cell2 column='2' row='2' "
                               "text='x'/></cells></content></grid></CONFIG>", true},
  };
  for (const auto& c : cases) {
    // The index comes from the address of c, so c must stay a reference into the array.
    const std::string path = tmpPath(std::string("case") + std::to_string(&c - cases) + ".xml");
    std::ofstream(path, std::ios::binary) << c.text;
    TextTable t;
    std::string err;
    EXPECT_EQ(readInto(readXmlFile, path, t, err), c.ok) << c.what;
    EXPECT_EQ(err.empty(), c.ok) << c.what;
    // The cell in column 0 adds nothing, not even an empty row 3; x at column 2, row 2 becomes
    // t[1][1].
    if (c.ok) EXPECT_EQ(t, (TextTable{{}, {"", "x"}}));
    fs::remove(path);
  }
  // A missing file must be named as such, not reported as broken XML.
  TextTable t;
  std::string err;
  EXPECT_FALSE(readInto(readXmlFile, tmpPath("missing.xml"), t, err));
  EXPECT_NE(err.find("文件不存在"), std::string::npos);
}

}  // namespace
