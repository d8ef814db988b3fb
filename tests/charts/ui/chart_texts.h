#pragma once
// The texts a chart shows, as the user sees them: every visible text item of
// the chart view's scene (titles, axis names and labels, legend entries,
// value marks of the chart library) with where it stands in the view.
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QList>
#include <QRectF>
#include <QString>

struct ShownText {
  QString text;
  QRectF rect;   // in view coordinates
  qreal rotation = 0;
};

inline QList<ShownText> shownTexts(QChartView* v) {
  QList<ShownText> out;
  for (QGraphicsItem* it : v->scene()->items()) {
    if (!it->isVisible()) continue;
    QString t;
    if (auto* x = dynamic_cast<QGraphicsTextItem*>(it)) t = x->toPlainText();
    else if (auto* y = dynamic_cast<QGraphicsSimpleTextItem*>(it)) t = y->text();
    else continue;
    if (t.trimmed().isEmpty()) continue;
    // hidden when an ancestor is hidden
    bool shown = true;
    for (QGraphicsItem* p = it->parentItem(); p; p = p->parentItem()) shown = shown && p->isVisible();
    if (!shown) continue;
    out.push_back({t, v->mapFromScene(it->sceneBoundingRect()).boundingRect(), it->rotation()});
  }
  return out;
}

// The shown texts that equal `text` (ignoring invisible joiners).
inline QList<ShownText> textsEqual(QChartView* v, const QString& text) {
  QList<ShownText> out;
  for (const ShownText& s : shownTexts(v)) {
    QString t = s.text;
    t.remove(QChar(0x200B)).remove(QChar(0x200C)).remove(QChar(0x200D)).remove(QChar(0x2060));
    if (t == text) out << s;
  }
  return out;
}
