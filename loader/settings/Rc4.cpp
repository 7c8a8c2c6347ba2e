/*
 * Enciphers and deciphers template data with RC4 under the SHA-1 digest of a pass phrase, which
 * TemplatePassPhrase reads from the settings with a built-in default when none is set.
 */
#include "Rc4.h"
#include "AppSettings.h"

#include <QCryptographicHash>
#include <QString>
#include <array>
#include <cstdint>
#include <utility>

QByteArray Rc4(const QByteArray &key, const QByteArray &data)
{
    QByteArray out = data;
    // An empty key returns the data unchanged; it also keeps key.size() from being a zero divisor
    // in the key schedule below.
    if (key.isEmpty())
        return out;
    std::array<uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + s[size_t(i)] + uint8_t(key[i % key.size()]));
        std::swap(s[size_t(i)], s[j]);
    }
    uint8_t i = 0;
    j = 0;
    for (qsizetype k = 0; k < out.size(); ++k) {
        i = uint8_t(i + 1);
        j = uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        out[k] = char(uint8_t(out[k]) ^ s[uint8_t(s[i] + s[j])]);
    }
    return out;
}

QByteArray TemplateKey(const QString &passPhrase)
{
    return QCryptographicHash::hash(passPhrase.toLatin1(), QCryptographicHash::Sha1);
}

QString TemplatePassPhrase()
{
    return ReadSetting("Settings", TemplatePassPhraseKey, DefaultTemplatePassPhrase);
}
