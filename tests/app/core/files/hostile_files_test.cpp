// Data-sheet files that anyone can send: far cells, wide rows, document type
// declarations, parts that inflate without end, invalid text, malformed cell
// references and indexes.  Each is imported or refused with a message, in
// time and memory proportional to the cells that hold data; a refusal never
// touches the sheet (the readers fill the sheet only after the whole file
// has been read).  Also: what the program writes it reads back to the same
// cell texts, in all three formats.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "app/core/files/csv.h"
#include "app/core/files/xlsx.h"
#include "app/core/files/xml.h"
#include "support/file_reads.h"
#include "app/core/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string tmp(const std::string& name) { return zipTestPath("zhostile_", name); }

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string sheetOf(const std::string& rows) {
  return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

// Reads a workbook and returns the message ("" when it was read).
std::string xlsxMessage(const std::string& path, FileCells* cells = nullptr) {
  FileCells fc;
  std::string err;
  const bool ok = readInto(readXlsxFile, path, fc, err);
  if (cells) *cells = fc;
  EXPECT_EQ(ok, err.empty()) << err;
  if (!ok) EXPECT_TRUE(fc.cells.empty());
  return err;
}

bool has(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(HostileFiles, FarCellsAreRefusedByTheRangeLimitNotAsDamage) {
  const std::string path = tmp("far.xlsx");
  const auto t0 = std::chrono::steady_clock::now();
  // One cell at the far corner: a file of a few hundred bytes.
  for (const char* ref : {"XFD1048575", "XFD1048576"}) {
    makeWorkbook(path, sheetOf(std::string("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                           "<row r=\"") + (ref + 3) + "\"><c r=\"" + ref +
                                   "\"><v>2</v></c></row>"));
    EXPECT_LT(fs::file_size(path), 600u);
    const std::string err = xlsxMessage(path);
    EXPECT_TRUE(has(err, "数据范围")) << ref << ": " << err;
    EXPECT_FALSE(has(err, "损坏")) << ref;
  }
  // 3,000 rows ending at column XFD: refused for its range, not built out.
  std::string rows;
  for (int r = 1; r <= 3000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
            "\"><v>1</v></c><c r=\"XFD" + std::to_string(r) + "\"><v>2</v></c></row>";
  makeWorkbook(path, sheetOf(rows));
  EXPECT_TRUE(has(xlsxMessage(path), "数据范围"));
  EXPECT_LT(seconds(t0), 5.0);   // a minute before; generous for a loaded machine

  // The same in the sheet's own XML.
  const std::string xml = tmp("far.xml");
  writeText(xml,
            "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\"><content><cells cellcount=\"1\">"
            "<cell1 column=\"16383\" row=\"1048575\" text=\"x\"/></cells></content></grid>"
            "</CONFIG>");
  FileCells fc;
  std::string err;
  EXPECT_FALSE(readInto(readXmlFile, xml, fc, err));
  EXPECT_TRUE(has(err, "数据范围")) << err;
  fs::remove(path);
  fs::remove(xml);
}

TEST(HostileFiles, FarCellsWithinTheLimitKeepOnlyTheirColumns) {
  // A1 and C1048576: a valid file whose range (3 x 1,048,576) is allowed.
  const std::string path = tmp("tall.xlsx");
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\">"
                             "<c r=\"C1048576\"><v>2</v></c></row>"));
  FileCells fc;
  ASSERT_EQ(xlsxMessage(path, &fc), "");
  EXPECT_EQ(fc.rows, 1048576);
  EXPECT_EQ(fc.cols, 3);
  SheetStore s(101, 152, true);
  loadCellsIntoSheet(s, fc);
  EXPECT_EQ(s.rowCount(), 1048578);
  EXPECT_EQ(s.cell(3, 1048576), "2");
  EXPECT_EQ(s.lastRowOf(2), -1);   // the column between holds nothing at all
  fs::remove(path);
}

TEST(HostileFiles, DocumentTypeDeclarationsAreRefusedEverywhere) {
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "<si><t>&d;</t></si>";
  const std::string path = tmp("dtd.xlsx");
  const auto t0 = std::chrono::steady_clock::now();
  // In the shared strings, in the worksheet, in the workbook part.
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
               bomb + "<sst>" + many + "</sst>");
  EXPECT_TRUE(has(xlsxMessage(path), "DTD"));
  makeWorkbook(path, bomb + sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
  EXPECT_TRUE(has(xlsxMessage(path), "DTD"));
  makeZip(path, {{"xl/workbook.xml", bomb + "<workbook/>"},
                 {"xl/worksheets/sheet1.xml", sheetOf("<row><c><v>1</v></c></row>")}});
  EXPECT_TRUE(has(xlsxMessage(path), "DTD"));
  // The sheet's own XML.
  const std::string xml = tmp("dtd.xml");
  writeText(xml, bomb + "<CONFIG><grid version=\"3\"><content><cells>"
                        "<cell1 column=\"1\" row=\"1\" text=\"&d;\"/></cells></content></grid>"
                        "</CONFIG>");
  FileCells fc;
  std::string err;
  EXPECT_FALSE(readInto(readXmlFile, xml, fc, err));
  EXPECT_TRUE(has(err, "DTD")) << err;
  EXPECT_LT(seconds(t0), 5.0);
  fs::remove(path);
  fs::remove(xml);
}

TEST(HostileFiles, PartsAreInflatedUnderACap) {
  const std::string path = tmp("big.xlsx");
  // A worksheet that inflates past the per-part cap (a few hundred KB packed).
  std::string big = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  big.append(static_cast<size_t>(kMaxPartBytes) + 1024, ' ');
  big += "</sheetData></worksheet>";
  makeWorkbook(path, big);
  big.clear();
  big.shrink_to_fit();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(has(xlsxMessage(path), "MB"));
  EXPECT_LT(seconds(t0), 2.0);   // the part is not inflated in full (13 s before)
  // Parts under the per-part cap that together pass the total cap (stored,
  // so that building the file stays quick).
  const std::string filler(static_cast<size_t>(kMaxInflatedBytes / 3) + 4096, ' ');
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") + filler,
               "<sst><si><t>x</t></si></sst>" + filler, "<styleSheet/>" + filler, true);
  // Timed from here, in processor time: writing the test file is not the
  // reader's work, and on a busy machine the wall clock mostly counts waiting.
  const std::clock_t c1 = std::clock();
  {
    // The message names the limit that was passed: all parts together.
    const std::string err = xlsxMessage(path);
    EXPECT_TRUE(has(err, (std::to_string(kMaxInflatedBytes >> 20) + " MB").c_str())) << err;
    EXPECT_FALSE(has(err, "127")) << err;
  }
  EXPECT_LT(static_cast<double>(std::clock() - c1) / CLOCKS_PER_SEC, 10.0);
  fs::remove(path);
}

