#pragma once
#include <QByteArray>
#include <QString>

// Writes through a temporary file beside the target and renames it over the target,
// so a failed write leaves the old file whole. On failure *error says why.
// OwnerOnly: the file is readable and writable by its owner only before the first byte is
// written, also when it replaces a file that others could read.
enum class FileAccess { Default, OwnerOnly };
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                         FileAccess access = FileAccess::Default);

// Creates path, which must not exist yet, readable and writable by the owner only from the
// first byte on (a temporary file of mode 0600 beside it, flushed to the disk, then renamed to
// path); an existing file is never replaced. On failure nothing is left and *error says why.
bool WriteNewPrivateFile(const QString &path, const QByteArray &data, QString *error = nullptr);
