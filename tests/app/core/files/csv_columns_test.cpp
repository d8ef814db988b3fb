// The columnar CSV reader against a plain reference reader (the table reader
// this program used before, field by field into strings) on random files:
// quotes, doubled quotes, CR, LF and CR LF in any mix, empty fields, trailing
// commas and blank lines, the older layout with its caption line and row
// headers, a byte-order mark, GB18030 text.  Every cell, every line's width,
// every cell's number kind and value, and the sheet the file is loaded into
// must be the same.
#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "app/core/files/csv.h"
#include "app/core/sheet_numtest.h"

namespace {

// ---- the reference: the reader as it was, kept simple -----------------------

bool refOldHeaderLine(const std::vector<std::string>& line, bool firstQuoted) {
  if (line.size() < 2 || firstQuoted || !line[0].empty()) return false;
  bool allEmpty = true, captions = true;
  for (size_t j = 1; j < line.size(); ++j) {
    if (!line[j].empty()) allEmpty = false;
    if (line[j] != "C" + std::to_string(j)) captions = false;
  }
  return allEmpty || captions;
}

bool refValidUtf8(std::string_view s) {
  QStringDecoder dec(QStringDecoder::Utf8);
  const QString text = dec.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return !dec.hasError();
}

// False for an unclosed quote or text in no encoding the reader knows (the
// refusals the random files can meet).
bool refParse(std::string_view bytes, TextTable& out, bool& oldLayout) {
  out.clear();
  oldLayout = false;
  const bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  std::string converted;
  if (!bom && !refValidUtf8(bytes)) {
    QStringDecoder dec("GB18030");
    const QString text = dec.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (dec.hasError()) return false;   // neither UTF-8 nor GB18030
    converted = text.toStdString();
    bytes = converted;
  }
  const size_t n = bytes.size();
  size_t i = 0;
  std::vector<std::string> line;
  bool firstQuoted = false;
  std::string field;
  while (i < n) {
    field.clear();
    bool quoted = false;
    if (bytes[i] == '"') {
      quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        const char ch = bytes[i];
        if (ch == '"') {
          if (i + 1 < n && bytes[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        field += ch;
        ++i;
      }
      if (!closed) {
        out.clear();
        return false;
      }
      while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') field += bytes[i++];
    } else {
      const size_t b = i;
      while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') ++i;
      field.assign(bytes.substr(b, i - b));
    }
    if (out.empty() && line.empty()) firstQuoted = quoted;
    line.push_back(field);
    if (i < n && bytes[i] == ',') {
      ++i;
      if (i == n) line.emplace_back();
      continue;
    }
    if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
    if (i < n) ++i;
    out.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) out.push_back(std::move(line));
  while (!out.empty() && out.back().size() == 1 && out.back()[0].empty()) out.pop_back();
  if (out.size() >= 2 && refOldHeaderLine(out[0], firstQuoted)) {
    bool old = true;
    for (size_t k = 1; k < out.size() && old; ++k) {
      const std::string f = out[k].empty() ? std::string() : out[k][0];
      const bool rowNo = k >= 2 && f == std::to_string(k - 1);
      if (!(f.empty() || f == "变量" || rowNo)) old = false;
    }
    if (old) {
      oldLayout = true;
      TextTable t;
      for (size_t k = 1; k < out.size(); ++k)
        t.emplace_back(out[k].size() > 1 ? std::vector<std::string>(out[k].begin() + 1, out[k].end())
                                         : std::vector<std::string>());
      out.swap(t);
    }
  }
  return true;
}

// ---- random files --------------------------------------------------------------

const char* const kFields[] = {
    "1.5",   "-0",   "+3",    ".5",      "5.",     "007",    "0.000", "1e5",  "-2.5E-3",
    "12345678901234567",    "123456789012345",  "0.1234567890123456", "1e400", "1e-400",
    " 7 ",   "\t8",  "abc",   "身高",    "体重（kg）", "*",   "C1",    "变量", "-",    "+",
    ".",     "1.2.3", "inf",  "nan",     "0x1A",   "1,5",    "say \"hi\"", "two\r\nlines",
    "cr\ronly", "lf\nonly", "",  "",      "",       "3",      "42",    "-17.25", "1000000"};

std::string quoteField(const std::string& f) {
  std::string o = "\"";
  for (char ch : f) {
    if (ch == '"') o += '"';
    o += ch;
  }
  return o + "\"";
}

// A field as a file may hold it: quoted when it must be, sometimes when not.
std::string spell(const std::string& f, std::mt19937& rng) {
  const bool must = f.find_first_of(",\"\r\n") != std::string::npos;
  if (must || rng() % 6 == 0) return quoteField(f);
  return f;
}

std::string lineBreak(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return "\n";
    case 1: return "\r";
    default: return "\r\n";
  }
}

std::string randomCsv(std::mt19937& rng, int variant) {
  std::string o;
  if (variant == 1) o += "\xEF\xBB\xBF";
  const bool oldLayout = variant == 2 || variant == 3;
  const int lines = 1 + static_cast<int>(rng() % 25);
  const int width = 1 + static_cast<int>(rng() % 7);
  if (oldLayout) {   // caption line: empty fields or C1, C2, ...
    const bool captions = variant == 3;
    for (int j = 0; j <= width; ++j) {
      if (j) o += ',';
      if (captions && j) o += "C" + std::to_string(j);
    }
    o += lineBreak(rng);
  }
  for (int k = 0; k < lines; ++k) {
    int w = rng() % 5 == 0 ? static_cast<int>(rng() % (width + 3)) : width;
    if (w == 0) w = 1;
    if (oldLayout) {
      // The row header: empty, "变量" or the row number (now and then wrong,
      // so that the layout is not taken).
      const int pick = static_cast<int>(rng() % 40);
      if (pick == 0) o += "x";
      else if (k == 0 || pick < 10) o += pick % 2 ? "变量" : "";
      else o += std::to_string(k);
      o += ',';
    }
    for (int j = 0; j < w; ++j) {
      if (j) o += ',';
      o += spell(kFields[rng() % std::size(kFields)], rng);
    }
    if (rng() % 8 == 0) o += ',';   // a trailing comma
    if (k + 1 < lines || rng() % 3) o += lineBreak(rng);
  }
  for (int b = static_cast<int>(rng() % 3); b > 0; --b) o += lineBreak(rng);   // blank lines at the end
  if (variant == 4) {   // the whole text in GB18030
    QStringEncoder enc("GB18030");
    const QByteArray g = enc.encode(QString::fromStdString(o));
    o.assign(g.constData(), static_cast<size_t>(g.size()));
  }
  if (variant == 5 && !o.empty()) o.insert(rng() % o.size(), "\"");   // maybe an unclosed quote
  return o;
}

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Holds the columns to the table: every cell where the table has it, nothing
// elsewhere, the number of every cell by the sheet's rule, and the counts.
// Returns the number of cells.
long long expectColumnsOfTable(const FileColumns& fc, const TextTable& want, const std::string& where) {
  int rows = 0, cols = 0;
  long long cells = 0;
  for (size_t i = 0; i < want.size(); ++i)
    for (size_t j = 0; j < want[i].size(); ++j)
      if (!want[i][j].empty()) {
        rows = std::max(rows, static_cast<int>(i) + 1);
        cols = std::max(cols, static_cast<int>(j) + 1);
        ++cells;
      }
  EXPECT_EQ(fc.rows, rows) << where;
  EXPECT_EQ(fc.cols, cols) << where;
  EXPECT_EQ(fc.cells, cells) << where;
  for (int c = 1; c <= cols; ++c) {
    const TextColumn& col = fc.columns[static_cast<size_t>(c)];
    const SheetStore::ColumnNumbers& nm = fc.numbers[static_cast<size_t>(c)];
    EXPECT_EQ(nm.kind.size(), col.size()) << where << " C" << c;
    EXPECT_EQ(nm.value.size(), col.size()) << where << " C" << c;
    if (nm.kind.size() != col.size() || nm.value.size() != col.size()) return cells;
    for (int r = 0; r <= rows + 1; ++r) {
      const std::string text = r >= 1 && static_cast<size_t>(r) <= want.size() &&
                                       static_cast<size_t>(c) <= want[static_cast<size_t>(r) - 1].size()
                                   ? want[static_cast<size_t>(r) - 1][static_cast<size_t>(c) - 1]
                                   : std::string();
      if (col.at(static_cast<size_t>(r)) != text) {
        ADD_FAILURE() << where << " C" << c << " row " << r << ": '" << col.at(static_cast<size_t>(r))
                      << "' instead of '" << text << "'";
        return cells;
      }
      if (static_cast<size_t>(r) >= col.size()) continue;
      double v = 0;
      const unsigned char kind = text.empty()              ? SheetStore::kCellEmpty
                                 : isNumberText(text, &v) ? SheetStore::kCellNumber
                                                          : SheetStore::kCellText;
      if (nm.kind[static_cast<size_t>(r)] != kind ||
          !sameDouble(nm.value[static_cast<size_t>(r)], kind == SheetStore::kCellNumber ? v : 0.0)) {
        ADD_FAILURE() << where << " '" << text << "': kind " << int(nm.kind[static_cast<size_t>(r)])
                      << " value " << nm.value[static_cast<size_t>(r)];
        return cells;
      }
    }
  }
  return cells;
}

TEST(CsvColumns, RandomFilesReadAsTheReferenceReaderReadsThem) {
  std::mt19937 rng(20261213);
  int oldSeen = 0, refusedSeen = 0;
  for (int round = 0; round < 3000; ++round) {
    const int variant = round % 6;
    const std::string bytes = randomCsv(rng, variant);
    TextTable want;
    bool oldLayout = false;
    const bool refOk = refParse(bytes, want, oldLayout);
    TextTable got;
    std::string err;
    const bool ok = parseCsvLines(bytes, got, err);
    ASSERT_EQ(ok, refOk) << "round " << round << ": " << err;
    FileColumns fc;
    ASSERT_EQ(parseCsv(bytes, fc, err), refOk) << "round " << round;
    if (!refOk) {
      ++refusedSeen;
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(fc.columns.empty());
      continue;
    }
    ASSERT_EQ(got, want) << "round " << round;
    oldSeen += oldLayout;

    // The columns: every cell where the table has it, nothing elsewhere,
    // and the number of every cell by the sheet's rule.
    const long long cells = expectColumnsOfTable(fc, want, "round " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;

    // Loaded into a sheet that held other data: the same cells, ticks and
    // numbers as the reference table loaded cell by cell.
    if (cells == 0) continue;
    auto prepared = [](SheetStore& s) {
      for (int c = 1; c <= 9; ++c)
        for (int r = 1; r <= 4; ++r) s.setCell(c, r, std::to_string(c + r));
    };
    ColumnChooser ca, cb;
    SheetStore a(11, 20, true), b(11, 20, true);
    a.chooser = &ca;
    b.chooser = &cb;
    prepared(a);
    prepared(b);
    loadCellsIntoSheet(a, std::move(fc));
    loadTableIntoSheet(b, want);
    // (The table's loader also grows the sheet to the table's empty fields.)
    ASSERT_EQ(ca.items(), cb.items()) << "round " << round;
    for (int c = 0; c < std::max(a.colCount(), b.colCount()); ++c) {
      for (int r = 0; r < std::max(a.rowCount(), b.rowCount()); ++r)
        ASSERT_EQ(a.cell(c, r), b.cell(c, r)) << "round " << round << " C" << c << " row " << r;
      const auto& na = a.numbers(c);
      const auto& nb = b.numbers(c);
      ASSERT_EQ(na.kind, nb.kind) << "round " << round << " C" << c;
      ASSERT_EQ(na.value.size(), nb.value.size());
      for (size_t r = 0; r < na.value.size(); ++r) ASSERT_TRUE(sameDouble(na.value[r], nb.value[r]));
    }
  }
  EXPECT_GT(oldSeen, 100);       // the older layout was met often
  EXPECT_GT(refusedSeen, 20);    // and so were unclosed quotes
}

// Plain decimals of every length around the reader's eight-byte steps, each
// followed by every kind of field end: the same number as the sheet's rule.
TEST(CsvColumns, PlainDecimalsOfEveryLength) {
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  const char* ends[] = {",", "\r\n", "\n", "\r", "x,", ".5,", "e3,", " ,"};
  std::string bytes = "name\r\n";
  for (int intDigits = 0; intDigits <= 17; ++intDigits)
    for (int fracDigits = -1; fracDigits <= 17; ++fracDigits)
      for (const char* sign : {"", "-", "+"})
        for (const char* end : ends) {
          std::string t = sign;
          for (int d = 0; d < intDigits; ++d) t += static_cast<char>('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
          if (fracDigits >= 0) t += '.';
          for (int d = 0; d < fracDigits; ++d) t += static_cast<char>('0' + rng() % 10);
          const std::string e = end;
          const size_t cut = e.find_first_of(",\r\n");
          texts.push_back(t + e.substr(0, cut));
          bytes += texts.back() + e.substr(cut);
          if (e.back() == ',') bytes += "\r\n";
        }
  FileColumns fc;
  std::string err;
  ASSERT_TRUE(parseCsv(bytes, fc, err)) << err;
  const TextColumn& col = fc.columns[1];
  const SheetStore::ColumnNumbers& nm = fc.numbers[1];
  ASSERT_EQ(col.size(), texts.size() + 2);
  for (size_t k = 0; k < texts.size(); ++k) {
    const size_t r = k + 2;
    ASSERT_EQ(col.at(r), texts[k]);
    double v = 0;
    const bool number = isNumberText(texts[k], &v);
    EXPECT_EQ(nm.kind[r], texts[k].empty() ? SheetStore::kCellEmpty
                          : number        ? SheetStore::kCellNumber
                                          : SheetStore::kCellText)
        << texts[k];
    EXPECT_TRUE(sameDouble(nm.value[r], number ? v : 0.0)) << texts[k];
  }
}

// Large files without quotes are read in pieces at once: the pieces must
// join exactly as one pass over the whole file reads it (the table form is
// always read in one pass), whatever ends the lines around the joins.
TEST(CsvColumns, LargeFilesReadInPiecesAsInOnePass) {
  std::mt19937 rng(99);
  const char* texts[] = {"82.32", "-1.5", "7", "", "", "身高", "abc", "1e5", "12345678901234567", " 3 ",
                         "0.000", "-0", "*", "C1", "变量"};
  for (int variant = 0; variant < 4; ++variant) {
    std::string o;
    const bool oldLayout = variant == 2;
    if (oldLayout) o += ",,,,,\r\n";
    const int lines = 60000 + static_cast<int>(rng() % 1000);
    for (int k = 0; k < lines; ++k) {
      if (oldLayout) o += (k == 0 ? "变量" : (rng() % 3 ? std::string() : std::to_string(k))) + ",";
      const int w = variant == 1 ? 1 + static_cast<int>(rng() % 9) : 5;
      for (int j = 0; j < w; ++j) {
        if (j) o += ',';
        if (variant == 3 || rng() % 4 == 0) o += texts[rng() % std::size(texts)];
        else o += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100);
      }
      if (rng() % 50 == 0) o += ',';
      const int end = static_cast<int>(rng() % 10);
      o += end < 6 ? "\r\n" : end < 9 ? "\n" : "\r";
      if (!oldLayout && rng() % 200 == 0) o += "\n\n";   // blank lines
    }
    o += "\n\n\r\n";
    if (variant == 3) {   // in GB18030
      QStringEncoder enc("GB18030");
      const QByteArray g = enc.encode(QString::fromStdString(o));
      o.assign(g.constData(), static_cast<size_t>(g.size()));
    }
    ASSERT_GT(o.size(), size_t{1} << 20);
    TextTable want;
    std::string err;
    ASSERT_TRUE(parseCsvLines(o, want, err)) << err;
    FileColumns fc;
    ASSERT_TRUE(parseCsv(o, fc, err)) << err;
    expectColumnsOfTable(fc, want, "variant " + std::to_string(variant));
    if (oldLayout) EXPECT_EQ(want[0].size(), 5u);   // read in the older layout
  }
  // A NUL byte or invalid UTF-8 (after the mark) far into a large file.
  std::string big;
  for (int k = 0; k < 100000; ++k) big += std::to_string(k) + ",1.25,abc\r\n";
  FileColumns fc;
  std::string err;
  EXPECT_FALSE(parseCsv(big + std::string("x\0y\r\n", 5), fc, err));
  EXPECT_EQ(err, "无法读取CSV文件：文件内容不是文本。");
  EXPECT_FALSE(parseCsv("\xEF\xBB\xBF" + big + "\xB8\xDF\r\n", fc, err));
  EXPECT_NE(err.find("UTF-8"), std::string::npos) << err;
  ASSERT_TRUE(parseCsv(big + "\xB8\xDF\xB6\xC8\r\n", fc, err)) << err;   // GB18030
  EXPECT_EQ(fc.columns[1].at(100001), "高度");
  EXPECT_EQ(fc.cells, 300001);
}

// Two full-width lines a million blank lines apart: a file of 1 MB whose
// cells span far more than the import area.  Refused for its range, as it
// always was, without building columns a million rows tall.
TEST(CsvColumns, FarApartWideLinesAreRefusedForTheirRange) {
  std::string wide;
  for (int j = 0; j < kMaxSheetCols; ++j) wide += j ? ",1" : "1";
  const std::string bytes = wide + "\n" + std::string(1000000, '\n') + wide + "\n";
  const std::string path = ::testing::TempDir() + "zcsv_far_apart.csv";
  {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  FileColumns fc;
  std::string err;
  EXPECT_FALSE(readCsvFile(path, fc, err));
  EXPECT_NE(err.find("数据范围"), std::string::npos) << err;
  EXPECT_TRUE(fc.columns.empty());
  TextTable t;
  EXPECT_FALSE(parseCsvLines(bytes, t, err));
  EXPECT_NE(err.find("数据范围"), std::string::npos) << err;
  std::remove(path.c_str());
  // The same in a file large enough to be read in pieces: wide lines 1,200
  // lines apart, again and again.
  std::string blocks;
  while (blocks.size() < (size_t{3} << 20)) blocks += wide + "\n" + std::string(1200, '\n');
  EXPECT_FALSE(parseCsv(blocks, fc, err));
  EXPECT_NE(err.find("数据范围"), std::string::npos) << err;
}

}  // namespace
