#pragma once
// The only way the editor's logic reaches the person. The window installs QtPadPrompts (in the
// widgets library); tests install a scripted one that records what was shown and answers as told.
#include <QString>
#include <optional>
#include <utility>

class PadPrompts {
public:
    enum class Answer { Yes, No, Cancel };
    enum class DiskAnswer { SaveElsewhere, Overwrite, Cancel };
    struct HintRequest {
        QString DestinationName, SourceName;
        QString DestinationHint, SourceHint;
        // Selected in the destination memo when shown (a refused character), else the caret goes last.
        std::optional<std::pair<qsizetype, qsizetype>> Selection;
    };

    virtual ~PadPrompts() = default;
    // An error box with an OK button.
    virtual void ShowError(const QString &text) = 0;
    // A confirmation box with Yes, No and Cancel.
    virtual Answer Ask(const QString &text) = 0;
    // The hint dialog: the new destination hint, or nothing when cancelled.
    virtual std::optional<QString> AskHint(const HintRequest &request) = 0;
    // A warning with "Open anyway" and "Cancel"; true for "Open anyway".
    virtual bool AskOpenDamaged(const QString &text) = 0;
    // The file changed on disk since it was opened: keep both, overwrite, or cancel.
    virtual DiskAnswer AskChangedOnDisk(const QString &text) = 0;
    // File pickers; nothing when cancelled.
    virtual std::optional<QString> AskSavePath(const QString &suggested) = 0;
    virtual std::optional<QString> AskOpenPath(const QString &folder) = 0;
};
