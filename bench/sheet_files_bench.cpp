// Data-sheet files under hostile and wide input.  Each hostile file (far
// cells, wide rows, entity expansion, parts that inflate without end, huge
// shared strings, text past the limit in every reader, archives of a million
// members, a part lying about its size, nesting without end, a large GB18030
// file, blank lines by the billion, ten million GB18030 lines) is read in a
// child process of its own, so that its time and its peak resident memory
// are its own: goal under 1.5 s and 400 MB each.
// Then the widest legitimate sheet: a CSV of 2 data rows x 16,384 columns opened
// through the real main window until the sheet and the chooser are shown
// (goal 0.5 s), and ticking and reading 1,000 of its columns (goal 50 ms).
// Then 100,000 x 10 values imported from a CSV file and from a workbook, and
// a sheet of 4,000,000 cells saved as XML and opened again (goal 3 s each).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/core/files/csv.h"
#include "app/core/files/xlsx.h"
#include "app/core/files/xml.h"
#include "app/core/sheet_read.h"
#include "app/core/zip_fixture.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "app/ui/tform1.h"
#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

std::string tmp(const std::string& name) { return zipTestPath("zfiles_bench_", name); }

std::string sheetOf(const std::string& rows) {
  return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

const char* kBomb =
    "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";

// Writes `count` bytes of `fill` to the stream in pieces.
void writeFill(std::ofstream& out, size_t count, char fill) {
  const std::string piece(size_t{1} << 20, fill);
  for (; count >= piece.size(); count -= piece.size()) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  out.write(piece.data(), static_cast<std::streamsize>(count));
}

// Writes `count` copies of `piece` to the stream, a megabyte or so at a time.
void writeRepeated(std::ofstream& out, const std::string& piece, size_t count) {
  const size_t per = std::max<size_t>(1, (size_t{1} << 20) / piece.size());
  std::string chunk;
  for (size_t k = 0; k < per; ++k) chunk += piece;
  for (; count >= per; count -= per) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  out.write(chunk.data(), static_cast<std::streamsize>(count * piece.size()));
}

// Sets the uncompressed size of member `name` in its local header and in
// the archive's directory to `size` (an archive lying about a part).
void lieAboutSize(const std::string& path, const std::string& name, uint32_t size) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(f)), {});
  auto put32 = [&](size_t at) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<char>((size >> (8 * k)) & 0xFF);
  };
  for (size_t at = 0; (at = b.find(name, at)) != std::string::npos; at += name.size()) {
    if (at >= 30 && b.compare(at - 30, 4, "PK\x03\x04") == 0) put32(at - 30 + 22);
    if (at >= 46 && b.compare(at - 46, 4, "PK\x01\x02") == 0) put32(at - 46 + 24);
  }
  f.seekp(0);
  f.write(b.data(), static_cast<std::streamsize>(b.size()));
}

enum class Reader { Xlsx, Xml, Csv };

struct Hostile {
  const char* name;
  const char* ext;
  Reader reader;
};
const Hostile kHostile[] = {
    {"far_cell", ".xlsx", Reader::Xlsx},          {"wide_rows", ".xlsx", Reader::Xlsx},
    {"entities", ".xlsx", Reader::Xlsx},          {"part_2GiB", ".xlsx", Reader::Xlsx},
    {"strings_1GiB", ".xlsx", Reader::Xlsx},      {"xml_far_cell", ".xml", Reader::Xml},
    {"csv_cell_256MiB+1", ".csv", Reader::Csv},   {"xml_300MB", ".xml", Reader::Xml},
    {"csv_4.4GB_one_column", ".csv", Reader::Csv}, {"shared_120MB_x3", ".xlsx", Reader::Xlsx},
    {"shared_4M_one_cell", ".xlsx", Reader::Xlsx}, {"zip_1M_members", ".xlsx", Reader::Xlsx},
    {"zip_lying_size", ".xlsx", Reader::Xlsx},    {"xml_deep_nesting", ".xml", Reader::Xml},
    {"gb18030_90MB", ".csv", Reader::Csv},
    {"csv_2GB_blank_lines_after", ".csv", Reader::Csv}, {"csv_2GB_blank_lines_before", ".csv", Reader::Csv},
    {"gb18030_90MB_10M_lines", ".csv", Reader::Csv}, {"csv_1GB_blank_lines_CR", ".csv", Reader::Csv},
};

