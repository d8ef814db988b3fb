// The workbook's parts and values (for the workbook reader and writer):
// the archive's parts inflated within the part and total limits (an archive
// of more than kMaxZipMembers members, a part beyond a limit or inflating to
// more than it announced is refused), the workbook's _xHHHH_ escapes (a lone
// surrogate is refused), number formats, dates and times, and number texts.
#include "app/core/files/xlsx_parts.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

#include "app/core/report.h"
#include "app/core/utf8.h"

namespace {

// v in decimal, zero-padded to `width` characters, a minus sign counted
// among them (as "%0*lld" writes it).
std::string padded(long long v, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v));
  std::string digits(buf, r.ptr);
  const int room = width - (v < 0 ? 1 : 0);
  if (static_cast<int>(digits.size()) < room) digits.insert(0, static_cast<size_t>(room) - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

}  // namespace

namespace sheetfiles {
namespace {
std::string plainNumberText(const std::string& v, double d) {
  const size_t n = v.size();
  size_t i = 0;
  if (i < n && v[i] == '-') ++i;
  const size_t intB = i;
  while (i < n && v[i] >= '0' && v[i] <= '9') ++i;
  const size_t intLen = i - intB;
  size_t fracLen = 0;
  bool point = false;
  if (i < n && v[i] == '.') {
    point = true;
    ++i;
    while (i < n && v[i] >= '0' && v[i] <= '9') {
      ++i;
      ++fracLen;
    }
  }
  bool plain = i == n && intLen > 0 && !(point && fracLen == 0) &&
               !(intLen > 1 && v[intB] == '0') && !(point && v[n - 1] == '0');
  if (plain) {
    size_t sig = 0;
    bool started = false;
    for (size_t k = intB; k < n; ++k) {
      if (v[k] == '.') continue;
      if (v[k] != '0') started = true;
      if (started) ++sig;
    }
    if (sig > 15 || !started) plain = false;   // "0" and "-0" go through numtext
  }
  return plain ? v : numtext(d);
}

}  // namespace

// The number of members an archive's directory announces (its end record,
// or the Zip64 one), or -1 when the file has no such record (it is then
// left to the archive library to refuse).
long long zipMemberCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return -1;
  const long long size = static_cast<long long>(in.tellg());
  const long long tail = std::min<long long>(size, 22 + 65535);
  if (tail < 22) return -1;
  std::string b(static_cast<size_t>(tail), '\0');
  in.seekg(size - tail);
  if (!in.read(b.data(), tail)) return -1;
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
  };
  auto u64 = [](const std::string& v, size_t at) {
    unsigned long long x = 0;
    for (int k = 7; k >= 0; --k) x = (x << 8) | static_cast<unsigned char>(v[at + static_cast<size_t>(k)]);
    return x;
  };
  for (size_t at = b.size() - 22 + 1; at-- > 0;) {
    if (b.compare(at, 4, "PK\x05\x06") != 0) continue;
    const long long count = u16(at + 10);
    if (count != 0xFFFF || at < 20 || b.compare(at - 20, 4, "PK\x06\x07") != 0) return count;
    // Zip64: the locator before the end record gives the place of the
    // Zip64 end record, which holds the count in 8 bytes.
    const unsigned long long where = u64(b, at - 20 + 8);
    std::string z(56, '\0');
    if (where > static_cast<unsigned long long>(size) - 56) return count;
    in.clear();
    in.seekg(static_cast<std::streamoff>(where));
    if (!in.read(z.data(), 56) || z.compare(0, 4, "PK\x06\x06") != 0) return count;
    const unsigned long long n64 = u64(z, 32);
    return n64 > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(n64);
  }
  return -1;
}

