/*
 * Answers the editor's PadPrompts questions with modal Qt boxes and file pickers parented to
 * parent_. Each call blocks until the person answers, then turns the button pressed or the path
 * picked into the plain answer the editor expects, so closing a box or cancelling a picker comes
 * back as Cancel, false or no value.
 */
#include "QtPadPrompts.h"
#include "HintDialog.h"
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

void QtPadPrompts::ShowError(const QString &text)
{
    QMessageBox::critical(parent_, "Error", text, QMessageBox::Ok);
}

PadPrompts::Answer QtPadPrompts::Ask(const QString &text)
{
    // Yes is the default button, so Enter answers Yes; Escape or closing the box falls to the
    // default branch as Cancel.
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
    HintDialog dialog(parent_);
    dialog.Prepare(request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.DestinationHint();
}

bool QtPadPrompts::AskOpenDamaged(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, "Damaged language file", text, QMessageBox::NoButton, parent_);
    box.setObjectName("DamagedFileBox");
    QPushButton *open = box.addButton("Open anyway", QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Cancel is the default so Enter never opens a damaged file; anything but a click on open,
    // closing the box included, returns false.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == open;
}

PadPrompts::DiskAnswer QtPadPrompts::AskChangedOnDisk(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, "File changed on disk", text, QMessageBox::NoButton, parent_);
    QPushButton *elsewhere = box.addButton("Save elsewhere...", QMessageBox::AcceptRole);
    QPushButton *overwrite = box.addButton("Overwrite", QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Save elsewhere is the default, so Enter never overwrites the file on disk.
    box.setDefaultButton(elsewhere);
    box.exec();
    if (box.clickedButton() == elsewhere)
        return DiskAnswer::SaveElsewhere;
    if (box.clickedButton() == overwrite)
        return DiskAnswer::Overwrite;
    return DiskAnswer::Cancel;
}

std::optional<QString> QtPadPrompts::AskSavePath(const QString &suggested)
{
    const QString path = QFileDialog::getSaveFileName(parent_, "Save language file as", suggested,
                                                      "Language files (*.txt);;All files (*)");
    // The pickers return an empty string when cancelled, which becomes no value.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> QtPadPrompts::AskOpenPath(const QString &folder)
{
    const QString path = QFileDialog::getOpenFileName(parent_, "Open language file", folder,
                                                      "Language files (*.txt);;All files (*)");
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
