// Numbered messages and the translated message box.
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// Builds a header followed by count messages. For example, prefix "e" with count 2 gives
// "$e1\n$e2\n".
QByteArray Messages(const QByteArray &header, int count, const QByteArray &prefix)
{
    QByteArray file = header + "\n";
    for (int n = 1; n <= count; ++n)
        file += "$" + prefix + QByteArray::number(n) + "\n";
    return file;
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageEngine::Reset();
        LanguageFileError error;
        // Message 38 of the second language is "Да" in Windows 1251.
        QByteArray ru = Messages("%Russian\t204\t1", 40, "r");
        // The match includes the newline, so only message 38 is replaced and "$r3\n" cannot match.
        ru.replace("$r38\n", "$\xc4\xe0\n");
        // English is loaded first, so it speaks before any language is applied.
        ASSERT_TRUE(LanguageEngine::LoadLanguageBytes(Messages("%English\t0\t0", 40, "e") + ru, &error));
    }
    ScriptedDialogs dialogs;
};

TEST_F(MessagesTest, NumbersOutsideTheListGiveEmptyText)
{
    EXPECT_EQ(MessageText(1), "e1");
    EXPECT_EQ(MessageText(40), "e40");
    // Numbers are 1-based, so 0, negative numbers and anything above 40 give empty text.
    EXPECT_EQ(MessageText(0), "");
    EXPECT_EQ(MessageText(41), "");
    EXPECT_EQ(MessageText(-1), "");
}

TEST_F(MessagesTest, WideMessDecodesThroughTheCurrentCodePage)
{
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("Russian", {}));
    // MessageText returns the raw file bytes, while WideMess decodes them through the applied
    // language's code page.
    EXPECT_EQ(MessageText(38), "\xc4\xe0");
    EXPECT_EQ(WideMess(38), QString::fromUtf8("Да"));
}

struct BoxCase {
    Dialogs::Kind kind;
    int buttons;
    QString title, yes, no, cancel;
};

TEST_F(MessagesTest, TitleByKindAndCaptionsOnlyForTheButtonsAsked)
{
    // Titles come from messages 37, 34, 35 and 36 depending on the kind, and Custom gets no title.
    // Button captions come from 38, 39 and 40, but only for the buttons requested.
    const BoxCase cases[] = {
        {Dialogs::Kind::Warning, Dialogs::Ok, "e37", "", "", ""},
        {Dialogs::Kind::Error, Dialogs::Ok, "e34", "", "", ""},
        {Dialogs::Kind::Information, Dialogs::Ok, "e35", "", "", ""},
        {Dialogs::Kind::Confirmation, Dialogs::Yes | Dialogs::No, "e36", "e38", "e39", ""},
        {Dialogs::Kind::Confirmation, Dialogs::Yes | Dialogs::No | Dialogs::Cancel, "e36", "e38", "e39", "e40"},
        {Dialogs::Kind::Custom, Dialogs::Ok | Dialogs::Cancel, "", "", "", "e40"},
    };
    for (const BoxCase &c : cases) {
        dialogs.messages.clear();
        // One scripted answer per box, which TranslatedMessageBox must pass back unchanged.
        dialogs.messageAnswers = {Dialogs::No};
        EXPECT_EQ(TranslatedMessageBox(dialogs, "text", c.kind, c.buttons), Dialogs::No);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const auto &shown = dialogs.messages[0];
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.text, "text");
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.yesText, c.yes);
        EXPECT_EQ(shown.noText, c.no);
        EXPECT_EQ(shown.cancelText, c.cancel);
    }
}

TEST_F(MessagesTest, BeforeAnyLanguageIsAppliedTheFirstLanguageSpeaks)
{
    TranslatedMessageBox(dialogs, "x", Dialogs::Kind::Error, Dialogs::Ok);
    // No language has been applied yet, so the title is message 34 of English, the first language
    // read.
    EXPECT_EQ(dialogs.messages[0].title, "e34");
    // With no language at all the built-in English speaks.
    LanguageEngine::Reset();
    TranslatedMessageBox(dialogs, "x", Dialogs::Kind::Error, Dialogs::Ok);
    EXPECT_EQ(dialogs.messages[1].title, "Error");
}

} // namespace
