#pragma once
// The dialogs of the chart options (text, font, colour, file name).  Each goes
// through a replaceable function so that tests can answer it; an empty
// function shows the real dialog.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace chartdlg {

struct Hooks {
  // Input box: the typed text; a cancelled box gives its empty default.
  std::function<QString(QWidget*, const QString& caption, const QString& prompt)> askText;
  // Font dialog: the chosen font, or nothing when cancelled.
  std::function<std::optional<QFont>(QWidget*, const QFont& current)> pickFont;
  // Colour dialog: the chosen colour, or nothing when cancelled.
  std::function<std::optional<QColor>(QWidget*, const QColor& current)> pickColour;
  // Save dialog: the chosen file name ("" when cancelled) and the chosen
  // filter; the dialog itself never asks about overwriting.
  std::function<QString(QWidget*, const QString& filter, QString* chosenFilter)> saveName;
};
Hooks& hooks();

QString askText(QWidget* parent, const QString& caption, const QString& prompt);
std::optional<QFont> pickFont(QWidget* parent, const QFont& current);
std::optional<QColor> pickColour(QWidget* parent, const QColor& current);
QString saveName(QWidget* parent, const QString& filter, QString* chosenFilter);

}  // namespace chartdlg