// Inflates one part of the archive.  The size is checked while inflating
// (an archive may announce any size, or none): a part larger than
// kMaxPartBytes, or one that would take the parts read so far past
// kMaxInflatedBytes (`budget` holds what is left), is refused with `err`
// naming the limit passed; a part that inflates to more than the archive
// announced for it is refused as damaged as soon as it does.
PartRead zipRead(zip_t* z, const char* name, QByteArray& out, long long& budget,
                 std::string& err) {
  out.clear();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, name, 0, &st) != 0) return PartRead::Missing;
  const bool totalFirst = budget < kMaxPartBytes;
  const long long cap = std::min(kMaxPartBytes, budget);
  auto tooLarge = [&] {
    out.clear();
    err = totalFirst ? "无法读取Excel文件：文件中各部件解压后共超过" + std::to_string(kMaxInflatedBytes >> 20) +
                           " MB，超出本程序可读取的上限。"
                     : std::string("无法读取Excel文件：文件中的部件“") + name + "”解压后超过" +
                           std::to_string(kMaxPartBytes >> 20) + " MB，超出本程序可读取的上限。";
    return PartRead::Refused;
  };
  const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
  if (sized && st.size > static_cast<zip_uint64_t>(cap)) return tooLarge();
  zip_file_t* f = zip_fopen(z, name, 0);
  if (!f) {
    err = kNotXlsx;
    return PartRead::Refused;
  }
  auto damaged = [&] {
    zip_fclose(f);
    out.clear();
    err = kNotXlsx;
    return PartRead::Refused;
  };
  if (sized) {
    // Inflated straight into its place; a part that holds more than it
    // declares is damaged.
    out.resize(static_cast<qsizetype>(st.size));
    zip_uint64_t at = 0;
    while (at < st.size) {
      const zip_int64_t k = zip_fread(f, out.data() + at, std::min<zip_uint64_t>(st.size - at, zip_uint64_t{1} << 24));
      if (k <= 0) return damaged();
      at += static_cast<zip_uint64_t>(k);
    }
    char more;
    if (zip_fread(f, &more, 1) != 0) return damaged();
    zip_fclose(f);
    budget -= out.size();
    return PartRead::Ok;
  }
  char buf[1 << 16];
  for (;;) {
    const zip_int64_t k = zip_fread(f, buf, sizeof buf);
    if (k < 0) return damaged();
    if (k == 0) break;
    if (sized && static_cast<zip_uint64_t>(out.size() + k) > st.size) return damaged();
    if (out.size() + k > cap) {
      zip_fclose(f);
      return tooLarge();
    }
    out.append(buf, static_cast<qsizetype>(k));
  }
  zip_fclose(f);
  if (sized && static_cast<zip_uint64_t>(out.size()) != st.size) {
    out.clear();
    err = kNotXlsx;
    return PartRead::Refused;
  }
  budget -= out.size();
  return PartRead::Ok;
}

