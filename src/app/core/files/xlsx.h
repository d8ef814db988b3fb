#pragma once
// Workbooks (.xlsx): worksheet 1 is read (shared and inline strings,
// numbers, booleans, error values; numbers in a date format as
// "yyyy-mm-dd"); values are trimmed of blanks and control characters, then
// the workbook's escapes (_xHHHH_) are decoded.  Writing puts the used table
// into worksheet 1, numbers as numbers when they read back as the same text
// (trailing zeros through a fixed-decimals format) and every other text as
// an escaped string, never as a formula.
#include <string>

#include "app/core/files/file_cells.h"

bool readXlsxFile(const std::string& path, FileColumns& out, std::string& err);
bool writeXlsxFile(const SheetStore& sheet, const std::string& path, std::string& err);

// The date of an Excel serial day number as "yyyy-mm-dd".
std::string excelSerialToDate(double serial, bool date1904);
