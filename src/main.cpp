#include <QApplication>
#include <QDir>
#include <QLocale>

#include "app/ui/tform1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Dates as yyyy-mm-dd and times as hh:mm:ss wherever the program prints them.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  QApplication::setApplicationName("ZorbeltaV11.7");
  TForm1 form(QDir(QApplication::applicationDirPath()).filePath("quobel.ini"));
  // Without its settings file the program has told the user and ends here.
  if (!form.startupOk()) return 1;
  form.show();
  return QApplication::exec();
}
