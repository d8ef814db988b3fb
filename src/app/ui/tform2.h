/*
 * Declares a QWidget window that handles its own show and close events and can filter events of
 * other objects; its two static functions give their strings without an instance.
 */
#pragma once
// The About window.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

class TForm2 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* owner);

  // The maker's home page and the contact address the window shows.
  static QString homePage();
  static QString contactAddress();

  void Button1Click();
  void gwLabel1Click();
  void gwLabel1MouseMove();
  void gwLabel1MouseLeave();
  void gyButton1Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // Null until the child widgets are created.
  QLabel* gyPanel1 = nullptr;
  QLabel* gwLabel1 = nullptr;
  QLineEdit* gyEdit1 = nullptr;
  QToolButton* gyButton1 = nullptr;
  QPushButton* Button1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
};
