#include <QApplication>
#include <QDir>

#include "app/ui/tform1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZorbeltaV11.7");
  QApplication::setApplicationDisplayName("ZorbeltaV11.7");
  TForm1 form(QDir(QApplication::applicationDirPath()).filePath("quobel.ini"));
  form.show();
  return QApplication::exec();
}
