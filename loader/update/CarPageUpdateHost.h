#pragma once
// The update check on the window: the car page's "Update car list automatically" box, the
// firmware of the module in use, and the offer dialog under the window's caption.
#include "UpdateCheckFlow.h"

#include <QPointer>

class CarSelectionFlow;
class ModuleLinks;
class QWidget;
class TUpdateOfferDialog;

class CarPageUpdateHost : public UpdateCheckHost {
public:
    // window: its caption is the dialog's.
    CarPageUpdateHost(const CarSelectionFlow &carPage, const ModuleLinks &links, const QWidget &window);
    virtual ~CarPageUpdateHost();

    bool AutoUpdateChecked() const override;
    std::optional<int> ModuleFirmware() const override;
    void ShowOffers(const TUpdateOffers &offers) override;

    // Created on first use, in the language chosen by then.
    TUpdateOfferDialog *OfferDialog();

private:
    const CarSelectionFlow &carPage_;
    const ModuleLinks &links_;
    const QWidget &window_;
    QPointer<TUpdateOfferDialog> dialog_;
};

// The update check's ties to the car page: its full car list, the "Update car list
// automatically" box (set from Settings.ini without running the handler), and the deferred work.
void ConnectUpdateToCarPage(UpdateCheckFlow &update, CarSelectionFlow &carPage);
