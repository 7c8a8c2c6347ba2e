#pragma once
// Background update check: fetches the car list and the version file from the update server
// into the data folder. Touches no window state; the owner learns the end from finished(), reads
// Success() and deletes the thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <optional>

// The built-in server base; Settings.ini ("Settings", "UpdateBaseUrl") can point elsewhere.
extern const char *const DefaultUpdateBaseUrl;
QString UpdateBaseUrl();

struct UpdateTimeouts {
    int resolveMs = 5000;  // name resolution
    int echoMs = 3000;     // reachability check
    int httpMs = 15000;    // whole HTTP exchange; also the limit without progress
};

// Fetches url and returns its body as text lines; nothing when the exchange did not complete,
// and then *why (when given) says which step failed.
// The reply's status code is not examined: the body of any complete reply is taken.
std::optional<QList<QByteArray>> DownloadTextLines(const QString &url, const UpdateTimeouts &timeouts,
                                                   QString *why = nullptr);

// Whether a download at from may follow a redirect to to (relative or absolute): only within
// the same host, and never from https to http.
bool RedirectAllowed(const QUrl &from, const QUrl &to);

// Creates folder (with parents) and writes the lines, each ended by CR LF, through a temporary file;
// on failure *error says why.
bool SaveTextLines(const QString &folder, const QString &name, const QList<QByteArray> &lines,
                   QString *error = nullptr);

class TUpdateThread : public QThread {
    Q_OBJECT
public:
    explicit TUpdateThread(QObject *parent = nullptr);

    QString BaseUrl;
    QString DataFolder;
    QString CarListName = "CANDATA_FULL.csv";
    QString DownloadName = "CANDATA_FULL_DWNLD.csv";
    QString VersionFileName = "Updates.txt";
    UpdateTimeouts Timeouts;

    // False until both files have been saved; read it once finished() has arrived.
    bool Success() const { return success_; }
    // What the check fetched, or why it stopped; read it once finished() has arrived.
    QString Outcome() const { return outcome_; }

protected:
    void run() override;

private:
    std::atomic<bool> success_{false};
    QString outcome_;
};
