#pragma once
// Comparison of the version file Updates.txt with the loader's own version and the module's firmware.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The loader's own version text, " v1.21", as a number.
constexpr int LoaderVersionNumber = 121;

struct TUpdateOffers {
    bool loaderOffered = false;   // some "rz4ml" line passed its test
    QString loaderLink;
    bool firmwareOffered = false; // some "rz4mf" line passed its test
    QString firmwareLink;
    bool any() const { return loaderOffered || firmwareOffered; }
};

// Digits of a version text read in order as one decimal number; saturates instead of overflowing.
int VersionNumber(const QByteArray &text);

// firmwareVersion: the connected module's FirmwareVersion, nothing when no module is connected.
TUpdateOffers CompareUpdateVersions(const QList<QByteArray> &lines, int loaderVersion,
                                    std::optional<int> firmwareVersion);
