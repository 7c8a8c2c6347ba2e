#pragma once
#include <QByteArray>
#include <QString>

// Writes through a temporary file beside the target and renames it over the target,
// so a failed write leaves the old file whole. On failure *error says why.
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
