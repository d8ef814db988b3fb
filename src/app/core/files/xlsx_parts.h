#pragma once
// The workbook's parts and values, shared by the workbook reader and writer
// (for the files of this folder only): the reader's messages, the archive's
// parts inflated within the limits, small parts read with Qt's XML reader
// (a document type declaration and deep nesting refused), the workbook's
// escapes, number formats, dates and times, and number texts.
#include <zip.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <string>

#include "app/core/files/file_reading.h"
#include "app/core/files/xlsx.h"

namespace sheetfiles {

const char* const kNotXlsx = "无法读取Excel文件：文件已损坏或不是xlsx格式的工作簿。";
const char* const kXlsxDtd =
    "无法读取Excel文件：文件含有文档类型定义（DTD），出于安全原因本程序不读取这样的文件。";
const char* const kXlsxBadUtf8 = "无法读取Excel文件：文件中含有无效的UTF-8文本，文件可能已损坏。";
// Serial day numbers of 1900-01-01 .. 9999-12-31 (the dates a workbook can show).
constexpr double kLastSerialDay = 2958466.0;

enum class PartRead { Ok, Missing, Refused };

// A workbook holds a few dozen parts; an archive of more is refused before
// its directory is read.
constexpr long long kMaxZipMembers = 10000;

// The number of members an archive's directory announces (its end record,
// or the Zip64 one), or -1 when the file has no such record.
long long zipMemberCount(const std::string& path);

// Inflates one part of the archive.  The size is checked while inflating
// (an archive may announce any size, or none): a part larger than
// kMaxPartBytes, or one that would take the parts read so far past
// kMaxInflatedBytes (`budget` holds what is left), is refused with `err`
// naming the limit passed; a part that inflates to more than the archive
// announced for it is refused as damaged as soon as it does.
PartRead zipRead(zip_t* z, const char* name, QByteArray& out, long long& budget,
                 std::string& err);

// A part in UTF-8 (no byte-order mark of UTF-16) must be valid UTF-8.
bool partTextValid(const QByteArray& b);

// Decodes the workbook's escapes of characters that XML cannot hold or that
// would be trimmed: _xHHHH_ stands for the UTF-16 unit HHHH (surrogate pairs
// as two escapes), and _x005F_ for a literal underscore, so "_x005F_x0041_"
// is the text "_x0041_".  False for a lone surrogate.
// Decodes the n bytes at p in place (the text only shrinks) and returns its
// new length, or npos for a lone surrogate.
size_t decodeWorkbookEscapesAt(char* p, size_t n);
bool decodeWorkbookEscapes(std::string& s);

// Whether a number format shows a date or time (`timeOnly`: a time of day).
bool isDateCode(const QString& codeIn, bool* timeOnly);
// The time of day of a serial day number as "hh:mm:ss".
std::string timeText(double serial);

// A number cell's text: kept as stored when it is a plain decimal of at most
// 15 significant digits, else the program's number text; with a format of
// fixed decimals ("0.00") short fractions are padded with zeros, as the
// workbook shows them.
std::string numberCellText(const std::string& v, double d, int fixedDecimals);

// The decimals of a plain fixed-decimals number format ("0", "0.00"), or -1.
int fixedDecimalsOf(const QString& code);

// Reads a small XML part with Qt's reader, refusing a document type
// declaration and elements nested deeper than any workbook's; `each` sees
// every token.
template <class F>
bool readPart(const QByteArray& part, std::string& err, F&& each) {
  if (hasDoctype(std::string_view(part.constData(), static_cast<size_t>(part.size())))) {
    err = kXlsxDtd;
    return false;
  }
  QXmlStreamReader x(part);
  size_t depth = 0;
  while (!x.atEnd()) {
    const auto tok = x.readNext();
    if (tok == QXmlStreamReader::DTD) {
      err = kXlsxDtd;
      return false;
    }
    if (tok == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
      err = xmlTooDeep("Excel");
      return false;
    }
    if (tok == QXmlStreamReader::EndElement) --depth;
    if (!each(x, tok)) return false;
  }
  if (x.hasError()) {
    if (err.empty()) err = kNotXlsx;
    return false;
  }
  return true;
}

}  // namespace sheetfiles