TEST(HostileFiles, TextThatIsNotValidIsRefusedEscapesAreDecoded) {
  const std::string path = tmp("text.xlsx");
  const std::string a1s = sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
  const struct {
    const char* what;
    std::string shared;   // the one shared string's element
    const char* text;     // read back, or null for a refusal
  } cases[] = {
      {"invalid UTF-8", "<si><t>ab\xC3\x28</t></si>", nullptr},
      {"lone surrogate reference", "<si><t>a&#xD800;b</t></si>", nullptr},
      {"lone surrogate escape", "<si><t>a_xD800_b</t></si>", nullptr},
      {"escapes", "<si><t>_x0041_B_x000D_C</t></si>", "AB\rC"},
      {"escaped underscore", "<si><t>_x005F_x0041_</t></si>", "_x0041_"},
      {"surrogate pair escape", "<si><t>_xD83D__xDE00_</t></si>", "\xF0\x9F\x98\x80"},
      {"not an escape", "<si><t>_x12G4_</t></si>", "_x12G4_"},
  };
  for (const auto& c : cases) {
    makeWorkbook(path, a1s, "<sst>" + c.shared + "</sst>");
    FileCells fc;
    const std::string err = xlsxMessage(path, &fc);
    if (!c.text) {
      EXPECT_FALSE(err.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(err, "") << c.what;
    ASSERT_EQ(fc.cells.size(), 1u) << c.what;
    EXPECT_EQ(fc.cells[0].text, c.text) << c.what;
  }
  // Inline strings and the worksheet's own bytes alike.
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xFF</t></is></c>"
                             "</row>"));
  EXPECT_TRUE(has(xlsxMessage(path), "UTF-8"));
  fs::remove(path);
}

