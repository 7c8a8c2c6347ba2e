#pragma once
// RC4 keystream cipher: enciphering and deciphering are the same operation.
#include <QByteArray>

QByteArray Rc4(const QByteArray &key, const QByteArray &data);
// The template key: the 20-byte SHA-1 digest of the pass phrase taken as single-byte characters.
QByteArray TemplateKey(const QString &passPhrase);
// The pass phrase setting (section "Settings", key "TemplatePassPhrase" of Settings.ini).
QString TemplatePassPhrase();
inline constexpr const char *TemplatePassPhraseKey = "TemplatePassPhrase";
inline constexpr const char *DefaultTemplatePassPhrase = "QX3VmarbLodu";
