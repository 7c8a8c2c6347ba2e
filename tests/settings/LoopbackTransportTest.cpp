// The module protocol over another wire than USB HID: a local socket that carries the reports as
// bytes, with a virtual module at its far end. A reading over it reads what one over the
// simulated HID reads.
#include "ReportTransport.h"
#include "SimulatedModuleFixture.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

namespace {

// On the byte stream every report goes as one length byte and the report; the device's first
// frame names it ("product\nserial").
QByteArray Frame(const QByteArray &bytes)
{
    return char(quint8(bytes.size())) + bytes;
}

// Whole frames taken off the front of buffer.
QList<QByteArray> TakeFrames(QByteArray &buffer)
{
    QList<QByteArray> frames;
    while (!buffer.isEmpty() && buffer.size() > quint8(buffer[0])) {
        const int length = quint8(buffer[0]);
        frames << buffer.mid(1, length);
        buffer.remove(0, 1 + length);
    }
    return frames;
}

// The host's end: a transport over a local socket.
class LocalSocketTransport : public ReportTransport {
public:
    explicit LocalSocketTransport(QString serverName) : m_serverName(std::move(serverName))
    {
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            for (const QByteArray &frame : TakeFrames(m_buffer)) {
                if (IsOpen()) {
                    emit InputReport(frame);
                } else {
                    const QList<QByteArray> names = frame.split('\n');
                    AnnounceOpened(QString::fromLatin1(names.value(0)), QString::fromLatin1(names.value(1)));
                }
            }
        });
        connect(&m_socket, &QLocalSocket::disconnected, this, [this] {
            if (IsOpen())
                AnnounceUnplugged();
        });
    }

    void Open() override { m_socket.connectToServer(m_serverName); }

    bool WriteReport(const QByteArray &report) override
    {
        if (m_socket.state() != QLocalSocket::ConnectedState)
            return false;
        const QByteArray frame = Frame(report);
        const bool written = m_socket.write(frame) == frame.size();
        m_socket.flush();
        return written;
    }

private:
    QString m_serverName;
    QLocalSocket m_socket;
    QByteArray m_buffer;
};

// The far end: a virtual module behind a local server, reached by nothing but the socket.
class ModuleBehindSocket : public QObject {
public:
    ModuleBehindSocket(VirtualModule &module, const QString &serverName) : m_module(module)
    {
        m_server.listen(serverName);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            const HidDeviceInfo identity = m_module.Identity();
            m_socket->write(Frame(identity.ProductName.toLatin1() + '\n' + identity.SerialNumber.toLatin1()));
            connect(m_socket, &QLocalSocket::readyRead, this, [this] {
                m_buffer += m_socket->readAll();
                for (const QByteArray &report : TakeFrames(m_buffer))
                    m_module.OutputReport(report);
            });
            connect(&m_module, &VirtualHidDevice::InputReport, m_socket,
                    [this](const QByteArray &data) { m_socket->write(Frame(data)); });
            m_module.OpenDirectly();
        });
    }

    bool Listening() const { return m_server.isListening(); }
    // The cable pulled.
    void Disconnect()
    {
        m_module.CloseDirectly();
        if (m_socket)
            m_socket->disconnectFromServer();
    }

private:
    VirtualModule &m_module;
    QLocalServer m_server;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_buffer;
};

class LoopbackTransport : public SimulatedModuleFixture {
protected:
    // Every setting the trees show, a line each: function, checked, caption and value.
    std::string Settings()
    {
        QStringList shown;
        for (ParamTree *tree : {&trees.VT(), &trees.VST2()})
            tree->forEach([&](ParamNode *n) {
                shown << QStringLiteral("%1 %2 %3 %4")
                             .arg(n->Data.Number)
                             .arg(n->Checked)
                             .arg(trees.CellText(n, 0), trees.CellText(n, 1));
            });
        return shown.join(u'\n').toStdString();
    }
};

} // namespace

TEST_F(LoopbackTransport, ReadingOverALocalSocketReadsWhatOneOverHidReads)
{
    module->Profile().Values[0x24] = 10;
    module->Profile().Values[0x30] = 6;
    ASSERT_TRUE(ReadAll());
    const std::string overHid = Settings();
    ASSERT_FALSE(overHid.empty());
    const QString serial = rz->serialNumber(), product = rz->productName();

    // The same module, reached only through the socket.
    VirtualModule far(module->Profile());
    SimBus::Instance().Unplug(module);
    trees.ResetTrees();
    const QString name = QStringLiteral("rz4m-loopback-") + QUuid::createUuid().toString(QUuid::Id128);
    ModuleBehindSocket farEnd(far, name);
    ASSERT_TRUE(farEnd.Listening());
    module = &far;
    BuildSide(new LocalSocketTransport(name));
    EXPECT_EQ(rz->serialNumber().toStdString(), serial.toStdString());
    EXPECT_EQ(rz->productName().toStdString(), product.toStdString());

    ASSERT_FALSE(trees.TreeLoaded());
    ASSERT_TRUE(ReadAll());
    EXPECT_TRUE(trees.TreeLoaded());
    EXPECT_EQ(Settings(), overHid);
    EXPECT_FALSE(BusCommands(0x38).empty());   // the read-out's requests went over the socket

    // The wire going away is the module unplugged.
    QSignalSpy disconnected(rz, &TRZ4M::OnDisconnect);
    farEnd.Disconnect();
    ASSERT_TRUE(disconnected.wait(2000));
    EXPECT_FALSE(rz->isConnected());
}