TEST(HostileFiles, MalformedReferencesAndIndexesAreRefused) {
  const std::string path = tmp("refs.xlsx");
  const std::string shared = "<sst><si><t>zero</t></si><si><t>one</t></si></sst>";
  const struct {
    const char* what;
    std::string rows;
    const char* names;   // a piece of the message, or null when the file is read
  } cases[] = {
      {"index out of range", "<row r=\"1\"><c r=\"B1\" t=\"s\"><v>2</v></c></row>", "B1"},
      {"fractional index", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0.5</v></c></row>", "0.5"},
      {"negative index", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", "-1"},
      {"row zero", "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>", "A0"},
      {"column beyond XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "XFE1"},
      {"row beyond the last", "<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>", "A1048577"},
      {"junk after the row", "<row r=\"1\"><c r=\"A1B\"><v>1</v></c></row>", "A1B"},
      {"row number overflow", "<row r=\"2147483647\"><c><v>1</v></c></row><row><c><v>2</v></c></row>",
       "2147483647"},
      {"row after the last row", "<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>",
       "1048576"},
      {"fractional row", "<row r=\"1.5\"><c><v>1</v></c></row>", "1.5"},
      {"valid far address", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\">"
                            "<c r=\"A1048576\" t=\"s\"><v>1</v></c></row>",
       nullptr},
  };
  for (const auto& c : cases) {
    makeWorkbook(path, sheetOf(c.rows), shared);
    FileCells fc;
    const std::string err = xlsxMessage(path, &fc);
    if (!c.names) {
      EXPECT_EQ(err, "") << c.what;
      ASSERT_EQ(fc.cells.size(), 2u) << c.what;
      EXPECT_EQ(fc.cells[1].text, "one");
      EXPECT_EQ(fc.cells[1].row, 1048576);
      continue;
    }
    EXPECT_TRUE(has(err, c.names)) << c.what << ": " << err;
  }
  // The sheet's XML: a negative, fractional or missing position is refused
  // (it was dropped without a word).
  const std::string xml = tmp("refs.xml");
  for (const char* cell : {"column=\"-1\" row=\"2\"", "column=\"1.5\" row=\"2\"", "row=\"2\""}) {
    writeText(xml, std::string("<CONFIG><grid version=\"3\"><content><cells>"
                               "<cell1 column=\"1\" row=\"1\" text=\"a\"/><cell2 ") +
                       cell + " text=\"b\"/></cells></content></grid></CONFIG>");
    FileCells fc;
    std::string err;
    EXPECT_FALSE(readInto(readXmlFile, xml, fc, err)) << cell;
    EXPECT_TRUE(has(err, "cell2")) << err;
  }
  fs::remove(path);
  fs::remove(xml);
}

TEST(HostileFiles, CsvWithAByteOrderMarkIsUtf8) {
  const std::string path = tmp("bom.csv");
  // With the mark: UTF-8 or refused; without it, GB18030 text is still read.
  writeText(path, "\xEF\xBB\xBF" "a,\xB8\xDF\r\n");
  FileCells fc;
  std::string err;
  EXPECT_FALSE(readInto(readCsvFile, path, fc, err));
  EXPECT_TRUE(has(err, "UTF-8")) << err;
  writeText(path, "a,\xB8\xDF\xB6\xC8\r\n");   // 高度 in GB18030
  ASSERT_TRUE(readInto(readCsvFile, path, fc, err)) << err;
  EXPECT_EQ(fc.cells.back().text, "高度");
  // A line of 16,384 fields is the widest sheet and is read.
  std::string wide;
  for (int j = 0; j < kMaxSheetCols; ++j) wide += (j ? "," : "") + std::to_string(j);
  writeText(path, wide + "\r\n" + wide + "\r\n");
  ASSERT_TRUE(readInto(readCsvFile, path, fc, err)) << err;
  EXPECT_EQ(fc.cols, kMaxSheetCols);
  fs::remove(path);
}

TEST(HostileFiles, CellsNoFormatCanHoldAreNamedWhenSaving) {
  SheetStore s(101, 152, true);
  s.setCell(1, 2, "1");
  s.setCell(3, 5, std::string("a\0b", 3));
  std::string err;
  EXPECT_FALSE(writeCsvFile(s, tmp("nul.csv"), err));
  EXPECT_TRUE(has(err, "C3列第4行")) << err;
  EXPECT_FALSE(writeXmlFile(s, tmp("nul.xml"), err));
  EXPECT_TRUE(has(err, "C3列第4行")) << err;
  EXPECT_FALSE(fs::exists(tmp("nul.csv")));
  // The workbook holds it as an escape and gives it back.
  const std::string path = tmp("nul.xlsx");
  ASSERT_TRUE(writeXlsxFile(s, path, err)) << err;
  FileCells fc;
  ASSERT_EQ(xlsxMessage(path, &fc), "");
  SheetStore back(101, 152, true);
  loadCellsIntoSheet(back, fc);
  EXPECT_EQ(back.cell(3, 5), std::string("a\0b", 3));
  fs::remove(path);
}

// Random sheets of numbers in many spellings, Chinese text, blanks at either
// end, control characters, texts that look like workbook escapes, empty and
// far cells: each format gives back exactly the cells it was given.
TEST(HostileFiles, RandomSheetsRoundTripThroughEveryFormat) {
  const char* pieces[] = {"1.50", "-3", "0.000", "1e5", "-2.5E-3", "170", "12345678901234567890",
                          "身高", "体重（kg）", " 前后空格 ", "\t制表", "a\nb", "x\ry", "\x01\x1F",
                          "_x0041_", "_x005F_", "=1+2", "\"引号\",逗号", "*", "-0", "TRUE", "  ",
                          "0.30000000000000004", "1e-400", "_", "ü€😀",
                          "\xEF\xBB\xBF" "170", "\xEF\xBB\xBF", "100.0", "1e5 ", "\"\"", "a\r\n\tb"};
  std::mt19937 rng(20261212);
  for (int round = 0; round < 6; ++round) {
    SheetStore s(101, 152, true);
    std::uniform_int_distribution<int> col(1, round % 2 ? 300 : 12), row(1, round % 3 ? 40 : 5000);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    for (int k = 0; k < 400; ++k) {
      std::string t = pieces[pick(rng)];
      if (k % 5 == 0) t += pieces[pick(rng)];
      s.setCell(col(rng), row(rng), t);
    }
    // A workbook's last row is a legal address: a sheet reaching it is
    // written and read back by every format (the CSV file then has
    // 1,048,576 lines).
    if (round == 0 || round == 4) s.setCell(3, kMaxSheetRows, "最后一行");
    for (const char* ext : {".csv", ".xlsx", ".xml"}) {
      const std::string path = tmp(std::string("rt") + ext);
      std::string err;
      const bool xml = std::string(ext) == ".xml";
      const bool written = xml ? writeXmlFile(s, path, err)
                               : (std::string(ext) == ".csv" ? writeCsvFile(s, path, err)
                                                             : writeXlsxFile(s, path, err));
      if (xml && !written) {   // control characters: refused with the cell named
        EXPECT_TRUE(has(err, "列")) << err;
        continue;
      }
      ASSERT_TRUE(written) << ext << ": " << err;
      FileCells fc;
      const bool read = xml ? readInto(readXmlFile, path, fc, err)
                            : (std::string(ext) == ".csv" ? readInto(readCsvFile, path, fc, err)
                                                          : readInto(readXlsxFile, path, fc, err));
      ASSERT_TRUE(read) << ext << ": " << err;
      SheetStore back(101, 152, true);
      loadCellsIntoSheet(back, fc);
      ASSERT_EQ(back.lastUsedCol(), s.lastUsedCol()) << ext << " round " << round;
      for (int c = 1; c <= s.lastUsedCol(); ++c) {
        ASSERT_EQ(back.lastRowOf(c), s.lastRowOf(c)) << ext << " round " << round << " C" << c;
        for (int r = 1; r <= s.lastRowOf(c); ++r)
          if (back.cell(c, r) != s.cell(c, r))
            FAIL() << ext << " round " << round << " C" << c << " row " << r << ": " << back.cell(c, r);
      }
      fs::remove(path);
    }
  }
}


// Writes `count` bytes of `fill` to the stream in pieces (large test files
// are made on the fly, never held whole).
void writeFill(std::ofstream& out, size_t count, char fill) {
  const std::string piece(size_t{1} << 20, fill);
  for (; count >= piece.size(); count -= piece.size()) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  out.write(piece.data(), static_cast<std::streamsize>(count));
}

// The limit on the text in the cells holds in every reader, checked while
// reading: one cell of 256 MiB + 1 byte, a long column of text, and a
// workbook whose one long shared string is used three times.
TEST(HostileFiles, TextLimitHoldsInEveryReader) {
  const std::string limit = std::to_string(kMaxImportTextBytes >> 20) + " MB";
  const std::string csv = tmp("text.csv");
  {
    std::ofstream out(csv, std::ios::binary);
    out << "a,";
    writeFill(out, static_cast<size_t>(kMaxImportTextBytes) + 1, 'x');
    out << "\r\n";
  }
  FileColumns fc;
  std::string err;
  EXPECT_FALSE(readCsvFile(csv, fc, err));
  EXPECT_TRUE(has(err, limit.c_str())) << err;
  EXPECT_EQ(fc.cells, 0);
  {   // one column of 1 KB texts past the limit (read in blocks)
    std::ofstream out(csv, std::ios::binary);
    const std::string line = std::string(1022, 'y') + "\r\n";
    for (long long b = 0; b <= kMaxImportTextBytes; b += 1022) out << line;
  }
  EXPECT_FALSE(readCsvFile(csv, fc, err));
  EXPECT_TRUE(has(err, limit.c_str())) << err;
  fs::remove(csv);

  // The sheet's XML: two cells of 130 MB.
  const std::string xml = tmp("text.xml");
  {
    std::ofstream out(xml, std::ios::binary);
    out << "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\"><content><cells>";
    for (int k = 1; k <= 2; ++k) {
      out << "<cell" << k << " column=\"" << k << "\" row=\"1\" text=\"";
      writeFill(out, size_t{130} << 20, 'z');
      out << "\"/>";
    }
    out << "</cells></content></grid></CONFIG>";
  }
  EXPECT_FALSE(readXmlFile(xml, fc, err));
  EXPECT_TRUE(has(err, limit.c_str())) << err;
  fs::remove(xml);

  // A workbook of a hundred kilobytes: one 120 MB shared string in three
  // cells is 360 MB of text.
  const std::string path = tmp("shared.xlsx");
  std::string sst = "<sst><si><t>";
  sst.append(size_t{120} << 20, 'w');
  sst += "</t></si></sst>";
  makeWorkbook(path,
               sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                       "<c r=\"C1\" t=\"s\"><v>0</v></c></row>"),
               sst);
  sst.clear();
  sst.shrink_to_fit();
  EXPECT_TRUE(has(xlsxMessage(path), limit.c_str()));
  // Used twice it is within the limit and read, both cells whole.
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                             "<c r=\"A1\" t=\"s\"><v>1</v></c></row>"),
               "<sst><si><t>" + std::string(size_t{1} << 17, 'v') + "</t></si><si><t> _x0041_ </t></si></sst>");
  FileCells cells;
  ASSERT_EQ(xlsxMessage(path, &cells), "");
  SheetStore s(101, 152, true);
  loadCellsIntoSheet(s, cells);
  EXPECT_EQ(s.cell(1, 1), "A");   // the later cell at A1 replaces the long string
  EXPECT_EQ(s.cell(2, 1), "A");
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"),
               "<sst><si><t>" + std::string(size_t{1} << 17, 'v') + "</t></si></sst>");
  ASSERT_EQ(xlsxMessage(path, &cells), "");
  ASSERT_EQ(cells.cells.size(), 2u);
  EXPECT_EQ(cells.cells[1].text, std::string(size_t{1} << 17, 'v'));
  fs::remove(path);
}

