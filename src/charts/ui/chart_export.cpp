#include "charts/ui/chart_export.h"
#include "charts/ui/chart_render.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace chartio {

Format formatOf(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "bmp") return Format::Bmp;
  if (ext == "jpg" || ext == "jpeg") return Format::Jpeg;
  if (ext == "png") return Format::Png;
  if (ext == "svg") return Format::Svg;
  return Format::None;
}

QString saveFilter() { return "BMP图片(*.bmp);;JPEG图片(*.jpg *.jpeg);;PNG图片(*.png);;SVG矢量图(*.svg)"; }

QString extensionOfFilter(const QString& filter) {
  const int star = filter.indexOf("*.");
  if (star < 0) return {};
  int end = star + 2;
  while (end < filter.size() && filter[end].isLetterOrNumber()) ++end;
  return filter.mid(star + 1, end - star - 1);
}

namespace {

struct TextRun {
  QString attrs;      // the element's attributes but x
  double x = 0, endX = 0;
  QString y;
  QString raw;        // the text as written (escaped)
  QString text;       // the text itself
  qsizetype from = 0, to = 0;   // where the element stands in the document
};

QString attribute(const QString& attrs, const QString& name) {
  const QRegularExpression re("\\b" + QRegularExpression::escape(name) + "=\"([^\"]*)\"");
  const QRegularExpressionMatch m = re.match(attrs);
  return m.hasMatch() ? m.captured(1) : QString();
}

// (the escapes of XML are those of the chart's rich text)
QString unescaped(const QString& s) { return plainFromRich(s); }

double number(const QString& s) {
  bool ok = false;
  const double v = QLocale::c().toDouble(s, &ok);
  return ok ? v : 0;
}

// The font a text element names, at the resolution the document was written.
QFont fontOf(const QString& attrs, double dpi) {
  QFont f(attribute(attrs, "font-family"));
  const double px = number(attribute(attrs, "font-size"));
  if (px > 0) f.setPointSizeF(px * 72.0 / dpi);
  const int weight = static_cast<int>(number(attribute(attrs, "font-weight")));
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  f.setItalic(attribute(attrs, "font-style") == "italic");
  return f;
}

// The fonts Qt draws a text with, in order of use, then a generic family.
QString familiesFor(const QString& text, const QFont& f) {
  QTextLayout layout(text, f);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList names;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QString n = run.rawFont().familyName();
    if (!n.isEmpty() && !names.contains(n)) names << n;
  }
  names << "sans-serif";
  for (QString& n : names)
    if (n.contains(' ') && n != "sans-serif") n = "'" + n + "'";
  return names.join(", ");
}

// Qt's SVG writer breaks a text into runs where the script changes (Chinese
// next to digits), each placed where Qt's own fonts end the run before; a
// program that picks other fonts then draws the runs apart or overlapping.
// Runs of one text (one after another on the same line with the same look,
// each starting where the one before ends) become one element holding the
// whole text, which names the fonts Qt drew it with and then a generic family.
QByteArray joinTextRuns(const QByteArray& svg, double dpi) {
  const QString doc = QString::fromUtf8(svg);
  static const QRegularExpression textRe("<text\\b([^>]*)>([^<]*)</text>");
  static const QRegularExpression xRe("\\bx=\"([^\"]*)\"");
  std::vector<std::vector<TextRun>> texts;   // runs joined into one text each
  QRegularExpressionMatchIterator it = textRe.globalMatch(doc);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    TextRun r;
    QString attrs = m.captured(1);
    const QRegularExpressionMatch xm = xRe.match(attrs);
    r.x = xm.hasMatch() ? number(xm.captured(1)) : 0;
    attrs.remove(xRe);
    r.attrs = attrs.simplified();
    r.y = attribute(attrs, "y");
    r.raw = m.captured(2);
    r.text = unescaped(r.raw);
    r.from = m.capturedStart();
    r.to = m.capturedEnd();
    r.endX = r.x + QFontMetricsF(fontOf(r.attrs, dpi)).horizontalAdvance(r.text);
    if (!texts.empty()) {
      const TextRun& last = texts.back().back();
      const bool adjacent = doc.mid(last.to, r.from - last.to).trimmed().isEmpty();
      if (adjacent && last.attrs == r.attrs && last.y == r.y && std::fabs(r.x - last.endX) < 1.0) {
        texts.back().push_back(r);
        continue;
      }
    }
    texts.push_back({r});
  }
  QString out;
  out.reserve(doc.size());
  qsizetype at = 0;
  for (const auto& runs : texts) {
    const TextRun& first = runs.front();
    QString raw, text;
    for (const TextRun& r : runs) {
      raw += r.raw;
      text += r.text;
    }
    out += doc.mid(at, first.from - at);
    QString attrs = doc.mid(first.from + 5, doc.indexOf('>', first.from) - first.from - 5);
    static const QRegularExpression familyRe("\\bfont-family=\"[^\"]*\"");
    attrs.replace(familyRe, "font-family=\"" + familiesFor(text, fontOf(first.attrs, dpi)).toHtmlEscaped() + "\"");
    out += "<text" + attrs + ">" + raw + "</text>";
    at = runs.back().to;
  }
  out += doc.mid(at);
  return out.toUtf8();
}

}  // namespace