// A part in UTF-8 (no byte-order mark of UTF-16) must be valid UTF-8.
bool partTextValid(const QByteArray& b) {
  if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
    return true;   // UTF-16: the XML reader decodes and checks it
  return validUtf8(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

// Decodes the workbook's escapes of characters that XML cannot hold or that
// would be trimmed: _xHHHH_ stands for the UTF-16 unit HHHH (surrogate pairs
// as two escapes), and _x005F_ for a literal underscore, so "_x005F_x0041_"
// is the text "_x0041_".  False for a lone surrogate.
// Decodes the n bytes at p in place (the text only shrinks) and returns its
// new length, or npos for a lone surrogate.
size_t decodeWorkbookEscapesAt(char* p, size_t n) {
  if (!std::memchr(p, '_', n)) return n;
  auto hexAt = [&](size_t i, unsigned& v) {
    if (i + 7 > n || p[i] != '_' || p[i + 1] != 'x' || p[i + 6] != '_') return false;
    v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
      const char ch = p[k];
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return true;
  };
  size_t o = 0;
  std::string cpBytes;
  for (size_t i = 0; i < n;) {
    unsigned v = 0;
    if (!hexAt(i, v)) {
      p[o++] = p[i++];
      continue;
    }
    i += 7;
    unsigned long cp = v;
    if (v >= 0xD800 && v <= 0xDBFF) {
      unsigned lo = 0;
      if (!hexAt(i, lo) || lo < 0xDC00 || lo > 0xDFFF) return std::string::npos;
      i += 7;
      cp = 0x10000 + ((static_cast<unsigned long>(v) - 0xD800) << 10) + (lo - 0xDC00);
    } else if (v >= 0xDC00 && v <= 0xDFFF) {
      return std::string::npos;
    }
    cpBytes.clear();
    appendUtf8(cpBytes, static_cast<char32_t>(cp));
    std::memcpy(p + o, cpBytes.data(), cpBytes.size());   // at most 4 bytes for 7 read
    o += cpBytes.size();
  }
  return o;
}

bool decodeWorkbookEscapes(std::string& s) {
  const size_t n = decodeWorkbookEscapesAt(s.data(), s.size());
  if (n == std::string::npos) return false;
  s.resize(n);
  return true;
}

bool isDateCode(const QString& codeIn, bool* timeOnly) {
  QString code;
  bool inQuote = false;
  for (int i = 0; i < codeIn.size(); ++i) {
    const QChar ch = codeIn[i];
    if (ch == '"') {
      inQuote = !inQuote;
      continue;
    }
    if (inQuote) continue;
    if (ch == '\\') {
      ++i;
      continue;
    }
    if (ch == '[') {   // colours, conditions and locale tags
      const int e = codeIn.indexOf(']', i);
      const QString tag = codeIn.mid(i + 1, e - i - 1).toLower();
      if (!tag.isEmpty() && (tag[0] == 'h' || tag[0] == 'm' || tag[0] == 's')) code += tag;
      i = e < 0 ? codeIn.size() : e;
      continue;
    }
    code += ch.toLower();
  }
  if (code.contains("general")) return false;
  const bool hasD = code.contains('d') || code.contains('y');
  const bool hasT = code.contains('h') || code.contains('s');
  const bool hasM = code.contains('m');
  *timeOnly = !hasD && hasT;
  return hasD || hasT || hasM;
}


std::string timeText(double serial) {
  double frac = serial - std::floor(serial);
  long long secs = std::llround(frac * 86400.0);
  if (secs >= 86400) secs = 86399;
  return padded(secs / 3600, 2) + ":" + padded((secs / 60) % 60, 2) + ":" + padded(secs % 60, 2);
}
std::string numberCellText(const std::string& v, double d, int fixedDecimals) {
  std::string t = plainNumberText(v, d);
  if (fixedDecimals <= 0 || t.find_first_of("eE") != std::string::npos) return t;
  const size_t dot = t.find('.');
  const int have = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
  if (have >= fixedDecimals) return t;
  if (dot == std::string::npos) t += '.';
  t.append(static_cast<size_t>(fixedDecimals - have), '0');
  return t;
}

// The decimals of a plain fixed-decimals number format ("0", "0.00"), or -1.
int fixedDecimalsOf(const QString& code) {
  if (code.isEmpty() || code[0] != '0') return -1;
  if (code.size() == 1) return 0;
  if (code[1] != '.' || code.size() < 3) return -1;
  for (qsizetype i = 2; i < code.size(); ++i)
    if (code[i] != '0') return -1;
  return static_cast<int>(code.size() - 2);
}

}  // namespace sheetfiles

std::string excelSerialToDate(double serial, bool date1904) {
  if (!(serial > -1e9 && serial < 1e9)) return std::string();   // no calendar date
  long long days = static_cast<long long>(std::floor(serial));
  // Days since 1970-01-01 of the serial's day.
  long long unixDays;
  if (date1904) {
    unixDays = days + 1462 - 25569;
  } else {
    if (days < 60) ++days;   // serial 60 is the nonexistent 1900-02-29
    unixDays = days - 25569;
  }
  // civil from days (proleptic Gregorian)
  long long z = unixDays + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return padded(y, 4) + "-" + padded(m, 2) + "-" + padded(d, 2);
}
