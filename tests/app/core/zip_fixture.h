#pragma once
// Small workbooks built by hand for the file tests: a zip archive holding the
// given members (a failure throws), deflated at the fastest level, or stored (large members).
#include <zip.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

inline std::string zipTestPath(const std::string& prefix, const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          (prefix + std::to_string(::getpid()) + "_" + name))
      .string();
}

inline void makeZip(const std::string& path, const std::map<std::string, std::string>& members,
                    bool store = false) {
  std::filesystem::remove(path);
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, text] : members) {
    zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
    const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    if (idx < 0) throw std::runtime_error("cannot add " + name);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             store ? 0 : 1);
  }
  if (zip_close(z) != 0) throw std::runtime_error("cannot write " + path);
}

// A workbook whose worksheet 1 is `sheet`, with optional shared strings.
inline void makeWorkbook(const std::string& path, const std::string& sheet,
                         const std::string& shared = {}, const std::string& styles = {},
                         bool store = false) {
  std::map<std::string, std::string> m = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
       "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet}};
  if (!shared.empty()) m["xl/sharedStrings.xml"] = shared;
  if (!styles.empty()) m["xl/styles.xml"] = styles;
  makeZip(path, m, store);
}
