#pragma once
#include <QByteArray>
#include <QString>

// The one way files that people own are written (Settings.ini, templates, backups, unwritten
// settings, comps.txt, the car list): the contents go to a temporary file beside the target,
// are flushed, checked and synced to the disk, and only then renamed over the target, after which
// the folder is synced too. A failed write leaves the old file whole, and *error gets the file
// system's reason ("No space left on device"). An existing target keeps its permissions.
// OwnerOnly: the file is readable and writable by its owner only before the first byte is
// written, also when it replaces a file that others could read.
enum class FileAccess { Default, OwnerOnly };
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                         FileAccess access = FileAccess::Default);

// Creates path, which must not exist yet, readable and writable by the owner only from the
// first byte on, the same way; an existing file is never replaced. On failure nothing is left
// and *error says why.
bool WriteNewPrivateFile(const QString &path, const QByteArray &data, QString *error = nullptr);

// The helper's seam for tests: while set, every write through the helper stores only part of its
// contents and then fails with this errno value (ENOSPC: a disk that fills up midway). 0 clears it.
void SetInjectedWriteError(int errorNumber);
