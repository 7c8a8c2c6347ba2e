#pragma once
// Scripted prompts and small language files for the PhrasePad tests.
#include "PadPrompts.h"
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>

class ScriptedPrompts : public PadPrompts {
public:
    QStringList Errors;
    QStringList Questions;
    std::deque<Answer> Answers;
    std::deque<std::optional<QString>> HintAnswers;
    std::vector<HintRequest> HintRequests;
    QStringList DamageReports;
    bool OpenDamaged = false;
    QStringList DiskQuestions;
    std::deque<DiskAnswer> DiskAnswers;
    std::deque<std::optional<QString>> Paths; // answers of both file pickers

    void ShowError(const QString &text) override { Errors << text; }
    Answer Ask(const QString &text) override
    {
        Questions << text;
        return Next(Answers, Answer::Cancel);
    }
    std::optional<QString> AskHint(const HintRequest &request) override
    {
        HintRequests.push_back(request);
        if (HintAnswers.empty())
            return std::nullopt;
        const bool answered = HintAnswers.front().has_value();
        const QString hint = answered ? *HintAnswers.front() : QString();
        HintAnswers.pop_front();
        return answered ? std::optional<QString>(hint) : std::nullopt;
    }
    bool AskOpenDamaged(const QString &text) override
    {
        DamageReports << text;
        return OpenDamaged;
    }
    DiskAnswer AskChangedOnDisk(const QString &text) override
    {
        DiskQuestions << text;
        return Next(DiskAnswers, DiskAnswer::Cancel);
    }
    std::optional<QString> AskSavePath(const QString &) override { return Next(Paths, std::optional<QString>()); }
    std::optional<QString> AskOpenPath(const QString &) override { return Next(Paths, std::optional<QString>()); }

private:
    // The next scripted answer, or the cautious one when the script has run out.
    template <typename T> static T Next(std::deque<T> &script, T whenEmpty)
    {
        if (!script.empty()) {
            whenEmpty = std::move(script.front());
            script.pop_front();
        }
        return whenEmpty;
    }
};

// Lines joined with CR LF, each one as given (bytes).
inline QByteArray Lines(std::initializer_list<QByteArray> lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// A comps.txt in its own temporary folder.
struct TempLanguageFile {
    QTemporaryDir dir;
    QString path;
    explicit TempLanguageFile(const QByteArray &bytes) : path(dir.filePath("comps.txt"))
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray Read() const
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// English and Russian (charset 204) with a caption, a button with a hint, a combo box with an
// empty item, a tab sheet and 140 messages (LMT3 when asked); Russian leaves row texts as given.
QByteArray TwoLanguageFile(bool lmt3, int russianMessages = 140);
