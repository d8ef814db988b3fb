#pragma once
// A text document drawn whole into a picture at a given text width, for
// comparing how two documents look pixel by pixel.
#include <QImage>
#include <QPainter>
#include <QTextDocument>

inline QImage documentImage(QTextDocument& doc, qreal width) {
  doc.setTextWidth(width);
  QImage img(doc.size().toSize(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  doc.drawContents(&p);
  p.end();
  return img;
}
