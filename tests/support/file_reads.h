#pragma once
// A file reader's result in the form a test compares: the list of cells or
// the dense table, made from the columns the reader gives by the conversions
// beside the types.  Left empty when the file is refused.
#include <string>

#include "app/core/files/file_cells.h"

using FileReader = bool (*)(const std::string& path, FileColumns& out, std::string& err);

inline bool readInto(FileReader read, const std::string& path, FileCells& out, std::string& err) {
  out = FileCells{};
  FileColumns fc;
  if (!read(path, fc, err)) return false;
  out = fileCellsOf(fc);
  return true;
}

inline bool readInto(FileReader read, const std::string& path, TextTable& out, std::string& err) {
  out.clear();
  FileColumns fc;
  if (!read(path, fc, err)) return false;
  out = denseTable(fc);
  return true;
}
