#pragma once
// A text document drawn whole into a picture at a given text width, for
// comparing how two documents look pixel by pixel.
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

// `maxWidth` (when above 0): only the document's left part that wide is
// drawn (a very wide table's picture would take gigabytes).
inline QImage documentImage(QTextDocument& doc, qreal width, int maxWidth = 0) {
  doc.setTextWidth(width);
  QSize size = doc.size().toSize();
  if (maxWidth > 0) size.setWidth(std::min(size.width(), maxWidth));
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  doc.drawContents(&p, maxWidth > 0 ? QRectF(QPointF(0, 0), QSizeF(size)) : QRectF());
  p.end();
  return img;
}
