#include "TranslationWindow.h"
#include "LanguageFileToOpen.h"
#include "AppSettings.h"
#include "InstalledData.h"
#include "Logging.h"
#include "ProgramCommandLine.h"
#include "QtPadPrompts.h"
#include "Rz4mConfig.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    ProgramCommandLine commandLine(QStringLiteral("PhrasePad"),
                                   QStringLiteral("PhrasePad: edits the RZ4M loader's language file comps.txt."));
    commandLine.parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("The language file to open (default: the last one opened, else comps.txt beside the program)."),
        QStringLiteral("[file]"));
    if (const std::optional<int> answered = commandLine.answerEarly(argc, argv))
        return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Language editor");
    QApplication::setApplicationVersion(QStringLiteral(RZ4M_VERSION));
    // The desktop entry's name ties the window to its menu entry and icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.rz4m_modules.phrasepad"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/phrasepad-128.png")));
    if (!commandLine.check(QApplication::arguments()))
        return 2;
    const QString path =
        LanguageFileToOpen(QStringList{QApplication::applicationFilePath()} + commandLine.parser.positionalArguments());
    qCDebug(lcPhrasePad, "language file %s", qUtf8Printable(path));
    QtPadPrompts prompts;
    TranslationWindow form(prompts, QString());
    prompts.SetParent(&form);
    // The installed file, or one that cannot be saved in place, is edited as the user's own copy
    // in the data folder, where the loader looks first.
    form.Editor.InstalledFolder = InstalledDataFolder();
    form.Editor.DataFolder = GetDataFolder();
    QObject::connect(&form.Editor, &PhraseEditor::FileOpened, &RememberLanguageFile);
    form.show();
    // Opened once the window shows, so a damaged file's question has the window behind it.
    form.Editor.Open(path);
    return app.exec();
}
