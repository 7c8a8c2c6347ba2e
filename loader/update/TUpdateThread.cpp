/*
 * Fetches text files from the update server and stores them in the data folder. DownloadTextLines
 * checks the address, resolves it to IPv4, checks that the host answers, then runs one GET in its
 * own event loop, following redirects only as RedirectAllowed permits. SaveTextLines writes the
 * lines back with CR LF. TUpdateThread::run fetches the car list, saving it under DownloadName,
 * and then the version file, stopping at the first failure. outcome_ names what was fetched or why
 * the check stopped, and success_ is set only when both files are saved.
 */
#include "TUpdateThread.h"
#include "AppSettings.h"
#include "CarList.h"
#include "FileUtil.h"
#include "Logging.h"
#include "Reachability.h"

#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QTimer>
#include <QUrl>

const char *const DefaultUpdateBaseUrl = "http://support.rz4m-modules.com/files/HJ9Loader/";

QString UpdateBaseUrl()
{
    // A value under "Settings"/"UpdateBaseUrl" replaces the built-in base.
    return ReadSetting("Settings", "UpdateBaseUrl", QString::fromLatin1(DefaultUpdateBaseUrl));
}

namespace {

std::optional<QHostAddress> resolveIPv4(const QString &host, int timeoutMs)
{
    QHostAddress literal;
    // An address literal needs no lookup. An IPv6 literal gives nothing.
    if (literal.setAddress(host))
        return literal.protocol() == QAbstractSocket::IPv4Protocol ? std::optional(literal) : std::nullopt;

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::optional<QHostAddress> found;
    // The callback is tied to this local object, so an answer that arrives after the function
    // returns is dropped.
    QObject context;
    const int id = QHostInfo::lookupHost(host, &context, [&](const QHostInfo &info) {
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && a != QHostAddress(QHostAddress::AnyIPv4)) {
                found = a;
                break;
            }
        loop.quit();
    });
    limit.start(timeoutMs);
    loop.exec();
    // A timer still running means the lookup ended the loop first. found can still be empty when
    // the name has no IPv4 address.
    if (limit.isActive())
        return found;
    QHostInfo::abortHostLookup(id);
    return std::nullopt;
}

// A reply counts as complete when the server answered with a status and the body arrived,
// whatever the status says.
bool exchangeCompleted(QNetworkReply *reply)
{
    if (!reply->isFinished())
        return false;
    const QNetworkReply::NetworkError e = reply->error();
    if (e == QNetworkReply::NoError)
        return true;
    // These two ranges are errors that come from an HTTP status. The status attribute confirms
    // that a response arrived. A 404, for example, gives ContentNotFoundError with status 404,
    // counts as complete and its body is taken. A refused connection does not.
    const bool httpStatusError = (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
                                 || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
    return httpStatusError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

bool RedirectAllowed(const QUrl &from, const QUrl &to)
{
    // The reachability check covered the first host only, and a download never gets less safe.
    const QUrl target = from.resolved(to);
    // "/y" resolves to from's host and passes. "//other/y" fails.
    if (target.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (target.scheme() == "https")
        return true;
    // https to https, http to https and http to http pass. https to http does not.
    return target.scheme() == "http" && from.scheme() == "http";
}

std::optional<QList<QByteArray>> DownloadTextLines(const QString &url, const UpdateTimeouts &timeouts, QString *why)
{
    const auto fail = [why](const QString &reason) -> std::optional<QList<QByteArray>> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || (u.scheme() != "http" && u.scheme() != "https"))
        return fail(QStringLiteral("not an http or https address"));
    const auto address = resolveIPv4(u.host(), timeouts.resolveMs);
    if (!address || address->isNull())
        return fail(QStringLiteral("%1 has no IPv4 address (or no answer within %2 ms)").arg(u.host()).arg(timeouts.resolveMs));
    // An explicit port in the URL is kept. Otherwise 443 for https and 80 for http.
    const quint16 port = quint16(u.port(u.scheme() == "https" ? 443 : 80));
    // The check uses the same limit and covers only this first host and port, which is why
    // redirects must stay on it.
    if (!HostAnswers(*address, port, timeouts.echoMs))
        return fail(QStringLiteral("%1 does not answer (%2 ms)").arg(address->toString()).arg(timeouts.echoMs));

    QNetworkAccessManager manager;
    QNetworkRequest request(u);
    request.setTransferTimeout(timeouts.httpMs);
    // Each redirect waits for redirectAllowed(). The handler below either emits it or aborts the
    // reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager.get(request);
    // current follows each hop, so every redirect is judged against the URL that sent it.
    QUrl current = u;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &current](const QUrl &to) {
        if (!RedirectAllowed(current, to)) {
            reply->abort();
            return;
        }
        current = current.resolved(to);
        emit reply->redirectAllowed();
    });
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // This limit covers the whole exchange, redirects included. The transfer timeout above ends it
    // sooner when no data arrives.
    limit.start(timeouts.httpMs);
    // A reply already finished would never quit the loop, so the loop is skipped.
    if (!reply->isFinished())
        loop.exec();
    // On timeout the abort sets OperationCanceledError, the same error a refused redirect leaves.
    if (!reply->isFinished())
        reply->abort();
    std::optional<QList<QByteArray>> lines;
    if (exchangeCompleted(reply))
        lines = SplitTextLines(reply->readAll());
    else if (why)
        *why = reply->error() == QNetworkReply::OperationCanceledError
                   ? QStringLiteral("stopped: no complete answer within %1 ms, or a redirect refused").arg(timeouts.httpMs)
                   : reply->errorString();
    delete reply;
    return lines;
}

