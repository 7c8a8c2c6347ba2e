#pragma once
// What a device protocol needs from the wire: a device that comes and goes, output reports
// written one at a time, input reports handed in on the main thread. USB HID is one such wire
// (HidTransport); anything that carries whole reports both ways can be another.
#include <QByteArray>
#include <QObject>
#include <QString>

class ReportTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts looking for the device; Opened comes once it is there. Called once, by the protocol.
    virtual void Open() = 0;
    // Blocking write of one output report; byte 0 is the report ID. False when it was not written.
    virtual bool WriteReport(const QByteArray &report) = 0;

    bool IsOpen() const { return m_open; }
    // What the device says it is (USB product and serial strings); empty while none is open.
    QString ProductName() const { return m_productName; }
    QString SerialNumber() const { return m_serialNumber; }

signals:
    // A device is there (again: a device that takes over from the one before says so too).
    void Opened();
    // One whole input report without its report ID.
    void InputReport(const QByteArray &data);
    // The device went; the transport looks for it again on its own.
    void Unplugged();

protected:
    // The one place a device comes and goes for every transport: its state first, then the signal.
    void AnnounceOpened(const QString &productName, const QString &serialNumber)
    {
        m_open = true;
        m_productName = productName;
        m_serialNumber = serialNumber;
        emit Opened();
    }
    void AnnounceUnplugged()
    {
        m_open = false;
        m_productName.clear();
        m_serialNumber.clear();
        emit Unplugged();
    }

private:
    bool m_open = false;
    QString m_productName;
    QString m_serialNumber;
};
