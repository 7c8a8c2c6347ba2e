#include "FrRedakt.h"
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Language editor");
    const QString path = LanguageFileToOpen(QApplication::arguments());
    QtPadPrompts prompts;
    TFRForm form(prompts, QString());
    prompts.SetParent(&form);
    QObject::connect(&form.Editor, &PhraseEditor::FileOpened, &RememberLanguageFile);
    form.show();
    // Opened once the window shows, so a damaged file's question has the window behind it.
    form.Editor.Open(path);
    return app.exec();
}
