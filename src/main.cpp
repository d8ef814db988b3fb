#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/ui/process_locale.h"
#include "app/ui/tform1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  useProgramLocale();
  // Qt's own dialogs (files, fonts, colours) in Chinese like the rest.
  QTranslator qtText;
  if (qtText.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtText);
  QApplication::setApplicationName("ZorbeltaV11.7");
  TForm1 form(QDir(QApplication::applicationDirPath()).filePath("quobel.ini"));
  // Without its settings file the program has told the user and ends here.
  if (!form.startupOk()) return 1;
  form.show();
  return QApplication::exec();
}