bool SaveTextLines(const QString &folder, const QString &name, const QList<QByteArray> &lines, QString *error)
{
    // folder is joined to name as it stands, so it must end with a separator, as in "C:/data/" +
    // "Updates.txt". An empty folder skips creation.
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1 cannot be made").arg(folder);
        return false;
    }
    QByteArray text;
    for (const QByteArray &l : lines)
        text += l + "\r\n";
    QString why;
    if (WriteFileAtomically(folder + name, text, &why))
        return true;
    qCWarning(lcUpdate, "%s not written: %s", qUtf8Printable(folder + name), qUtf8Printable(why));
    if (error)
        *error = why;
    return false;
}

TUpdateThread::TUpdateThread(QObject *parent)
    : QThread(parent)
{
}

void TUpdateThread::run()
{
    // Reset so that a rerun starts unsuccessful.
    success_ = false;
    // Any empty setting stops the check before it touches the network.
    if (BaseUrl.isEmpty() || DataFolder.isEmpty() || CarListName.isEmpty() || VersionFileName.isEmpty()) {
        outcome_ = QStringLiteral("not started: no %1").arg(DataFolder.isEmpty() ? "data folder" : "server address");
        return;
    }
    // One file after the other; the first that fails ends the check and is named.
    QStringList fetched;
    const auto fetch = [&](const QString &name, const QString &savedAs) {
        QString why;
        const auto lines = DownloadTextLines(BaseUrl + name, Timeouts, &why);
        // An empty body counts as failure, so an empty answer never replaces a saved file.
        if (!lines || lines->isEmpty()) {
            outcome_ = QStringLiteral("%1 not fetched from %2: %3")
                           .arg(name, BaseUrl, lines ? QStringLiteral("empty answer") : why);
            return false;
        }
        if (!SaveTextLines(DataFolder, savedAs, *lines)) {
            outcome_ = QStringLiteral("%1 fetched but not saved as %2").arg(name, DataFolder + savedAs);
            return false;
        }
        fetched << QStringLiteral("%1 (%2 lines)").arg(name).arg(lines->size());
        return true;
    };
    // The version file is fetched only after the car list is saved. A failure of the version file
    // reads like "Updates.txt not fetched from …: …; fetched before: CANDATA_FULL.csv (120
    // lines)".
    if (!fetch(CarListName, DownloadName) || !fetch(VersionFileName, VersionFileName)) {
        if (!fetched.isEmpty())
            outcome_ += QStringLiteral("; fetched before: ") + fetched.join(", ");
        return;
    }
    outcome_ = QStringLiteral("fetched %1 from %2").arg(fetched.join(" and "), BaseUrl);
    // Set last, after outcome_, so a reader that sees success also has the final text.
    success_ = true;
}
