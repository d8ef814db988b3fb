#pragma once
// Every message box of the program goes through zmsg::show, so that tests can
// intercept the texts and answer the questions.
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace zmsg {

enum class Kind { Info, Warning, Error, Question };

// Receives the text, the kind and the offered buttons; returns the answer.
using Interceptor =
    std::function<QMessageBox::StandardButton(const QString&, Kind, QMessageBox::StandardButtons)>;

// Shows a modal message box (or hands it to the interceptor) and returns the
// button pressed.  Questions offer Yes and No unless other buttons are given.
// The box is captioned `caption`, by default the application's name, and is
// made wide enough to show its whole caption.
QMessageBox::StandardButton show(QWidget* parent, const QString& text, Kind kind = Kind::Info,
                                 QMessageBox::StandardButtons buttons = QMessageBox::NoButton,
                                 const QString& caption = QString());

// The caption of the box being shown (for interceptors; the application's
// name when none was given).
QString currentCaption();

// Like show, for texts that come from outside the program: always shown as
// plain text (never as markup), under `caption` (the program's name when
// empty).
QMessageBox::StandardButton showPlain(QWidget* parent, const QString& text, Kind kind = Kind::Info,
                                      QMessageBox::StandardButtons buttons = QMessageBox::NoButton,
                                      const QString& caption = QString());

// Gives the box's standard buttons their Chinese captions (确定, 取消, 是, 否, ...).
void captionButtons(QMessageBox& box);

// Widens a message box so that its title bar shows the whole caption.
void fitCaption(QMessageBox& box);

// Installs an interceptor (an empty one restores the real boxes).
void setInterceptor(Interceptor f);

// Test helper: while alive, records every message and answers with `answer`.
class Recorder {
 public:
  explicit Recorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
  ~Recorder();
  QStringList texts;
  QStringList captions;   // the caption of each box, beside its text
  QMessageBox::StandardButton answer;
  int count() const { return static_cast<int>(texts.size()); }
  QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
  void clear() {
    texts.clear();
    captions.clear();
  }
};

}  // namespace zmsg
