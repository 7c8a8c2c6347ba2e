// A translator's edit in PhrasePad reaches the loader: the edited comps.txt, read by the loader's
// own reader (through rz4m-tool), holds the new Russian text of the "Save" button.
#include "PadTestSupport.h"
#include "PhraseEditor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

TEST(PhrasePadToLoader, RussianEditOfTheShippedFileIsWhatTheLoaderReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("comps.txt");
    // The test edits a copy, so the data file in the source tree stays unchanged.
    ASSERT_TRUE(QFile::copy(QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt"), path));

    // ScriptedPrompts collects any errors shown while editing; the test expects none.
    ScriptedPrompts prompts;
    PhraseEditor editor(prompts);
    ASSERT_TRUE(editor.Open(path));
    const int russian = editor.LanguageNames().indexOf("Russian");
    ASSERT_GE(russian, 0);
    editor.SetDestinationLanguage(russian);
    int row = -1;
    const PadLanguage &first = editor.File.Languages[0];
    // Finds the destination-side row that holds Button1's text in Form1; the form and component
    // names are looked up in the first language through the row's FormIndex and ItemIndex.
    for (int i = 0; i < editor.RowCount(DestinationSide) && row < 0; ++i) {
        const RowData r = editor.Rows(DestinationSide)[size_t(i)];
        if (r.Kind == RowData::ComponentText && first.Form(size_t(r.FormIndex)).Name == "Form1"
            && first.Component(size_t(r.FormIndex), size_t(r.ItemIndex)).Name == "Button1")
            row = i;
    }
    ASSERT_GE(row, 0) << "a row for Form1.Button1";
    const QString newText = QString::fromUtf8("Записать всё");
    ASSERT_TRUE(editor.StoreEdit(row, newText));
    // Marking the next row as kept puts a #Keep line into the Russian section, which the check
    // below confirms is in the saved bytes.
    editor.SetKept(row + 1, true); // a #Keep line in the Russian section: the loader reads past it
    ASSERT_TRUE(editor.Save());
    {
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        ASSERT_TRUE(saved.readAll().contains("\r\n#Keep\t"));
    }
    EXPECT_TRUE(prompts.Errors.isEmpty());

    QProcess tool;
    // The tool prints the languages, with their forms, components and texts, as JSON; the loop
    // picks out the text of Russian Form1.Button1.
    tool.start(QStringLiteral(RZ4M_TOOL_PATH), {"lang", path, "--json"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QJsonArray languages = QJsonDocument::fromJson(tool.readAllStandardOutput()).object()["languages"].toArray();
    QString shown;
    for (const QJsonValue &l : languages) {
        if (l["name"].toString() != "Russian")
            continue;
        for (const QJsonValue &f : l["forms"].toArray())
            if (f["name"].toString() == "Form1")
                for (const QJsonValue &c : f["components"].toArray())
                    if (c["name"].toString() == "Button1")
                        shown = c["text"].toString();
    }
    // shown stays empty if the loader's reader found no such entry.
    EXPECT_EQ(shown, newText);
}
