#pragma once
// Comparison of the version file Updates.txt with the loader's own version and the module's firmware.
#include "Rz4mConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>

// The loader's own version as the comparison reads every version text: its digits in order
// (1.21 gives 121).
constexpr int LoaderVersionNumber = [] {
    int n = 0;
    for (char c : std::string_view(RZ4M_VERSION))
        if (c >= '0' && c <= '9')
            n = n * 10 + (c - '0');
    return n;
}();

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
