/*
 * Implements PadPrompts with Qt message boxes, each parented to parent_. Ask turns any result
 * other than Yes or No, including a closed box, into Cancel. AskHint runs the TFormH dialog
 * modally and returns its destination hint only when the dialog was accepted.
 */
#include "PadPrompts.h"
#include "HForm.h"
#include <QMessageBox>

void QtPadPrompts::ShowError(const QString &text)
{
    QMessageBox::critical(parent_, "Error", text, QMessageBox::Ok);
}

PadPrompts::Answer QtPadPrompts::Ask(const QString &text)
{
    switch (QMessageBox::question(parent_, "Confirm", text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtPadPrompts::AskHint(const HintRequest &request)
{
    TFormH dialog(parent_);
    dialog.Prepare(request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.DestinationHint();
}
