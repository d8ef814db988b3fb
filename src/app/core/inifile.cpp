/*
 * Keeps a settings file as a list of lines, so that changing one key leaves the text of the other
 * lines alone. load() reads the bytes and hands them to parse(), which marks each line as header,
 * key line or other and notes the section it belongs to. read(), has() and write() find their line
 * through findKey(), and values are taken from the raw line itself. write() edits that line or
 * adds one through insertLine(). save() joins the lines again with text() and replaces the file by
 * a rename.
 */
#include "app/core/inifile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "numeric/decimal_text.h"

namespace {

// A text of blanks alone gives "". Blanks inside stay: " a b\r" becomes "a b".
std::string trim(const std::string& s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Folds A-Z only, byte by byte and independent of the locale. Bytes from 0x80 up, such as those of
// UTF-8 names, must be identical.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<int> iniInt(const std::string& s) {
  const std::string t = trim(s);
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  if (i >= t.size()) return std::nullopt;
  for (size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return std::nullopt;
  long long v = 0;
  // The range is checked in long long before the cast: "2147483647" passes, while "2147483648"
  // gives no value instead of a wrapped int.
  if (!dtext::toInt(t, v) || v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

bool IniFile::load(const std::string& path) {
  path_ = path;
  lines_.clear();
  dirty_ = false;
  // A file that opens but cannot be read to its end (a read error, a folder)
  // counts as unreadable: writing it back would drop every line not read.
  // So does a file far larger than any settings file (a damaged or foreign
  // file): it is not read at all.
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  std::string text;
  char buf[1 << 16];
  size_t got = 0;
  bool failed = false;
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) {
    text.append(buf, got);
    // Checked after each block, so memory stays within the limit plus one 64 KB buffer, however
    // long the file is.
    if (text.size() > kMaxIniBytes) {
      failed = true;
      break;
    }
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  failed = failed || std::ferror(fp) != 0;
  std::fclose(fp);
  if (failed) return false;
  parse(text);
  return true;
}

void IniFile::parse(const std::string& textIn) {
  lines_.clear();
  std::string text = textIn;
  // The mark is taken off so that a "[" right after it is still the first character of its line.
  // text() puts it back.
  bom_ = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (bom_) text.erase(0, 3);
  // One CR LF anywhere decides for CR LF. A lone CR counts only when the text has no LF at all,
  // and empty text gets LF.
  eol_ = text.find("\r\n") != std::string::npos                                  ? "\r\n"
         : text.find('\r') != std::string::npos && text.find('\n') == std::string::npos ? "\r"
                                                                             : "\n";
  std::string current;
  size_t start = 0;
  // Text that ends in a line end adds no empty last line: "a=1\n" gives one Line, and "a=1" gives
  // one with an empty eol.
  while (start < text.size()) {
    // A line ends at LF, CR LF or a lone CR; each line keeps its own ending.
    size_t e = start;
    while (e < text.size() && text[e] != '\n' && text[e] != '\r') ++e;
    std::string raw = text.substr(start, e - start);
    std::string ending;
    if (e < text.size()) {
      if (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
        ending = "\r\n";
      else
        ending = text.substr(e, 1);
    }
    start = e + ending.size();
    Line l;
    l.raw = raw;
    l.eol = ending;
    const std::string t = trim(raw);
    // Text after the "]" is ignored but stays in raw. A line that starts with "[" and has no "]"
    // is neither header nor key line, even if it contains "=".
    if (!t.empty() && t.front() == '[') {
      const auto close = t.find(']');
      if (close != std::string::npos) {
        l.header = true;
        l.section = trim(t.substr(1, close - 1));
        current = l.section;
      }
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
      // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
      const auto eq = t.find('=');
      if (eq != std::string::npos) {
        l.keyline = true;
        l.key = trim(t.substr(0, eq));
        // Key lines before the first header get the section "", and are found under that name.
        l.section = current;
      }
    }
    if (!l.header && !l.keyline) l.section = current;
    lines_.push_back(std::move(l));
  }
}

// The first match wins, so a repeated key is read and changed at its first place. Several sections
// of the same name are searched as if they were one.
int IniFile::findKey(const std::string& section, const std::string& key) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    if (l.keyline && sameName(l.section, section) && sameName(l.key, key))
      return static_cast<int>(i);
  }
  return -1;
}

std::string IniFile::read(const std::string& section, const std::string& key,
                          const std::string& def) const {
  const int i = findKey(section, key);
  if (i < 0) return def;
  const std::string& raw = lines_[i].raw;
  return trim(raw.substr(raw.find('=') + 1));
}

bool IniFile::has(const std::string& section, const std::string& key) const {
  return findKey(section, key) >= 0;
}

void IniFile::write(const std::string& section, const std::string& key,
                    const std::string& value) {
  const int i = findKey(section, key);
  if (i >= 0) {
    Line& l = lines_[i];
    // The whole line is rebuilt, so blanks around the key and "=" go: "a = 1" becomes "a=1". That
    // counts as a change even when the value is the same. The line end is kept.
    const std::string updated = l.key + "=" + value;
    if (l.raw != updated) {
      l.raw = updated;
      dirty_ = true;
    }
    return;
  }
  Line nl;
  nl.keyline = true;
  nl.key = key;
  nl.raw = key + "=" + value;
  dirty_ = true;
  // After the last non-blank line of the first section of that name.
  int header = -1;
  for (size_t j = 0; j < lines_.size(); ++j)
    if (lines_[j].header && sameName(lines_[j].section, section)) {
      header = static_cast<int>(j);
      break;
    }
  if (header < 0) {
    Line h;
    h.header = true;
    h.section = section;
    h.raw = "[" + section + "]";
    // The header must go in before the key, since both are added at the current end.
    insertLine(lines_.size(), h);
    nl.section = section;
    insertLine(lines_.size(), nl);
    return;
  }
  nl.section = lines_[header].section;
  // With the lines "[A]", "x=1", "" and "[B]", a new key of A goes to index 2: after "x=1" and
  // before the blank line that separates the sections.
  size_t at = header + 1;
  for (size_t j = header + 1; j < lines_.size() && !lines_[j].header; ++j)
    if (!trim(lines_[j].raw).empty()) at = j + 1;
  insertLine(at, nl);
}

void IniFile::insertLine(size_t at, Line l) {
  // A new line takes the file's usual ending.  Added after a last line that
  // has none, it moves that state to the new end.
  l.eol = eol_;
  // Without this, a key added after a last line "a=1" would run into it as "a=1b=2". Now "a=1"
  // gets the line end and "b=2" is left without one.
  if (at == lines_.size() && !lines_.empty() && lines_.back().eol.empty()) {
    lines_.back().eol = eol_;
    l.eol.clear();
  }
  lines_.insert(lines_.begin() + static_cast<long>(at), std::move(l));
}

std::string IniFile::text() const {
  std::string s = bom_ ? "\xEF\xBB\xBF" : "";
  for (const Line& l : lines_) s += l.raw + l.eol;
  return s;
}

bool IniFile::save() const { return save(path_); }

// The temporary file lies in the target's folder because rename cannot cross file systems. The
// process number in its name keeps two running programs from writing to the same one.
bool IniFile::save(const std::string& path) const {
  if (path.empty()) return false;
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path tmp = target;
  tmp += ".tmp" + std::to_string(::getpid());
  const std::string data = text();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    // write may take fewer bytes than offered, so the loop goes on from `done`. A call interrupted
    // by a signal is repeated.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // an incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // Keep the permissions of the existing file.
  std::error_code ec;
  // Failing to copy the permissions does not make the save fail.
  if (ok && fs::exists(target, ec)) {
    const auto perms = fs::status(target, ec).permissions();
    if (!ec) fs::permissions(tmp, perms, ec);
  }
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  // After a failure the target still has its old content, and the temporary file is removed.
  if (!ok) fs::remove(tmp, ec);
  return ok;
}
