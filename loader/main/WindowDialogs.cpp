/*
 * Implements the Dialogs interface with Qt dialogs parented to the window set last, and forwards
 * progress to the ProgressDialog when one was given. Cancelled prompts come back as nullopt, an
 * empty string or -1.
 */
#include "WindowDialogs.h"

#include "ProgressDialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

int WindowDialogs::messageBox(Kind kind, const QString &title, const QString &text, int buttons,
                              const QString &yesText, const QString &noText, const QString &cancelText)
{
    QMessageBox box(parent);
    switch (kind) {
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case Kind::Custom: break;
    }
    box.setWindowTitle(title);
    box.setText(text);
    // Pairs our button flags with Qt's standard buttons. An empty caption keeps Qt's own text, and
    // Ok never gets a caption.
    const struct {
        Button ours;
        QMessageBox::StandardButton qt;
        QString caption;
    } map[] = {{Ok, QMessageBox::Ok, QString()},
               {Yes, QMessageBox::Yes, yesText},
               {No, QMessageBox::No, noText},
               {Cancel, QMessageBox::Cancel, cancelText}};
    for (const auto &m : map) {
        if (!(buttons & m.ours))
            continue;
        QPushButton *b = box.addButton(m.qt);
        if (!m.caption.isEmpty())
            b->setText(m.caption);
    }
    const int result = box.exec();
    // exec returns the standard button that was pressed, which maps back to our flag.
    for (const auto &m : map)
        if (result == m.qt)
            return m.ours;
    // A result that matches no button, such as a closed box, falls back to Cancel if offered, else
    // to No if offered, else to Ok. For example, Yes|No gives No.
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

std::optional<QString> WindowDialogs::askText(const QString &title, const QString &prompt, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString WindowDialogs::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString WindowDialogs::saveFileName(const QString &title, const QString &folder, const QString &filter,
                                    const QString &defaultSuffix)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds defaultSuffix to a typed name that has none.
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

int WindowDialogs::chooseModule(const QStringList &captions)
{
    bool ok = false;
    const QString choice =
        QInputDialog::getItem(parent, QStringLiteral("Select base"), QString(), captions, 0, false, &ok);
    // The list is not editable, so the choice is always one of the captions. With equal captions
    // the first index wins.
    return ok ? int(captions.indexOf(choice)) : -1;
}

void WindowDialogs::showProgress(bool visible)
{
    // Without a progress dialog, progress requests are ignored.
    if (!progress)
        return;
    if (visible)
        progress->ShowProgress();
    else
        progress->HideProgress();
}
