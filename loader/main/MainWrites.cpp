// The window's part in a write: "Save", what it locks and what it shows meanwhile.
#include "Main.h"

#include "Logging.h"
#include "AppSettings.h"
#include "BaseLinkFlow.h"
#include "THFLatcher.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "ConnectionSupervision.h"
#include "ConnectionWidgets.h"
#include "Dialogs.h"
#include "EngineStartPage.h"
#include "Hints.h"
#include "InstalledData.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "LanguageFlow.h"
#include "LedWidget.h"
#include "NamedWidgets.h"
#include "LogPage.h"
#include "ModuleLinks.h"
#include "ModuleStack.h"
#include "PageControl.h"
#include "ProgressDialog.h"
#include "ParameterTrees.h"
#include "ParamTreeView.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "ReadOut.h"
#include "SettingsFlows.h"
#include "SettingsPages.h"
#include "StatusTrace.h"
#include "Templates.h"
#include "CarPageUpdateHost.h"
#include "WriteAll.h"
#include "WindowHistory.h"
#include "WriteReview.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// The pages follow editable alone, but Save and Set default also need at least one top-level item
// in either tree. For example, editable with both trees empty leaves the pages enabled and both
// buttons disabled.
void TForm1::SetSettingsEditable(bool editable)
{
    pageControl->setEnabled(editable);
    // Without a description (Functions.csv missing) the trees are empty: there is nothing to write.
    const bool described = Trees->VT().root()->childCount() > 0 || Trees->VST2().root()->childCount() > 0;
    saveButton->setEnabled(editable && described);
    defaultsButton->setEnabled(editable && described);
}

void TForm1::SetWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

void TForm1::SetProgressTitle(const QString &title)
{
    if (Progress)
        Progress->SetTitle(title);
}

void TForm1::StartConnectReading()
{
    Connection->StartReadAll();
}

CarChoice TForm1::Choice() const
{
    return Car ? Car->Choice() : CarChoice{};
}

bool TForm1::SaveSettings()
{
    // The single plan taken here is both shown for confirmation and written, so what was confirmed
    // is what gets written. Cancelling returns false with nothing written and the diagnostic lines
    // kept.
    WritePlan plan = Writer->SavePlan();
    if (!Review->ConfirmSave(plan))
        return false;
    Latcher->ClearDiagnosticLines();
    return Writer->Write(plan);
}

bool TForm1::HasUnsavedEdits()
{
    // There is nothing unsaved without a valid module map, without an active serial, or while Save
    // is disabled. Otherwise a fresh save plan is previewed against the trees.
    if (!Trees->ModuleMapValid() || Writer->ActiveSerial().isEmpty() || !saveButton->isEnabled())
        return false;
    return !WritePreview(*Trees, Writer->SavePlan()).NothingChanges();
}
