#pragma once
// XML files: a document with a format version and the column, row and text
// of every non-empty cell.  A document type declaration, an invalid position
// or text is refused; writing refuses a control character, naming the cell.
#include <string>

#include "app/core/files/file_cells.h"

bool readXmlFile(const std::string& path, FileColumns& out, std::string& err);
bool writeXmlFile(const SheetStore& sheet, const std::string& path, std::string& err);
