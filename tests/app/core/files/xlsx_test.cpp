// Workbook files: writing with the sheet's cells, reading worksheet 1 of
// workbooks built by hand here (shared and inline strings, booleans, errors,
// dates).  Date references: R, as.Date(serial, origin = "1899-12-30") for
// serials from 61 on; serial 1 is 1900-01-01 in the 1900 date system and
// 1462 days separate it from the 1904 system (Microsoft's documentation).
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/core/files/xlsx.h"
#include "support/file_reads.h"
#include "app/core/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes that run side by side from writing each other's
// files: in process 4242, "rt.xlsx" becomes zsheet_xlsx_4242_rt.xlsx in the temporary directory.
// Tests of one process share that prefix, so each needs its own name. Nothing is created here, and
// the caller removes the file.
std::string tmpPath(const std::string& name) {
  return (fs::temp_directory_path() / ("zsheet_xlsx_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Goes through the unzip command instead of readXlsxFile, so a mistake made alike in writing and
// reading cannot cancel out. The path is put in single quotes for the shell and must not contain
// one itself. The result is empty when the command cannot be started or prints nothing, so callers
// check for that or for the text they need.
std::string unzipMember(const std::string& path, const std::string& member) {
  std::string cmd = "unzip -p '" + path + "' '" + member + "'";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
    // The exit status is not looked at; a failed unzip shows only through missing output.
    pclose(p);
  }
  return out;
}

// Positions are column first, then row, both from 1 for the data: setCell(1, 2, "170") must turn
// up as A2 in the worksheet.
TEST(XlsxFile, RoundTripAndStoredCellTypes) {
  SheetStore s(101, 152, true);
  s.setCell(1, 1, "身高");
  s.setCell(2, 1, "体重");
  s.setCell(1, 2, "170");
  s.setCell(1, 3, "165.5");
  s.setCell(2, 2, "65");
  s.setCell(2, 3, "=1+2");   // a text, never a formula
  s.setCell(3, 5, "含,逗号\"引号\"");
  s.setCell(4, 2, "-1e-3");
  const std::string path = tmpPath("rt.xlsx");
  std::string err;
  ASSERT_TRUE(writeXlsxFile(s, path, err)) << err;

  // What an independent reader (unzip) finds in the worksheet.
  const std::string xml = unzipMember(path, "xl/worksheets/sheet1.xml");
  ASSERT_FALSE(xml.empty());
  // No formula element may exist at all; together with the search for the text =1+2 below this
  // shows that the cell was written as a string.
  EXPECT_EQ(xml.find("<f>"), std::string::npos);
  // The whole element is compared: a number has neither a type attribute nor an index into the
  // shared strings.
  EXPECT_NE(xml.find("<c r=\"A2\"><v>170</v></c>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<c r=\"A3\"><v>165.5</v></c>"), std::string::npos);
  EXPECT_NE(xml.find("=1+2"), std::string::npos);

  ColumnChooser ch;
  SheetStore back(101, 152, true);
  back.chooser = &ch;
  // This cell is not in the file, so the expected "" at 9,9 shows that loading clears what the
  // sheet held before.
  back.setCell(9, 9, "old");
  TextTable t;
  ASSERT_TRUE(readInto(readXlsxFile, path, t, err)) << err;
  loadTableIntoSheet(back, t);
  // The gap at column 3, row 2, above the value in row 5, is expected as "*", while column 1, row
  // 4, below that column's last value, stays empty.
  const struct {
    int c, r;
    const char* text;
  } cells[] = {{1, 1, "身高"}, {2, 1, "体重"},   {1, 2, "170"}, {1, 3, "165.5"}, {2, 2, "65"},
               {2, 3, "=1+2"},  {3, 5, "含,逗号\"引号\""}, {3, 2, "*"},   {4, 2, "-1e-3"},
               {9, 9, ""},      {1, 4, ""}};
  for (const auto& c : cells) EXPECT_EQ(back.cell(c.c, c.r), c.text) << c.c << "," << c.r;
  EXPECT_TRUE(ch.isTicked(3));
  fs::remove(path);
}

// The ids cross the part names on purpose of the lookup: rId3 leads to sheet7.xml and rId4 to
// sheet1.xml. Worksheet 1 therefore has to be found through the workbook's first sheet entry and
// its id, not by the name sheet1.xml.
const char* kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships\"><Relationship Id=\"rId1\" Type=\"x/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"x/worksheet\" Target=\"worksheets/sheet7.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "</Relationships>";

// The first sheet listed carries rId3, which makes sheet7.xml worksheet 1. With date1904 set, the
// same serials must come out 1462 days later.
std::string workbookXml(bool date1904) {
  return std::string("<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
                     "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships\"><workbookPr") +
         (date1904 ? " date1904=\"1\"" : "") +
         "/><sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId3\"/>"
         "<sheet name=\"other\" sheetId=\"2\" r:id=\"rId4\"/></sheets></workbook>";
}

// A cell's s attribute is a zero-based index into cellXfs: 1 is the built-in date format 14, 2 the
// custom date format 164, 3 the format 165 and 4 the built-in time format 20. Format 165 has a d
// only inside quotes, so it is literal text and 2.5 must stay 2.5 instead of becoming a date.
const char* kStyles =
    "<?xml version=\"1.0\"?><styleSheet><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
    "formatCode=\"yyyy/m/d;@\"/><numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/>"
    "</numFmts><cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
    "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>";

// String 1 is split into two runs that must be joined, while the phonetic text in rPh must be left
// out: 体 and "重 " give 体重 once the outer spaces are trimmed. String 2 checks the trimming alone.
const char* kShared =
    "<?xml version=\"1.0\"?><sst count=\"3\" uniqueCount=\"3\"><si><t>身高</t></si>"
    "<si><r><t>体</t></r><r><t xml:space=\"preserve\">重 </t></r><rPh sb=\"0\" eb=\"1\">"
    "<t>tizhong</t></rPh></si><si><t>  padded  </t></si></sst>";

// Cells must be placed by their reference, not by their order: row 5 is absent and D6 comes before
// B6. B6 is a shared string without an index and counts as empty. Cells with a formula give their
// stored value, as in D3 and D6.
const char* kSheet7 =
    "<?xml version=\"1.0\"?><worksheet><dimension ref=\"A1:D6\"/><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t>行内</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>170</v></c><c r=\"B2\" s=\"1\"><v>45000</v></c>"
    "<c r=\"C2\" t=\"b\"><v>1</v></c><c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c></row>"
    "<row r=\"3\"><c r=\"A3\"><v>0.30000000000000004</v></c><c r=\"B3\" s=\"2\"><v>61</v></c>"
    "<c r=\"C3\" t=\"b\"><v>0</v></c><c r=\"D3\" t=\"str\"><f>A2&amp;\"x\"</f><v>170x</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" s=\"3\"><v>2.5</v></c><c r=\"B4\" s=\"1\"><v>1</v></c>"
    "<c r=\"C4\" t=\"s\"><v>2</v></c><c r=\"D4\" s=\"4\"><v>0.75</v></c></row>"
    "<row r=\"6\"><c r=\"D6\"><f>SUM(A2:A3)</f><v>170.3</v></c><c r=\"B6\" t=\"s\"/></row>"
    "</sheetData></worksheet>";

TEST(XlsxFile, ReadsWorksheetOneOfAHandMadeWorkbook) {
  for (bool d1904 : {false, true}) {
    const std::string path = tmpPath(d1904 ? "hand1904.xlsx" : "hand.xlsx");
    // The second worksheet part holds 999, a value absent from both expected tables, so reading
    // the wrong part is noticed.
    makeZip(path, {{"xl/workbook.xml", workbookXml(d1904)},
                   {"xl/_rels/workbook.xml.rels", kRels},
                   {"xl/styles.xml", kStyles},
                   {"xl/sharedStrings.xml", kShared},
                   {"xl/worksheets/sheet7.xml", kSheet7},
                   {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\">"
                                                "<v>999</v></c></row></sheetData></worksheet>"}});
    TextTable t;
    std::string err;
    ASSERT_TRUE(readInto(readXlsxFile, path, t, err)) << err;
    // Only the dates differ between the two systems: serial 45000 is 2023-03-15 in one and
    // 2027-03-16 in the other. The time 0.75 is 18:00:00 in both, as 0.75 * 24 = 18. The missing
    // row 5 stays as an empty row, so that row 6 keeps its position, and rows end at their last
    // filled cell.
    const TextTable want = d1904
        ? TextTable{{"身高", "体重", "行内"},
                    {"170", "2027-03-16", "TRUE", "#DIV/0!"},
                    {"0.3", "1904-03-02", "FALSE", "170x"},
                    {"2.5", "1904-01-02", "padded", "18:00:00"},
                    {},
                    {"", "", "", "170.3"}}
        : TextTable{{"身高", "体重", "行内"},
                    {"170", "2023-03-15", "TRUE", "#DIV/0!"},
                    {"0.3", "1900-03-01", "FALSE", "170x"},
                    {"2.5", "1900-01-01", "padded", "18:00:00"},
                    {},
                    {"", "", "", "170.3"}};
    EXPECT_EQ(t, want) << (d1904 ? "1904" : "1900");
    fs::remove(path);
  }
}

// Shared strings are decoded over the part they are read from: every form of
// text must come out whole, whatever a string before it gave back in length.
// Code points from the Unicode charts: U+00E9 é, U+4E2D 中, U+1F600 😀.
TEST(XlsxFile, SharedStringsOfEveryFormComeOutWhole) {
  const std::string path = tmpPath("shared_forms.xlsx");
  // This string stands before two shorter ones, so a wrong position after a long text would show
  // in them.
  const std::string longText(70000, 'w');
  // There is no relationships part and the sheet has no id, so the worksheet has to be found under
  // the name xl/worksheets/sheet1.xml.
  makeZip(path,
          {{"xl/workbook.xml", "<workbook><sheets><sheet name='a'/></sheets></workbook>"},
           {"xl/sharedStrings.xml",
            "<sst><si><t>&#65;&#xE9;&#x4E2D;&#x1F600;&amp;&lt;&gt;&quot;&apos;</t></si>"
            "<si><r><t>ab</t></r><r><t><![CDATA[<c>]]></t></r><rPh><t>skip</t></rPh></si>"
            "<si><t xml:space='preserve'>  _x0041__x005F_x0042_  </t></si>"
            "<si><t>" + longText + "</t></si><si/><si><t>last &amp; one</t></si></sst>"},
           {"xl/worksheets/sheet1.xml",
            "<worksheet><sheetData><row r='1'><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c>"
            "<c r='C1' t='s'><v>2</v></c><c r='D1' t='s'><v>3</v></c><c r='E1' t='s'><v>4</v></c>"
            "<c r='F1' t='s'><v>5</v></c></row></sheetData></worksheet>"}});
  TextTable t;
  std::string err;
  ASSERT_TRUE(readInto(readXlsxFile, path, t, err)) << err;
  ASSERT_EQ(t.size(), 1u);
  // _x0041_ is the workbook escape for A, and _x005F_ that for an underscore; the latter must be
  // decoded only once, leaving _x0042_ as text instead of B. The empty si element still takes
  // index 4, otherwise F1 would not find the last string at index 5.
  EXPECT_EQ(t[0], (std::vector<std::string>{"A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80&<>\"'", "ab<c>", "A_x0042_",
                                            longText, "", "last & one"}));
  fs::remove(path);
}

TEST(XlsxFile, PrefixedElementsEntitiesAndCdata) {
  // A worksheet written with a namespace prefix, character references and a
  // CDATA section; 0x4E2D is the code point of 中 (Unicode chart).
  const std::string path = tmpPath("prefixed.xlsx");
  // The target begins with a slash and so counts from the root of the package, not from the xl
  // directory.
  makeZip(path,
          {{"xl/workbook.xml", "<workbook xmlns:r='urn:r'><sheets><sheet name='a' r:id='rId9'/>"
                               "</sheets></workbook>"},
           {"xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id='rId9' Target='/xl/worksheets/data.xml'/>"
            "</Relationships>"},
           {"xl/worksheets/data.xml",
            "<?xml version='1.0'?><!-- made by hand --><x:worksheet xmlns:x='urn:x'><x:sheetData>"
            "<x:row r='2'><x:c r='B2' t='inlineStr'><x:is><x:t>a&amp;b &lt;&#x4E2D;&#20013;&gt;"
            "</x:t></x:is></x:c><x:c r='C2' t='str'><x:v><![CDATA[x<y]]></x:v></x:c>"
            "<x:c r='D2'><x:v>1.50</x:v></x:c><x:c r='E2'><x:v>-0</x:v></x:c>"
            "<x:c r='F2'><x:v>12345678901234567</x:v></x:c><x:c r='G2'><x:v>1E-3</x:v></x:c>"
            "</x:row></x:sheetData></x:worksheet>"}});
  TextTable t;
  std::string err;
  ASSERT_TRUE(readInto(readXlsxFile, path, t, err)) << err;
  // The only row has r='2', so an empty row has to stand before it.
  ASSERT_EQ(t.size(), 2u);
  // Unstyled numbers are shown with at most 15 significant digits: 12345678901234567 is rounded to
  // 1.23456789012346E+16, 1.50 loses its zero and -0 its sign.
  EXPECT_EQ(t[1], (std::vector<std::string>{"", "a&b <中中>", "x<y", "1.5", "0",
                                            "1.23456789012346E+16", "0.001"}));
  fs::remove(path);
}

// A dimension grows only when the table does not fit. 120 columns need 121, as index 0 is not used
// for data, while 30 rows leave the 152 as they are; 200 rows give 202, and 3 columns leave the
// 101. The constructor takes columns before rows, the reverse of this table.
TEST(XlsxFile, UsedRangeGrowsTheSheet) {
  const struct {
    int rows, cols, wantRows, wantCols;
  } cases[] = {{30, 120, 152, 121}, {200, 3, 202, 101}};
  for (const auto& c : cases) {
    TextTable t(c.rows, std::vector<std::string>(c.cols, "1"));
    SheetStore s(101, 152, true);
    loadTableIntoSheet(s, t);
    EXPECT_EQ(s.rowCount(), c.wantRows);
    EXPECT_EQ(s.colCount(), c.wantCols);
  }
}

// Each case must give all three signs of failure: a false result, a message and an empty table.
TEST(XlsxFile, UnreadableWorkbooksGiveAMessage) {
  // a good workbook to truncate
  SheetStore s(101, 152, true);
  for (int r = 1; r < 100; ++r) s.setCell(1, r, std::to_string(r * 7));
  const std::string good = tmpPath("good.xlsx");
  std::string err;
  ASSERT_TRUE(writeXlsxFile(s, good, err));
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string notXlsx = tmpPath("plain.xlsx");
  makeZip(notXlsx, {{"readme.txt", "hello"}});
  const std::string broken = tmpPath("brokensheet.xlsx");
  // The package, workbook and relationships are good here, so the failure can come only from the
  // worksheet, which ends inside a cell.
  makeZip(broken, {{"xl/workbook.xml", workbookXml(false)},
                   {"xl/_rels/workbook.xml.rels", kRels},
                   {"xl/worksheets/sheet7.xml", "<worksheet><sheetData><row><c r=\"A1\"><v>1"}});
  // The half file lacks the zip directory, which stands at the end of an archive. An empty bytes
  // field means that the path is used as it is: two were made above, and the missing one must not
  // exist.
  const struct {
    const char* what;
    std::string path;
    std::string bytes;   // written when not empty
  } cases[] = {
      {"missing", tmpPath("missing.xlsx"), ""},
      {"truncated", tmpPath("trunc.xlsx"), bytes.substr(0, bytes.size() / 2)},
      {"junk", tmpPath("junk.xlsx"), std::string("\x7f" "ELF\x02\x01\x01 random bytes", 20)},
      {"zip without workbook", notXlsx, ""},
      {"broken worksheet xml", broken, ""},
      {"a CSV named xlsx", tmpPath("csv.xlsx"), "a,b\r\n1,2\r\n"},
  };
  for (const auto& c : cases) {
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // the read.
    if (!c.bytes.empty()) std::ofstream(c.path, std::ios::binary) << c.bytes;
    TextTable t;
    std::string e;
    EXPECT_FALSE(readInto(readXlsxFile, c.path, t, e)) << c.what;
    EXPECT_FALSE(e.empty()) << c.what;
    EXPECT_TRUE(t.empty()) << c.what;
    fs::remove(c.path);
  }
  fs::remove(good);
}

TEST(XlsxFile, NumbersKeepTheirValueOrStayText) {
  // A cell is stored as a workbook number only when the workbook keeps its
  // value (at most 15 significant digits) and the number reads back as the
  // same text (trailing zeros through a fixed-decimals format); other
  // numbers are stored as text, so no digit and no character is lost.
  const struct {
    const char* cell;
    const char* back;   // after writing and reading again
    bool number;        // stored as a number (<v>) in the worksheet
  } cases[] = {
      {"170", "170", true},
      {"1.50", "1.50", true},
      {"-2.5e3", "-2.5e3", false},
      {"123456789012345", "123456789012345", true},
      {"1200000000000000000000", "1200000000000000000000", false},
      {"12345678901234567890", "12345678901234567890", false},
      {"0.30000000000000004", "0.30000000000000004", false},
      {"1e-400", "1e-400", false},
      {"0.000", "0.000", true},
      {"-0", "-0", false},
  };
  SheetStore s(101, 152, true);
  // Case i goes to row i + 2, which is cell A(i + 2) in the worksheet and t[i + 1][0] in the table
  // read back; the three must be changed together.
  for (size_t i = 0; i < std::size(cases); ++i) s.setCell(1, static_cast<int>(i) + 2, cases[i].cell);
  const std::string path = tmpPath("numbers.xlsx");
  std::string err;
  ASSERT_TRUE(writeXlsxFile(s, path, err)) << err;
  const std::string xml = unzipMember(path, "xl/worksheets/sheet1.xml");
  TextTable t;
  ASSERT_TRUE(readInto(readXlsxFile, path, t, err)) << err;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string ref = "A" + std::to_string(i + 2);
    const size_t at = xml.find("<c r=\"" + ref + "\"");
    ASSERT_NE(at, std::string::npos) << ref;
    const size_t close = xml.find('>', at);
    // A number has its v element right after the start tag and no t attribute in that tag. Other
    // attributes are allowed, since a value such as 1.50 needs a style.
    const bool isNumber = xml.compare(close, 4, "><v>") == 0 &&
                          xml.substr(at, close - at).find(" t=") == std::string::npos;
    EXPECT_EQ(isNumber, cases[i].number) << cases[i].cell;
    // Stops the test before the index below could run past the end of a short table.
    ASSERT_GT(t.size(), i + 1);
    EXPECT_EQ(t[i + 1][0], cases[i].back) << cases[i].cell;
  }
  fs::remove(path);
}

TEST(XlsxFile, FailedSaveKeepsTheExistingFile) {
  const std::string path = tmpPath("keep.xlsx");
  std::ofstream(path, std::ios::binary) << "previous workbook";
  SheetStore s(101, 152, true);
  s.setCell(1, 2, "1");
  // The cell before this one is valid, so the refusal must hold even when only a later cell cannot
  // be stored; a workbook cell takes at most 32767 characters.
  s.setCell(1, 3, std::string(40000, 'x'));   // longer than a workbook cell holds
  std::string err;
  EXPECT_FALSE(writeXlsxFile(s, path, err));
  EXPECT_FALSE(err.empty());
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "previous workbook");
  // The partial file beside the target must not be left behind after a failure either.
  EXPECT_FALSE(fs::exists(fs::path(path).parent_path() /
                          (".~" + fs::path(path).filename().string() + ".part")));
  fs::remove(path);
}

