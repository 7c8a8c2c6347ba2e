/*
 * Connects the Templates page's History and each-module buttons to the main window's parts, and
 * serves the history recorder as its car-step description. Open shows the modal history dialog,
 * with the current reading when one is valid. WriteAgain reloads a record's settings as a template
 * and presses Save. WriteToEachModule picks a template and starts its run in a dialog that deletes
 * itself.
 */
#include "WindowHistory.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "EachModuleDialog.h"
#include "HistoryDialog.h"
#include "HistoryTexts.h"
#include "LanguageEngine.h"
#include "Main.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ModuleStack.h"
#include "ParameterTrees.h"
#include "SettingsPages.h"
#include "Templates.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>

WindowHistory::WindowHistory(TForm1 &window, TemplatesPage &page) : QObject(&window), window_(window)
{
    // Registered at once, so writes recorded by the stack can ask CarStepText for the car step.
    window_.Stack->Recorder.SetCarStep(this);
    connect(&page, &TemplatesPage::historyClicked, this, &WindowHistory::Open);
    connect(&page, &TemplatesPage::eachModuleClicked, this, &WindowHistory::WriteToEachModule);
}

void WindowHistory::WriteToEachModule()
{
    const QString path = window_.Templates->PickTemplate();
    if (path.isEmpty())
        return;
    auto *dialog = new EachModuleDialog(*window_.Stack, *window_.Trees, path, &window_);
    // The dialog is not modal and deletes itself on close, so nothing here keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->Run.Start();
}

QString WindowHistory::CarStepText() const
{
    if (!window_.Car)
        return {};
    const CarChoice choice = window_.Car->Choice();
    if (choice.mode == CarChoice::Mode::Auto)
        return WideMess(CarAutoMessage);
    if (choice.mode != CarChoice::Mode::Manual || !choice.program)
        return {};
    const QString pair = QString::number(choice.program->first) + u'/' + QString::number(choice.program->second);
    // Program 3 and 12 gives 3/12. With a car name, the result is the name followed by (3/12).
    return choice.carName.isEmpty() ? pair : choice.carName + QStringLiteral(" (") + pair + u')';
}

SettingsSheet WindowHistory::CurrentSheet() const
{
    const ModuleLink *link = window_.Links->Active();
    SettingsSheet::About about;
    about.module = link ? link->Identity() : QString();
    about.firmware = link && link->FirmwareVersion() ? QString::number(*link->FirmwareVersion()) : QString();
    about.date = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // The car the module has learned, as the car page's "Btr:" label shows it.
    about.car = window_.Trees->LearnedValid() ? window_.Trees->LearnedText() : CarStepText();
    return SettingsSheet::Make(*window_.Trees, window_.Trees->ModuleMap(), {}, about);
}

void WindowHistory::Open()
{
    const ModuleLink *link = window_.Links->Active();
    std::optional<SettingsSheet> current;
    // Without an active module or a valid module map there is no current sheet, and the dialog
    // gets none.
    if (link && window_.Trees->ModuleMapValid())
        current = CurrentSheet();
    HistoryDialog dialog(window_.Stack->JobHistory, *window_.Trees, window_.Dlg(), link ? link->SerialNumber() : QString(),
                         current, &window_);
    connect(&dialog, &HistoryDialog::writeAgainRequested, this, &WindowHistory::WriteAgain);
    dialog.exec();
}

void WindowHistory::WriteAgain(const JobRecord &record)
{
    // As a template would load them, without the PIN; then "Save" with its change list.
    window_.Trees->ResetTrees();
    if (!window_.Templates->TemplateFromBytes(
            AppendMapToTemplate(EmptyTemplateImage(), HistoryTexts::SettingsMap(record), false)))
        return;
    // Reached only when the template loaded, so the record's id is noted before Save runs.
    window_.Stack->Recorder.NoteHistorySource(record.Id);
    window_.saveButton->click();
}