// Builds the hostile file of kind `k` at `path`.
void hostileFile(int k, const std::string& path) {
  switch (k) {
    case 0:   // one far cell
      makeWorkbook(path, sheetOf("<row r=\"1048575\"><c r=\"XFD1048575\"><v>1</v></c></row>"));
      break;
    case 1: {   // 3,000 rows ending at column XFD
      std::string rows;
      for (int r = 1; r <= 3000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) +
                "\"><v>2</v></c></row>";
      makeWorkbook(path, sheetOf(rows));
      break;
    }
    case 2: {   // entity expansion in the shared strings
      std::string many;
      for (int i = 0; i < 2000; ++i) many += "<si><t>&d;</t></si>";
      makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                   std::string(kBomb) + "<sst>" + many + "</sst>");
      break;
    }
    case 3: {   // a worksheet that inflates to 2 GiB
      std::string big = "<worksheet><sheetData>";
      big.append(size_t{2} << 30, ' ');
      big += "</sheetData></worksheet>";
      makeWorkbook(path, big);
      break;
    }
    case 4: {   // shared strings that inflate to 1 GiB
      std::string sst = "<sst><si><t>";
      sst.append(size_t{1} << 30, 'x');
      sst += "</t></si></sst>";
      makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), sst);
      break;
    }
    case 5:   // the sheet's own XML: a far cell
      std::ofstream(path) << "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\"><content><cells>"
                             "<cell1 column=\"16383\" row=\"1048575\" text=\"x\"/></cells>"
                             "</content></grid></CONFIG>";
      break;
    case 6: {   // one CSV cell of 256 MiB + 1 byte
      std::ofstream out(path, std::ios::binary);
      out << "a,";
      writeFill(out, static_cast<size_t>(kMaxImportTextBytes) + 1, 'x');
      out << "\r\n";
      break;
    }
    case 7: {   // 300 MB of XML: 300 cells of 1 MB
      std::ofstream out(path, std::ios::binary);
      out << "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\"><content><cells>";
      for (int r = 1; r <= 300; ++r) {
        out << "<cell" << r << " column=\"1\" row=\"" << r << "\" text=\"";
        writeFill(out, size_t{1} << 20, 'z');
        out << "\"/>";
      }
      out << "</cells></content></grid></CONFIG>";
      break;
    }
    case 8: {   // 4.4 GB in one column: lines of 4 KB
      std::ofstream out(path, std::ios::binary);
      const std::string line = std::string(4094, 'y') + "\r\n";
      std::string block;
      for (int i = 0; i < 256; ++i) block += line;
      for (long long b = 0; b < 4'400'000'000LL; b += static_cast<long long>(block.size()))
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      break;
    }
    case 9: {   // a 120 MB shared string used three times
      std::string sst = "<sst><si><t>";
      sst.append(size_t{120} << 20, 'w');
      sst += "</t></si></sst>";
      makeWorkbook(path,
                   sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"C1\" t=\"s\"><v>0</v></c></row>"),
                   sst);
      break;
    }
    case 10: {   // 4,000,000 shared strings, one used cell
      std::string sst = "<sst>";
      for (int i = 0; i < 4'000'000; ++i) sst += "<si><t>s" + std::to_string(i) + "</t></si>";
      sst += "</sst>";
      makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3999999</v></c></row>"), sst);
      break;
    }
    case 11: {   // 1,000,000 members
      std::map<std::string, std::string> m = {
          {"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" sheetId=\"1\"/></sheets></workbook>"},
          {"xl/worksheets/sheet1.xml", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
      for (int i = 0; i < 1'000'000; ++i) m["m" + std::to_string(i)] = "";
      makeZip(path, m);
      break;
    }
    case 12: {   // a worksheet announcing 100 bytes that inflates to 127 MB
      std::string big = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
      big.append(size_t{127} << 20, ' ');
      big += "</sheetData></worksheet>";
      makeWorkbook(path, big);
      lieAboutSize(path, "xl/worksheets/sheet1.xml", 100);
      break;
    }
    case 13: {   // 10,000,000 open elements
      std::ofstream out(path, std::ios::binary);
      out << "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\">";
      std::string block;
      for (int i = 0; i < 100000; ++i) block += "<a>";
      for (int i = 0; i < 100; ++i) out << block;
      break;
    }
    case 14: {   // 90 MB of GB18030 text ending in a byte that is not
      std::ofstream out(path, std::ios::binary);
      std::string line;
      for (int j = 0; j < 10; ++j) line += std::string(j ? "," : "") + "\xB8\xDF\xB6\xC8\xC9\xED\xB8\xDF";
      line += "\r\n";
      for (size_t b = 0; b < size_t{90} << 20; b += line.size()) out << line;
      out << "\x80";
      break;
    }
    case 15: {   // two cells and 10^9 blank lines (2 GB)
      std::ofstream out(path, std::ios::binary);
      out << "a,b\r\n";
      writeRepeated(out, "\r\n", 1'000'000'000);
      break;
    }
    case 16: {   // 10^9 blank lines before a number
      std::ofstream out(path, std::ios::binary);
      writeRepeated(out, "\r\n", 1'000'000'000);
      out << "1\r\n";
      break;
    }
    case 17: {   // 10,000,001 lines of GB18030 text (高,度高), 90 MB
      std::ofstream out(path, std::ios::binary);
      writeRepeated(out, "\xB8\xDF,\xB6\xC8\xB8\xDF\r\n", 10'000'001);
      break;
    }
    case 18: {   // two cells and 10^9 blank lines ending in a CR alone (1 GB)
      std::ofstream out(path, std::ios::binary);
      out << "a,b\r";
      writeFill(out, 1'000'000'000, '\r');
      break;
    }
  }
}

void BM_HostileFile(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  state.SetLabel(kHostile[k].name);
  // Built in a child of its own, so that the memory it took is not counted
  // in the reading child's peak (a forked child starts with its parent's).
  const std::string path = tmp("hostile" + std::to_string(k) + kHostile[k].ext);
  if (const pid_t maker = fork(); maker == 0) {
    hostileFile(k, path);
    _exit(0);
  } else {
    waitpid(maker, nullptr, 0);
  }
  state.counters["file_KB"] = fs::file_size(path) / 1024.0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) state.SkipWithError("pipe");
    const pid_t pid = fork();
    if (pid == 0) {   // the child reads the file and reports time and peak memory
      close(fds[0]);
      const auto t0 = std::chrono::steady_clock::now();
      FileColumns fc;
      std::string err;
      const Reader r = kHostile[k].reader;
      const bool ok = r == Reader::Xml   ? readXmlFile(path, fc, err)
                      : r == Reader::Csv ? readCsvFile(path, fc, err)
                                         : readXlsxFile(path, fc, err);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      rusage ru{};
      getrusage(RUSAGE_SELF, &ru);
      const double out[3] = {ms, ru.ru_maxrss / 1024.0, ok ? 1.0 : 0.0};
      if (write(fds[1], out, sizeof out) != sizeof out) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    double in[3] = {0, 0, 0};
    if (read(fds[0], in, sizeof in) != sizeof in) state.SkipWithError("child failed");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    state.SetIterationTime(in[0] / 1000.0);
    state.counters["peak_RSS_MB"] = in[1];
    state.counters["refused"] = in[2] == 0 ? 1 : 0;
  }
  fs::remove(path);
}
BENCHMARK(BM_HostileFile)->DenseRange(0, static_cast<int>(std::size(kHostile)) - 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

QApplication* app() { return benchApp(); }

std::string wideCsv() {
  const std::string path = tmp("wide.csv");
  std::string line;
  for (int j = 1; j <= kMaxSheetCols; ++j) line += (j > 1 ? "," : "") + std::to_string(j % 997) + ".5";
  // the names line and two data rows
  std::ofstream(path, std::ios::binary) << line << "\r\n" << line << "\r\n" << line << "\r\n";
  return path;
}

// The real main window opens the CSV; timed until the window has painted the
// sheet and the chooser.
void BM_OpenWideCsvInTheWindow(benchmark::State& state) {
  app();
  const std::string csv = wideCsv();
  const QString ini = QString::fromStdString(tmp("quobel.ini"));
  QFile::remove(ini);
  QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini);
  zmsg::Recorder answers;   // no modal box may wait for a user here
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<TForm1>(ini);
    f->show();
    serveEvents();
    state.ResumeTiming();
    if (!f->importSheetFile(QString::fromStdString(csv))) state.SkipWithError("import failed");
    f->repaint();
    serveEvents();
    state.PauseTiming();
    if (f->xzjslCheck1->itemCount() != kMaxSheetCols) state.SkipWithError("chooser incomplete");
    f.reset();
    state.ResumeTiming();
  }
  fs::remove(csv);
}
BENCHMARK(BM_OpenWideCsvInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ticking 1,000 of the 16,384 columns and reading them.
void BM_TickAndRead1000WideColumns(benchmark::State& state) {
  const std::string csv = wideCsv();
  FileColumns fc;
  std::string err;
  if (!readCsvFile(csv, fc, err)) state.SkipWithError(err.c_str());
  SheetStore s(101, 152, true);
  ColumnChooser chooser;
  s.chooser = &chooser;
  loadCellsIntoSheet(s, std::move(fc));
  for (auto _ : state) {
    for (int c = 1; c <= kMaxSheetCols; ++c) chooser.untick(c);
    for (int c = 1; c <= kMaxSheetCols; c += 16) chooser.tick(c);
    int n = 0;
    Tcolarr a = readTickedColumns(s, chooser.tickedColumns(), 1, 0, 0, &n);
    if (a.size() != 1024u) {
      state.SkipWithError("wrong shape");
      break;
    }
    benchmark::DoNotOptimize(a);
  }
  fs::remove(csv);
}
BENCHMARK(BM_TickAndRead1000WideColumns)->Unit(benchmark::kMillisecond);

// 100,000 rows x 10 columns of two-decimal values (and a names row): read
// from a CSV file and from a workbook into the sheet.  Goal for the
// workbook: under 0.5 s.
std::string dataCsv() {
  static std::string path;
  if (path.empty()) {
    path = tmp("data_100k.csv");
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 g(5);
    std::normal_distribution<double> d(100, 15);
    for (int c = 1; c <= 10; ++c) out << (c > 1 ? "," : "") << "x" << c;
    out << "\r\n";
    for (int r = 0; r < 100000; ++r) {
      for (int c = 0; c < 10; ++c) {
        out << (c ? "," : "") << dtext::fixed(d(g), 2);
      }
      out << "\r\n";
    }
  }
  return path;
}

void importData(benchmark::State& state, bool xlsx) {
  std::string path = dataCsv(), err;
  if (xlsx) {
    FileColumns fc;
    if (!readCsvFile(path, fc, err)) state.SkipWithError(err.c_str());
    SheetStore s(101, 152, true);
    loadCellsIntoSheet(s, std::move(fc));
    path = tmp("data_100k.xlsx");
    if (!writeXlsxFile(s, path, err)) state.SkipWithError(err.c_str());
  }
  state.counters["file_MB"] = fs::file_size(path) / 1e6;
  for (auto _ : state) {
    FileColumns fc;
    const bool ok = xlsx ? readXlsxFile(path, fc, err) : readCsvFile(path, fc, err);
    if (!ok) {
      state.SkipWithError(err.c_str());
      break;
    }
    SheetStore s(101, 152, true);
    ColumnChooser chooser;
    s.chooser = &chooser;
    loadCellsIntoSheet(s, std::move(fc));
    if (s.cell(10, 100001).empty()) state.SkipWithError("import incomplete");
  }
  if (xlsx) fs::remove(path);
}
void BM_ImportCsv100kx10(benchmark::State& state) { importData(state, false); }
void BM_ImportXlsx100kx10(benchmark::State& state) { importData(state, true); }
BENCHMARK(BM_ImportCsv100kx10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportXlsx100kx10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// A sheet of 4,000,000 cells (a names row and 399,999 rows x 10 columns of
// two-decimal numbers) saved as XML and opened again, each in a child
// process of its own (time and peak memory).  Goal: 3 s each.
void BM_Xml4MCells(benchmark::State& state) {
  const bool save = state.range(0) == 0;
  state.SetLabel(save ? "save" : "reopen");
  const std::string path = tmp("cells4m.xml");
  SheetStore sheet(101, 152, true);
  {
    std::mt19937_64 g(11);
    std::uniform_int_distribution<int> d(0, 99999);
    for (int c = 1; c <= 10; ++c) {
      sheet.setCellRaw(c, 1, "x" + std::to_string(c));
      for (int r = 2; r <= 400'000; ++r) {
        const int v = d(g);
        const std::string cents = std::to_string(100 + v % 100);
        sheet.setCellRaw(c, r, std::to_string(v / 100) + "." + cents.substr(1));
      }
    }
  }
  std::string err;
  if (!save && !writeXmlFile(sheet, path, err)) state.SkipWithError(err.c_str());
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) state.SkipWithError("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const auto t0 = std::chrono::steady_clock::now();
      bool ok;
      if (save) {
        ok = writeXmlFile(sheet, path, err);
      } else {
        FileColumns fc;
        ok = readXmlFile(path, fc, err);
        SheetStore back(101, 152, true);
        if (ok) loadCellsIntoSheet(back, std::move(fc));
        ok = ok && back.cell(10, 400'000) == sheet.cell(10, 400'000);
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      rusage ru{};
      getrusage(RUSAGE_SELF, &ru);
      const double out[3] = {ms, ru.ru_maxrss / 1024.0, ok ? 1.0 : 0.0};
      if (write(fds[1], out, sizeof out) != sizeof out) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    double in[3] = {0, 0, 0};
    if (read(fds[0], in, sizeof in) != sizeof in) state.SkipWithError("child failed");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    if (in[2] == 0) state.SkipWithError("not written or read back");
    state.SetIterationTime(in[0] / 1000.0);
    state.counters["peak_RSS_MB"] = in[1];
  }
  state.counters["file_MB"] = fs::exists(path) ? fs::file_size(path) / 1e6 : 0;
  fs::remove(path);
}
BENCHMARK(BM_Xml4MCells)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
