#pragma once
// The settings window "系统设置".
#include <QFont>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TForm1;

// An up/down control bound to an edit box: each click moves the position one
// step within its range and writes it into the box.
class TForm7UpDown : public QWidget {
  Q_OBJECT
 public:
  TForm7UpDown(QLineEdit* buddy, int min, int max, int position, QWidget* parent);
  int position() const { return pos_; }
  void setPosition(int p);
  void up() { setPosition(pos_ + 1); }
  void down() { setPosition(pos_ - 1); }

 private:
  QLineEdit* buddy_;
  int min_, max_, pos_;
};

class TForm7 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm7(TForm1* owner);

  // Takes a font as if chosen in the font dialog.
  void chooseFont(const QFont& f, const QColor& color);
  bool fontChanged() const { return font_changed; }

  void FormShow();
  void jgztTrackBar1Change(int value);
  void szfontButton1Click();
  // "保存": true when the file was written.
  bool Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  TForm1* main_;
  bool font_changed = false;
  bool filled_ = false;
  QFont chosen_;
  QColor chosen_color_;
  QCheckBox *gnwzCheckBox1, *xsgjlCheckBox1, *cdwzCheckBox1, *zdhCheckBox1, *ckwzCheckBox1;
  QLineEdit* bgLabeledEdit1;
  TForm7UpDown* bgUpDown1;
  QPushButton* szfontButton1;
  QSlider* jgztTrackBar1;
  QLineEdit* jgztEdit1;
  QLineEdit *wsLabeledEdit1, *wsLabeledEdit2, *wsLabeledEdit3;
  TForm7UpDown *wsUpDown1, *wsUpDown2, *wsUpDown3;
  QPushButton *Button1, *Button2;
};