TEST(XlsxFile, DateStyledNumbersOutsideTheCalendarAndEmptyWorkbooks) {
  const std::string path = tmpPath("odd.xlsx");
  makeZip(path, {{"xl/workbook.xml", workbookXml(false)},
                 {"xl/_rels/workbook.xml.rels", kRels},
                 {"xl/styles.xml", kStyles},
                 {"xl/worksheets/sheet7.xml",
                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1e300</v></c>"
                  "<c r=\"B1\" s=\"1\"><v>-5</v></c><c r=\"C1\" s=\"4\"><v>-1e300</v></c>"
                  "<c r=\"D1\" s=\"1\"><v>2958465</v></c></row></sheetData></worksheet>"}});
  TextTable t;
  std::string err;
  ASSERT_TRUE(readInto(readXlsxFile, path, t, err)) << err;
  // A number with a date or time style but no place in the calendar is shown as a plain number
  // instead of failing the read. 2958465 is the last day that still has a date, 9999-12-31.
  EXPECT_EQ(t, (TextTable{{"1E+300", "-5", "-1E+300", "9999-12-31"}}));

  // The only cell has no value, so the worksheet has a row but no data. The table still holds the
  // row read above, so the last check also shows that a failed read leaves no old rows in it.
  makeZip(path, {{"xl/workbook.xml", workbookXml(false)},
                 {"xl/_rels/workbook.xml.rels", kRels},
                 {"xl/worksheets/sheet7.xml",
                  "<worksheet><sheetData><row r=\"3\"><c r=\"B3\" t=\"s\"/></row>"
                  "</sheetData></worksheet>"}});
  EXPECT_FALSE(readInto(readXlsxFile, path, t, err));
  EXPECT_EQ(err, kNoDataInFile);
  EXPECT_TRUE(t.empty());
  fs::remove(path);
}