namespace {

// A picture of the chart is the chart at its whole size, scrolled parts
// included, so that its names and marks are as large as on the screen (a
// dendrogram of many leaves is several screens long).  Only a chart longer
// than this, or larger than this many pixels in all, is scaled down to it:
// past them a bitmap takes hundreds of megabytes, and the raster engine
// draws no farther than 32,767 pixels.
constexpr int kLongestSide = 16384;
constexpr double kMostPixels = 50e6;

QSize pictureSize(const QChartView* view) {
  QSize s = view->size().expandedTo(QSize(1, 1));
  if (std::max(s.width(), s.height()) > kLongestSide) s.scale(kLongestSide, kLongestSide, Qt::KeepAspectRatio);
  const double pixels = static_cast<double>(s.width()) * s.height();
  if (pixels > kMostPixels) {
    const double k = std::sqrt(kMostPixels / pixels);
    s = QSize(std::max(1, static_cast<int>(s.width() * k)), std::max(1, static_cast<int>(s.height() * k)));
  }
  return s;
}

void drawChart(QChartView* view, QPainter& p, const QSize& size) {
  p.setRenderHints(view->renderHints());
  view->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), view->viewport()->rect());
}

QImage picture(QChartView* view) {
  const QSize size = pictureSize(view);
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  drawChart(view, p, size);
  p.end();
  return img;
}
}  // namespace

bool writeChart(QChartView* view, const QString& path, Format f) {
  if (!view) return false;
  switch (f) {
    case Format::None: return false;
    case Format::Bmp: return picture(view).save(path, "BMP");
    case Format::Jpeg: return picture(view).save(path, "JPG", 95);
    case Format::Png: return picture(view).save(path, "PNG");
    case Format::Svg: {
      // Written to memory first: the texts are joined before the file is.
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      // Declared at the screen's resolution, so the drawing's size and its
      // font sizes are those of the chart on the screen.
      const int dpi = view->logicalDpiX() > 0 ? view->logicalDpiX() : 96;
      const QSize size = pictureSize(view);
      QSvgGenerator gen;
      gen.setOutputDevice(&buffer);
      gen.setResolution(dpi);
      gen.setSize(size);
      gen.setViewBox(QRect(QPoint(0, 0), size));
      gen.setTitle(view->chart() ? view->chart()->title() : QString());
      QPainter p;
      if (!p.begin(&gen)) return false;
      drawChart(view, p, size);
      if (!p.end()) return false;
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly)) return false;
      const QByteArray svg = joinTextRuns(buffer.data(), dpi);
      return file.write(svg) == svg.size() && file.commit();
    }
  }
  return false;
}

void copyChart(QChartView* view) {
  if (!view) return;
  QApplication::clipboard()->setImage(picture(view));
}

}  // namespace chartio
