/*
 * Offers downloads in a fixed-size, always-on-top dialog with one panel for the loader and one for
 * the firmware. ShowOffers fills both panels and shows the dialog without making it modal. Each
 * Download button keeps its link in its tooltip. downloadClicked reads the link back and passes it
 * to openLink, which by default opens only http or https addresses that have a host.
 */
#include "TUpdateOfferDialog.h"
#include "Logging.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

bool IsDownloadLink(const QString &link)
{
    // Strict parsing rejects malformed text instead of repairing it. Trimming keeps spaces from a
    // server line from failing the check.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool OpenDownloadLink(const QString &link)
{
    if (!IsDownloadLink(link)) {
        qCWarning(lcUpdate, "download link refused, not an http or https address: %s", qUtf8Printable(link));
        return false;
    }
    // The same trimmed, strict parse as the check, so the address opened is the one checked.
    return QDesktopServices::openUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}

namespace {

// The label stretches and the button sits at the right. Both belong to the panel and are handed
// back through label and button.
QWidget *offerPanel(QWidget *parent, const char *panelName, const char *labelName, const char *buttonName,
                    const QString &design, QLabel **label, QPushButton **button)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(panelName);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    *label = new QLabel(design, panel);
    (*label)->setObjectName(labelName);
    (*label)->setWordWrap(true);
    *button = new QPushButton("Download", panel);
    (*button)->setObjectName(buttonName);
    row->addWidget(*label, 1);
    row->addWidget(*button);
    return panel;
}

} // namespace

TUpdateOfferDialog::TUpdateOfferDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("DownloadForm");
    setFixedSize(400, 150);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    LoaderPanel = offerPanel(this, "LoaderPanel", "LoaderLabel", "LoaderDownloadButton", "Loader", &LoaderLabel, &LoaderButton);
    FirmwarePanel = offerPanel(this, "FirmwarePanel", "FirmwareLabel", "FirmwareDownloadButton", "Firmware", &FirmwareLabel, &FirmwareButton);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    column->addWidget(LoaderPanel);
    column->addWidget(FirmwarePanel);
    column->addStretch(1);
    column->addWidget(CancelButton, 0, Qt::AlignHCenter);
    // The lambdas use the dialog as context, so they are disconnected when it is destroyed.
    connect(LoaderButton, &QPushButton::clicked, this, [this] { downloadClicked(LoaderButton); });
    connect(FirmwareButton, &QPushButton::clicked, this, [this] { downloadClicked(FirmwareButton); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
}

void TUpdateOfferDialog::ShowOffers(const QString &caption, const QString &loaderText, const QString &loaderLink,
                                    const QString &firmwareText, const QString &firmwareLink)
{
    setWindowTitle(caption);
    LoaderLabel->setText(loaderText);
    LoaderButton->setToolTip(loaderLink);
    // A panel with an empty link is hidden, whatever its text.
    LoaderPanel->setVisible(!loaderLink.isEmpty());
    FirmwareLabel->setText(firmwareText);
    FirmwareButton->setToolTip(firmwareLink);
    FirmwarePanel->setVisible(!firmwareLink.isEmpty());
    // Centred on the primary screen. Without one, the dialog stays where it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void TUpdateOfferDialog::downloadClicked(QPushButton *button)
{
    // The button's hint is its link; the dialog stays open.
    const QString link = button->toolTip();
    // Nothing happens for an empty tooltip or when openLink has been set empty.
    if (!link.isEmpty() && openLink)
        openLink(link);
}
