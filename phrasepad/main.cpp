#include "FrRedakt.h"
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Language editor");
    QtPadPrompts prompts;
    TFRForm form(prompts, DefaultLanguageFilePath());
    prompts.SetParent(&form);
    form.show();
    return app.exec();
}
