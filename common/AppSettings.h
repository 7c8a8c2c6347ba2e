#pragma once
// The loader's data folder and its Settings.ini (section "Settings", text values).
#include <QString>

// Data folder with its trailing separator; empty when the platform cannot tell,
// so that data-folder file names become bare names in the current directory.
QString GetDataFolder();
QString SettingsFilePath();

// Both open the file anew for each call; nothing is cached.
QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue);
// False when the file cannot be written; the previous file is then left as it was and *error
// (when given) says why.
bool WriteSetting(const QString &section, const QString &key, const QString &value, QString *error = nullptr);