// Archives of more members than any workbook, and XML nested deeper than
// any table, are refused before they are read, naming the limit.
TEST(HostileFiles, ManyMembersAndDeepNestingAreRefused) {
  const std::string path = tmp("members.xlsx");
  std::map<std::string, std::string> m = {
      {"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" sheetId=\"1\"/></sheets></workbook>"},
      {"xl/worksheets/sheet1.xml", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
  for (int k = 0; k < 10000; ++k) m["m/" + std::to_string(k)] = "";
  // (stored: deflating 10,000 members, each with a compressor of its own,
  // took 30-40 s of the system's time in a process of its own)
  makeZip(path, m, true);
  EXPECT_TRUE(has(xlsxMessage(path), "10000个")) << "10,002 members";
  m.erase("m/0");
  m.erase("m/1");
  m.erase("m/2");
  makeZip(path, m, true);
  EXPECT_EQ(xlsxMessage(path), "") << "9,999 members";

  std::string deep, close;
  for (int k = 0; k < 100; ++k) {
    deep += "<x>";
    close += "</x>";
  }
  makeZip(path, {{"xl/workbook.xml", "<workbook>" + deep + close + "</workbook>"},
                 {"xl/worksheets/sheet1.xml", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}});
  EXPECT_TRUE(has(xlsxMessage(path), "嵌套"));
  const std::string xml = tmp("deep.xml");
  writeText(xml, "<CONFIG><grid version=\"3\"><content><cells><cell1 column=\"1\" row=\"1\" text=\"a\"/>" + deep +
                     close + "</cells></content></grid></CONFIG>");
  FileCells fc;
  std::string err;
  EXPECT_FALSE(readInto(readXmlFile, xml, fc, err));
  EXPECT_TRUE(has(err, "嵌套")) << err;
  // Elements that never close are refused as soon as they pass the limit.
  writeText(xml, "<CONFIG><grid version=\"3\">" + deep + deep);
  EXPECT_FALSE(readInto(readXmlFile, xml, fc, err));
  EXPECT_TRUE(has(err, "嵌套")) << err;
  fs::remove(xml);
  fs::remove(path);
}

// A CSV file that is not UTF-8 is read as GB18030 only when every byte of
// it is: an unfinished character at the end is refused, with or without a
// line break after it.
TEST(HostileFiles, UnfinishedGb18030CharacterIsRefused) {
  const std::string path = tmp("gb.csv");
  const std::string body = "a,\xB8\xDF\xB6\xC8\r\nb,\xB8";   // 高度, then half of 高
  for (const std::string& text : {body, body + "\r\n"}) {
    writeText(path, text);
    FileCells fc;
    std::string err;
    EXPECT_FALSE(readInto(readCsvFile, path, fc, err)) << (text.size() - body.size()) << " bytes after";
    EXPECT_FALSE(err.empty());
  }
  writeText(path, body + "\xDF\r\n");
  FileCells fc;
  std::string err;
  ASSERT_TRUE(readInto(readCsvFile, path, fc, err)) << err;
  EXPECT_EQ(fc.cells.back().text, "高");
  fs::remove(path);
}

// `n` copies of `piece`.
std::string repeated(const std::string& piece, size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (size_t k = 0; k < n; ++k) s += piece;
  return s;
}

// Every line counts toward the line limit as it is read, blank ones (those
// at the end too) included, in UTF-8 and in GB18030: a file of 1,048,577
// lines that are nearly all blank (2 MB) is refused with the limit's message
// (it was read, the blank lines at its end dropped), one of 1,048,576 lines
// is read.  A line ends in CR LF, LF or CR outside quotes, or at the end of
// the file; the older layout's caption line is no row.  The count is kept
// while reading: a quote left open after the line that passes the limit is
// never reached.
TEST(HostileFiles, BlankLinesCountTowardTheLineLimit) {
  const size_t rows = kMaxSheetRows;
  const std::string gb = "\xB8\xDF\xB6\xC8";   // 高度 in GB18030
  const std::string over = "CSV文件行数太多（超过1048576行），无法导入。";
  const struct {
    const char* what;
    std::string bytes;
    int row = 0;   // the last row read, with `text` in C(col); 0: refused for its lines
    int col = 0;
    std::string text;
  } cases[] = {
      {"UTF-8, blank lines past the limit", "a,b\r\n" + repeated("\r\n", rows)},
      {"GB18030, blank lines past the limit", gb + ",b\r\n" + repeated("\r\n", rows)},
      {"UTF-8, the limit", "a,b\r\n" + repeated("\r\n", rows - 1), 1, 2, "b"},
      {"GB18030, the limit", gb + ",b\r\n" + repeated("\r\n", rows - 1), 1, 1, "高度"},
      {"LF line ends", "a,b\n" + repeated("\n", rows)},
      {"CR line ends", "a,b\r" + repeated("\r", rows)},
      {"a last line without a break", "a,b\r\n" + repeated("\r\n", rows - 1) + "c"},
      {"blank lines before a number, the limit", repeated("\r\n", rows - 1) + "1\r\n", kMaxSheetRows, 1, "1"},
      {"blank lines before a number, past it", repeated("\r\n", rows) + "1\r\n"},
      {"GB18030, blank lines before a number", gb + "\r\n" + repeated("\n", rows - 2) + "2.5", kMaxSheetRows, 1,
       "2.5"},
      {"GB18030, a quote inside an unquoted field", gb + ",a\"b\r\n" + repeated("\r\n", rows)},
      // One line whose quoted cell holds 2,097,152 line breaks and a doubled
      // quote, then the rest of the limit.
      {"GB18030, line breaks in quotes are no lines",
       "\"" + gb + repeated("\r\n", rows) + "\"\"" + repeated("\n", rows) + "\",b\r\n" + repeated("\r\n", rows - 1),
       1, 2, "b"},
      {"the older layout: caption line and the limit", ",\r\n" + repeated(",1\r\n", rows), kMaxSheetRows, 1, "1"},
      {"the older layout and a blank line more", ",\r\n" + repeated(",1\r\n", rows) + "\r\n"},
      {"UTF-8, a quote left open after the limit", "a,b\r\n" + repeated("\r\n", rows) + "\"x"},
      {"GB18030, a quote left open after the limit", gb + ",b\r\n" + repeated("\r\n", rows) + "\"x"},
  };
  const std::string path = tmp("lines.csv");
  for (const auto& c : cases) {
    writeText(path, c.bytes);
    FileColumns fc;
    std::string err;
    const bool read = readCsvFile(path, fc, err);
    if (c.row == 0) {
      EXPECT_FALSE(read) << c.what;
      EXPECT_EQ(err, over) << c.what;
      EXPECT_TRUE(fc.columns.empty()) << c.what;
    } else if (read) {
      EXPECT_EQ(fc.rows, c.row) << c.what;
      ASSERT_GT(fc.columns.size(), static_cast<size_t>(c.col)) << c.what;
      EXPECT_EQ(fc.columns[static_cast<size_t>(c.col)].at(static_cast<size_t>(c.row)), c.text) << c.what;
    } else {
      ADD_FAILURE() << c.what << ": " << err;
    }
    // Bytes held in memory are counted the same way.
    FileColumns held;
    EXPECT_EQ(parseCsv(c.bytes, held, err), c.row > 0) << c.what << ": " << err;
  }
  // The quoted cell comes back whole.
  writeText(path, cases[11].bytes);
  FileColumns fc;
  std::string err;
  ASSERT_TRUE(readCsvFile(path, fc, err)) << err;
  EXPECT_EQ(fc.columns[1].at(1), "高度" + repeated("\r\n", rows) + "\"" + repeated("\n", rows));
  // Lines that end in a CR alone are read block by block like any others
  // (they were gathered into one block to the end of the file): 34 MB of
  // them are refused for their lines before the NUL at the end is reached.
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "a,b\r";
    writeFill(out, size_t{34} << 20, '\r');
    out << '\0';
  }
  EXPECT_FALSE(readCsvFile(path, fc, err));
  EXPECT_EQ(err, over);
  fs::remove(path);
}

// What the program writes it reads back: a workbook reaching the last row
// is opened, saved as CSV and XML and those open again; a sheet reaching
// beyond what any file holds is refused by every writer, nothing written.
TEST(HostileFiles, LastRowComesBackThroughEveryFormat) {
  const std::string path = tmp("last.xlsx");
  makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>身高</t></is></c></row>"
                             "<row r=\"1048576\"><c r=\"B1048576\"><v>1.5</v></c></row>"));
  FileCells fc;
  ASSERT_EQ(xlsxMessage(path, &fc), "");
  SheetStore s(101, 152, true);
  loadCellsIntoSheet(s, fc);
  for (const char* ext : {".csv", ".xml", ".xlsx"}) {
    const std::string out = tmp(std::string("last") + ext);
    std::string err;
    const std::string e = ext;
    ASSERT_TRUE(e == ".csv" ? writeCsvFile(s, out, err) : e == ".xml" ? writeXmlFile(s, out, err) : writeXlsxFile(s, out, err))
        << ext << ": " << err;
    FileCells back;
    ASSERT_TRUE(e == ".csv" ? readInto(readCsvFile, out, back, err) : e == ".xml" ? readInto(readXmlFile, out, back, err) : readInto(readXlsxFile, out, back, err))
        << ext << ": " << err;
    EXPECT_EQ(back.rows, kMaxSheetRows) << ext;
    SheetStore t(101, 152, true);
    loadCellsIntoSheet(t, back);
    EXPECT_EQ(t.cell(1, 1), "身高") << ext;
    EXPECT_EQ(t.cell(2, kMaxSheetRows), "1.5") << ext;
    fs::remove(out);
  }
  // A line more than the last row is refused (in the older layout too,
  // where the caption line does not count).
  const std::string csv = tmp("over.csv");
  {
    std::ofstream o(csv, std::ios::binary);
    for (int r = 0; r <= kMaxSheetRows; ++r) o << (r == kMaxSheetRows ? "x\r\n" : "1\r\n");
  }
  std::string err;
  EXPECT_FALSE(readInto(readCsvFile, csv, fc, err));
  EXPECT_TRUE(has(err, "行数太多（超过1048576行）")) << err;   // the message names the limit
  fs::remove(csv);
  {   // and a line of more fields than a sheet has columns
    std::ofstream o(csv, std::ios::binary);
    o << "1";
    for (int c = 1; c <= kMaxSheetCols; ++c) o << ",1";
    o << "\r\n";
  }
  EXPECT_FALSE(readInto(readCsvFile, csv, fc, err));
  EXPECT_TRUE(has(err, "列数太多（超过16384列）")) << err;
  fs::remove(csv);

  s.setCell(2, kMaxSheetRows + 1, "beyond");
  for (const char* ext : {".csv", ".xml", ".xlsx"}) {
    const std::string out = tmp(std::string("beyond") + ext);
    const std::string e = ext;
    EXPECT_FALSE(e == ".csv" ? writeCsvFile(s, out, err) : e == ".xml" ? writeXmlFile(s, out, err) : writeXlsxFile(s, out, err))
        << ext;
    EXPECT_TRUE(has(err, "1048576行")) << ext << ": " << err;
    EXPECT_FALSE(fs::exists(out)) << ext;
  }
  fs::remove(path);
}

}  // namespace
