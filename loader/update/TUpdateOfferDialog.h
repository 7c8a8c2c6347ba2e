#pragma once
// The download offer: a small on-top window with a panel per offered download.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class QUrl;

// Only web addresses are handed to the system: a link from the server must never start a
// program or open a local file.
bool IsDownloadLink(const QString &link);
// Opens an http or https link in the default browser; anything else is refused and logged.
bool OpenDownloadLink(const QString &link);

class TUpdateOfferDialog : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateOfferDialog(QWidget *parent = nullptr);

    // Sets both offers (an empty link hides its panel) and the caption, then shows the dialog
    // centred on the screen without taking it modal.
    void ShowOffers(const QString &caption, const QString &loaderText, const QString &loaderLink,
                    const QString &firmwareText, const QString &firmwareLink);

    // How a link is opened; tests replace it.
    std::function<bool(const QString &)> openLink = OpenDownloadLink;

    QWidget *LoaderPanel;
    QLabel *LoaderLabel;
    QPushButton *LoaderButton;
    QWidget *FirmwarePanel;
    QLabel *FirmwareLabel;
    QPushButton *FirmwareButton;
    QPushButton *CancelButton;

private:
    void downloadClicked(QPushButton *button);
};