TEST(XlsxFile, PartWithAnAbsurdAnnouncedSizeIsRefused) {
  // A workbook whose central directory claims a 4 GiB workbook part.
  const std::string path = tmpPath("huge.xlsx");
  makeZip(path, {{"xl/workbook.xml", workbookXml(false)},
                 {"xl/_rels/workbook.xml.rels", kRels},
                 {"xl/worksheets/sheet7.xml", kSheet7}});
  std::string bytes;
  {
    // The inner block closes the input before the same path is written again.
    std::ifstream in(path, std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), {});
  }
  const std::string name = "xl/workbook.xml";
  size_t at = 0;
  bool patched = false;
  // Walks the entries of the zip directory by their signature. In an entry the uncompressed size
  // is at offset 24, the name length at 28, and the name itself at 46.
  while ((at = bytes.find("PK\x01\x02", at)) != std::string::npos) {
    // The length is stored low byte first. Without the casts, a byte from 0x80 up could be
    // negative as a char and spoil the sum.
    const size_t nameLen = static_cast<unsigned char>(bytes[at + 28]) |
                           (static_cast<unsigned char>(bytes[at + 29]) << 8);
    if (bytes.compare(at + 46, nameLen, name) == 0) {
      // The size becomes 0xF0F0F0F0, which is 4042322160 bytes, while the stored data stay as they
      // were.
      for (int k = 0; k < 4; ++k) bytes[at + 24 + k] = '\xF0';   // uncompressed size
      patched = true;
    }
    at += 4;
  }
  // Without a patched entry the file would still be a good workbook, and the checks below would
  // say nothing about sizes.
  ASSERT_TRUE(patched);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  TextTable t;
  std::string err;
  EXPECT_FALSE(readInto(readXlsxFile, path, t, err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(t.empty());
  fs::remove(path);
}

// The 1900 system counts a 29 February 1900 that never existed, as serial 60. So 59 is 1900-02-28,
// one day later than the R origin gives, and 61 is 1900-03-01. The 1904 system starts at 0, and a
// fraction of a day, as in 43831.75, does not change the date.
TEST(XlsxFile, SerialDates) {
  // R: as.Date(c(61, 45000, 43831), origin = "1899-12-30")
  const struct {
    double serial;
    bool d1904;
    const char* date;
  } cases[] = {{61, false, "1900-03-01"},    {45000, false, "2023-03-15"},
               {43831.75, false, "2020-01-01"}, {1, false, "1900-01-01"},
               {59, false, "1900-02-28"},    {0, true, "1904-01-01"},
               {1000, true, "1906-09-27"}};
  for (const auto& c : cases) EXPECT_EQ(excelSerialToDate(c.serial, c.d1904), c.date) << c.serial;
}

}  // namespace
