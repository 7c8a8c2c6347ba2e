/*
 * Serves fixed routes and redirects over HTTP/1.0 on a loopback port chosen by the system, from a
 * thread of its own. The constructor starts that thread and blocks on a semaphore until run() has
 * set up the listener and stored its port, so port() and base() are usable as soon as construction
 * returns. Each socket gathers its request in a property until the blank line that ends the
 * headers, counts it, then answers with a 302, the matching route, or a 404 page. The destructor
 * ends the thread's event loop and waits for the thread to finish.
 */
#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the update tests. It runs on its own thread, because
// the code under test may block the test's thread while it downloads.
#include <QByteArray>
#include <QHash>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

class TestHttpServer : public QThread {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        // A hanging route still counts as a request, but the socket stays open with no reply, so
        // the client under test must end on its own timeout.
        bool hang = false; // accept, read the request, never answer
    };

    // Routes are fixed before start(); unknown paths get a 404 page. redirects: path -> Location
    // of a 302 answer.
    explicit TestHttpServer(QHash<QByteArray, Route> routes, QHash<QByteArray, QByteArray> redirects = {})
        : routes_(std::move(routes)), redirects_(std::move(redirects))
    {
        start();
        // Released in run() only after port_ is stored; without this wait, port() could still read
        // 0.
        ready_.acquire();
    }
    ~TestHttpServer() override
    {
        // quit() ends the exec() in run(), whose local server is then destroyed on the server
        // thread before wait() returns.
        quit();
        wait();
    }
    quint16 port() const { return port_; }
    QString base() const { return QString("http://127.0.0.1:%1/files/HJ9Loader/").arg(port_); }
    int requests() const { return requests_; }

protected:
    void run() override
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port; the listen result is not checked.
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // readyRead can deliver a request in several pieces, so the bytes so far are
                    // kept on the socket itself until the header block is complete.
                    const QByteArray request = s->property("request").toByteArray() + s->readAll();
                    s->setProperty("request", request);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    ++requests_;
                    // For "GET /files/HJ9Loader/Updates.txt HTTP/1.0" the second space-separated
                    // field, "/files/HJ9Loader/Updates.txt", is the key for both tables.
                    const QByteArray path = request.split(' ').value(1);
                    if (redirects_.contains(path)) {
                        s->write("HTTP/1.0 302 Found\r\nLocation: " + redirects_.value(path) +
                                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                        return;
                    }
                    answer(s, routes_.value(path, Route{404, "<html><body><h1>404 Not Found</h1></body></html>\r\n"}));
                    // Cleared so that later bytes on the same socket, such as on a hanging route,
                    // start a new request.
                    s->setProperty("request", QByteArray());
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        ready_.release();
        exec();
    }

private:
    static void answer(QTcpSocket *s, const Route &r)
    {
        if (r.hang)
            return;
        // Any status other than 200 gets the reason "Error"; for {404, ""} the Content-Length is
        // 0.
        QByteArray reply = "HTTP/1.0 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error")
                           + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(r.body.size())
                           + "\r\nConnection: close\r\n\r\n" + r.body;
        s->write(reply);
        s->disconnectFromHost();
    }

    QHash<QByteArray, Route> routes_;
    QHash<QByteArray, QByteArray> redirects_;
    QSemaphore ready_;
    // Atomic because port_ and requests_ are written on the server thread and read from the test's
    // thread.
    std::atomic<quint16> port_{0};
    std::atomic<int> requests_{0};
};
