// The language file that ships with the loader.
#include "FormTranslation.h"
#include "LanguageEngine.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

class CompsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageEngine::Reset();
        LanguageFileError error;
        // An ASSERT that fails in SetUp ends the test before its body runs.
        ASSERT_TRUE(LanguageEngine::LoadLanguageFile(RZ4M_SOURCE_DIR "/data/comps.txt", &error)) << error.Text().toStdString();
    }
    const LanguageList &languages = LanguageEngine::Languages();
};

TEST_F(CompsFile, EnglishFirstThenRussianAndLithuanian)
{
    // The languages are listed in the order the file gives them.
    ASSERT_EQ(languages.size(), 3);
    EXPECT_EQ(languages[0].Name, "English");
    EXPECT_EQ(languages[1].Charset, 204);
    EXPECT_EQ(languages[2].Charset, 186);
    // Each language decodes through its own code page.
    const QString yes[] = {"Yes", QString::fromUtf8("Да"), "Taip"};
    const QString pages[] = {"Log", QString::fromUtf8("Журнал"), QString::fromUtf8("Žurnalas")};
    for (int i = 0; i < 3; ++i) {
        // Applying a language switches both the messages and the current code page that the
        // decoding below relies on.
        ASSERT_TRUE(LanguageEngine::ApplyLanguage(languages[i].Name, {}));
        EXPECT_EQ(WideMess(38), yes[i]);
        const ComponentRecord *log = nullptr;
        // Only the first form's components are searched; if LogPage occurred twice, the last match
        // would be kept.
        for (const ComponentRecord &k : languages[i].Forms[0].Components)
            if (k.Name == "LogPage")
                log = &k;
        ASSERT_NE(log, nullptr);
        // Component text is kept as raw bytes and is decoded here through the code page of the
        // language just applied.
        EXPECT_EQ(AnsiToWide(log->Text, LanguageEngine::CurrentCodePage()), pages[i]);
    }
}

TEST_F(CompsFile, EveryLanguageHoldsTheSameRecordsInTheSameOrder)
{
    const LanguageRecord &first = languages[0];
    for (const LanguageRecord &lang : languages) {
        // Sizes and names are compared position by position, so a record present in only one
        // language shows up as a mismatch at its index.
        ASSERT_EQ(lang.Messages.size(), first.Messages.size()) << lang.Name.constData();
        ASSERT_EQ(lang.Forms.size(), first.Forms.size());
        for (int f = 0; f < lang.Forms.size(); ++f) {
            EXPECT_EQ(lang.Forms[f].Name, first.Forms[f].Name);
            EXPECT_FALSE(lang.Forms[f].Caption.isEmpty());
            ASSERT_EQ(lang.Forms[f].Components.size(), first.Forms[f].Components.size());
            for (int c = 0; c < lang.Forms[f].Components.size(); ++c) {
                EXPECT_EQ(lang.Forms[f].Components[c].Name, first.Forms[f].Components[c].Name);
                EXPECT_EQ(lang.Forms[f].Components[c].ClassName, first.Forms[f].Components[c].ClassName);
                EXPECT_FALSE(lang.Forms[f].Components[c].Text.isEmpty());
            }
        }
    }
}

TEST_F(CompsFile, HoldsEveryMessageTheLoaderShows)
{
    // The list covers 26, 27, 47, 33 to 42, and 52 to 255.
    QList<int> numbers = {26, 27, 47};
    for (int n = 33; n <= 42; ++n)
        numbers << n;
    // 67..85 are "Last events" codes 0..18; codes above 18 show their own number, up to 255.
    for (int n = 52; n <= 255; ++n)
        numbers << n;
    for (const LanguageRecord &lang : languages) {
        // Messages are numbered from 1, and message n is stored at index n-1, so at least 255
        // entries keep index 254 in range.
        ASSERT_GE(lang.Messages.size(), 255);
        for (int n : numbers)
            EXPECT_FALSE(lang.Messages[n - 1].isEmpty()) << lang.Name.constData() << " message " << n;
    }
}

TEST_F(CompsFile, NamesTheLoaderForms)
{
    // Only the first language's form names are gathered; the other languages match them by the
    // test above.
    QSet<QByteArray> forms;
    for (const FormRecord &f : languages[0].Forms)
        forms << f.Name;
    EXPECT_EQ(forms, (QSet<QByteArray>{"Form1", "ProgressForm", "Form7", "RestoreForm", "DownloadForm", "EachModuleForm"}));
    QSet<QByteArray> components;
    for (const ComponentRecord &k : languages[0].Forms[0].Components)
        components << k.Name;
    // These components are filled in by code, so the file must not carry them.
    for (const char *name : {"PC1", "TntLabel2", "ComboBox6"})
        EXPECT_FALSE(components.contains(name)) << name << " is set by code, not by the language file";
    for (const char *name : {"Button1", "Button11", "TntButton21", "TntButton19", "TntCheckBox27", "CheckBox1",
                             "CheckBox12", "TntLabel65", "TntLabel68", "TntLabel78", "VrUserLed28", "LogPage"})
        EXPECT_TRUE(components.contains(name)) << name;
}

} // namespace
