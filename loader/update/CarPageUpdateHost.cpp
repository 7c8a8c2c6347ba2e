/*
 * Links the update check to the main window. CarPageUpdateHost answers the check's questions from
 * the car page's checkbox and the active module link, and shows offers in a single dialog that it
 * creates on first use and deletes itself. ConnectUpdateToCarPage sets the checkbox from
 * Settings.ini and wires the signals between the update flow and the car page.
 */
#include "CarPageUpdateHost.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "ModuleLinks.h"
#include "TUpdateOfferDialog.h"

#include <QCheckBox>

CarPageUpdateHost::CarPageUpdateHost(const CarSelectionFlow &carPage, const ModuleLinks &links, const QWidget &window)
    : carPage_(carPage)
    , links_(links)
    , window_(window)
{
}

CarPageUpdateHost::~CarPageUpdateHost()
{
    // dialog_ is a QPointer, so it is null if the dialog was destroyed elsewhere, and deleting
    // null does nothing.
    delete dialog_;
}

bool CarPageUpdateHost::AutoUpdateChecked() const
{
    return carPage_.View().AutoUpdateCheckBox->isChecked();
}

std::optional<int> CarPageUpdateHost::ModuleFirmware() const
{
    // With no active link there is no firmware to report.
    if (const ModuleLink *link = links_.Active())
        return link->FirmwareVersion();
    return std::nullopt;
}

void CarPageUpdateHost::ShowOffers(const TUpdateOffers &offers)
{
    // An offer that is not made gets a blank text. Whether its panel shows depends only on its
    // link.
    OfferDialog()->ShowOffers(window_.windowTitle(), offers.loaderOffered ? WideMess(92) : QString(), offers.loaderLink,
                              offers.firmwareOffered ? WideMess(93) : QString(), offers.firmwareLink);
}

TUpdateOfferDialog *CarPageUpdateHost::OfferDialog()
{
    if (!dialog_) {
        dialog_ = new TUpdateOfferDialog;
        // Created after the language was chosen: it takes the current one now, later changes reach it
        // like every other window.
        if (const LanguageRecord *language = LanguageEngine::CurrentLanguageRecord())
            LanguageEngine::ApplyLanguage(language->Name, {dialog_});
    }
    return dialog_;
}

void ConnectUpdateToCarPage(UpdateCheckFlow &update, CarSelectionFlow &carPage)
{
    QCheckBox *box = carPage.View().AutoUpdateCheckBox;
    {
        // The blocker keeps the box's signals quiet while it is set from Settings.ini.
        const QSignalBlocker block(box);
        box->setChecked(UpdateCheckFlow::AutoUpdateSetting());
    }
    QObject::connect(box, &QCheckBox::clicked, &update, &UpdateCheckFlow::AutoUpdateBoxClicked);
    // A direct connection, because UpdateThreadDone reloads the list right after emitting this
    // signal. The car page's loading must finish within the emit.
    QObject::connect(&update, &UpdateCheckFlow::carListAboutToReload, &carPage, &CarSelectionFlow::FinishLoadingCarList,
                     Qt::DirectConnection);
    QObject::connect(&update, &UpdateCheckFlow::carListReloaded, &carPage, &CarSelectionFlow::RequestProgramListRefresh);
    QObject::connect(&update, &UpdateCheckFlow::versionCheckDue, &carPage, &CarSelectionFlow::RequestVersionCheck);
    QObject::connect(&carPage, &CarSelectionFlow::versionComparisonDue, &update, &UpdateCheckFlow::CompareVersions);
}
