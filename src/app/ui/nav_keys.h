#pragma once
// Keyboard handling of the main window's input pages: the Enter / Up / Down
// chains of the calculator boxes and the guard against letters in number
// boxes.  One application-wide filter that acts only on the main window's
// own boxes.
#include <QObject>

class TForm1;
class QLineEdit;
class QKeyEvent;

class NavKeyFilter : public QObject {
  Q_OBJECT
 public:
  explicit NavKeyFilter(TForm1* form);
  bool eventFilter(QObject* obj, QEvent* ev) override;

  // True when `e` is a plain single-line edit box of the form (not the edit
  // part of a spin box or combo box).
  static bool isPlainEdit(QObject* o);

 private:
  bool chainKey(QObject* box, int key);
  TForm1* f_;
};
