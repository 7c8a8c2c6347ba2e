#pragma once
// The loader's real dialogs: Qt message boxes with translated titles and button captions,
// the text prompt, file pickers and the progress dialog of the main window.
#include "Dialogs.h"

class ProgressDialog;
class QWidget;

class WindowDialogs : public Dialogs {
public:
    explicit WindowDialogs(QWidget *parentWindow = nullptr) : parent(parentWindow) {}
    void SetParentWindow(QWidget *w) { parent = w; }
    void SetProgressDialog(ProgressDialog *dialog) { progress = dialog; }

    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yesText,
                   const QString &noText, const QString &cancelText) override;
    std::optional<QString> askText(const QString &title, const QString &prompt, const QString &initial) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    int chooseModule(const QStringList &captions) override;
    void showProgress(bool visible) override;

private:
    QWidget *parent = nullptr;
    ProgressDialog *progress = nullptr;
};
