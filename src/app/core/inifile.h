#pragma once
// A small ini-file reader and writer for the settings file.
//
// Section and key names match without regard to case (ASCII), so "[Options]"
// and "[options]" denote the same section.  Every line the program does not
// change (comments, unknown keys, other sections, blank lines) is kept as it
// was, and changed keys are edited in place.  save() writes the whole file
// to a temporary file beside it and renames that over the original, so the
// file on disk is always either the old or the new version.
#include <optional>
#include <string>
#include <vector>

class IniFile {
 public:
  IniFile() = default;

  // Reads the file.  False when it cannot be opened or read to its end, or
  // is larger than kMaxIniBytes (the object then stays empty; callers must
  // not save it over that file, or the lines not read would be lost).
  bool load(const std::string& path);
  // A settings file holds a few kilobytes; one beyond this is damaged.
  static constexpr size_t kMaxIniBytes = size_t{1} << 20;
  // Parses text directly (used by tests and by load()).
  void parse(const std::string& text);

  // The value of key in section, or `def` when the key is absent.  A key that
  // is present with an empty value reads as "".  Surrounding blanks of the
  // value are dropped.
  std::string read(const std::string& section, const std::string& key,
                   const std::string& def = std::string()) const;
  // True when the key is present in the section.
  bool has(const std::string& section, const std::string& key) const;
  // Sets the key's value.  An existing key keeps its place and spelling; a
  // new key goes to the end of the section; a new section is added at the
  // end of the file with the spelling given.
  void write(const std::string& section, const std::string& key, const std::string& value);

  // The file text as it would be written.
  std::string text() const;
  // Writes the file atomically; false when it cannot be written.
  bool save() const;
  bool save(const std::string& path) const;

  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }

 private:
  struct Line {
    std::string raw;        // the line as read (without the line end)
    std::string eol;        // its line end as read: "\n", "\r\n", "\r" or "" (last line)
    std::string section;    // for a header line: the section name; else ""
    std::string key;        // for a key line: the key; else ""
    bool header = false;
    bool keyline = false;
  };
  // Index of the key line, or -1.
  int findKey(const std::string& section, const std::string& key) const;
  void insertLine(size_t at, Line l);

  std::vector<Line> lines_;
  std::string path_;
  std::string eol_ = "\n";   // the ending of lines the program adds
  bool bom_ = false;
  bool dirty_ = false;
};

// Integer value of a settings text: optional blanks, optional sign, decimal
// digits, optional blanks, and nothing else; no value when it overflows int.
std::optional<int> iniInt(const std::string& s);
