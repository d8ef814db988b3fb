#pragma once
// Data-sheet files: workbook (.xlsx), CSV and XML.
//
// A file's table is placed from the names row on: table row i (from 0) goes
// to sheet row i + 1 and field j (from 0) to column C(j+1).  Readers parse the
// whole file first, so a file that cannot be read leaves the sheet as it was;
// their `err` then receives the Chinese message for the user.  A file that
// holds no cell at all is refused the same way (kNoDataInFile), so importing
// an empty file never wipes the sheet.
#include <string>
#include <string_view>

#include "app/core/sheet_clip.h"
#include "app/core/sheet_store.h"

enum class SheetFileKind { None, Xlsx, Csv, Xml };

// The format chosen by a file name's extension (ASCII letters in any case).
SheetFileKind sheetFileKindOf(const std::string& path);

// Replaces the sheet's cells (columns >= 1) by the table.  The sheet grows to
// hold every cell (and one spare row) and never shrinks; the sheet rules are
// applied to the new columns (gaps above values become "*", data columns are
// ticked), and columns from C3 on that held data before and none now are
// unticked, as a deletion would leave them.
void loadTableIntoSheet(SheetStore& sheet, const TextTable& table);

// True when some cell of the table is not empty.
bool tableHasCells(const TextTable& table);
// The readers' message for a file without any cell: the sheet is kept.
extern const char* const kNoDataInFile;

// The table the files are written from: the names row and the data rows of
// the used columns (C1 to the last used column, rows 1 to the last used row).
TextTable sheetUsedTable(const SheetStore& sheet);

// CSV: comma-separated, RFC 4180 quoting, UTF-8 (a byte-order mark is
// written and skipped; text in GB18030 is also read).  A file in the older
// layout of this program (a caption line of empty fields or "C1", "C2", ...,
// and a first field that is empty, "变量" or the row number on every line) is
// recognised and read with that layout.
bool parseCsv(std::string_view bytes, TextTable& out, std::string& err);
std::string csvText(const TextTable& table);
bool readCsvFile(const std::string& path, TextTable& out, std::string& err);
bool writeCsvFile(const SheetStore& sheet, const std::string& path, std::string& err);

// XML: a document with a format version and the column, row and text of
// every non-empty cell.
bool readXmlFile(const std::string& path, TextTable& out, std::string& err);
bool writeXmlFile(const SheetStore& sheet, const std::string& path, std::string& err);

// Workbook: worksheet 1 is read (shared and inline strings, numbers,
// booleans, error values; numbers in a date format as "yyyy-mm-dd"); values
// are trimmed of blanks and control characters.  Writing puts the used
// table into worksheet 1, numbers as numbers and every other text as a
// string, never as a formula.
bool readXlsxFile(const std::string& path, TextTable& out, std::string& err);
bool writeXlsxFile(const SheetStore& sheet, const std::string& path, std::string& err);

// The date of an Excel serial day number as "yyyy-mm-dd".
std::string excelSerialToDate(double serial, bool date1904);
