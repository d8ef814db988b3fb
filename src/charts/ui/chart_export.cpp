#include "charts/ui/chart_export.h"

#include <QApplication>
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
QImage picture(QChartView* view) {
  QImage img(view->size(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHints(view->renderHints());
  view->render(&p, QRectF(QPointF(0, 0), QSizeF(view->size())), view->viewport()->rect());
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
      QSvgGenerator gen;
      gen.setFileName(path);
      gen.setSize(view->size());
      gen.setViewBox(QRect(QPoint(0, 0), view->size()));
      gen.setTitle(view->chart() ? view->chart()->title() : QString());
      QPainter p;
      if (!p.begin(&gen)) return false;
      p.setRenderHints(view->renderHints());
      view->render(&p, QRectF(QPointF(0, 0), QSizeF(view->size())), view->viewport()->rect());
      return p.end() && QFileInfo(path).size() > 0;
    }
  }
  return false;
}

void copyChart(QChartView* view) {
  if (!view) return;
  QApplication::clipboard()->setImage(picture(view));
}

}  // namespace chartio
