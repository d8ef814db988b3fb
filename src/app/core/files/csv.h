#pragma once
// CSV files: comma-separated, RFC 4180 quoting, UTF-8 (a byte-order mark is
// written, and a file that starts with one is read as UTF-8 only; text in
// GB18030 without the mark is also read).  Writing refuses a cell holding a
// NUL, naming it.  A file in the older
// layout of this program (a caption line of empty fields or "C1", "C2", ...,
// and a first field that is empty, "变量" or the row number on every line) is
// recognised and read with that layout.
// The columnar reader reads the bytes in one pass, working out each cell's
// number as it goes; parseCsvLines gives the same cells as a table whose
// lines hold the fields of the file's lines.
#include <string>
#include <string_view>

#include "app/core/files/file_cells.h"

bool parseCsv(std::string_view bytes, FileColumns& out, std::string& err);
bool parseCsvLines(std::string_view bytes, TextTable& out, std::string& err);
std::string csvText(const TextTable& table);
bool readCsvFile(const std::string& path, FileColumns& out, std::string& err);
bool writeCsvFile(const SheetStore& sheet, const std::string& path, std::string& err);
