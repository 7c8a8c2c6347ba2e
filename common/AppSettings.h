#pragma once
// The loader's data folder and its Settings.ini (section "Settings", text values).
#include <QString>

// Data folder with its trailing separator; empty when the platform cannot tell,
// so that data-folder file names become bare names in the current directory.
QString GetDataFolder();
QString SettingsFilePath();
// Makes the data folder with its missing parents, with the user's own rights; false and *error
// (the system's reason) when it cannot be made. True when the platform names no folder.
bool MakeDataFolder(QString *error = nullptr);

// The file is read once and kept; it is read again only when it changed on the disk since
// (another program wrote it). Lookups do not read the file again.
QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue);
// Stores the text and writes the file back in its own encoding (UTF-8 with or without a BOM,
// UTF-16 with its BOM, or the 8-bit text of a Windows program) and line ends, every other line
// as it was. False when the file cannot be written; the previous file is then left as it was
// and *error (when given) says why.
bool WriteSetting(const QString &section, const QString &key, const QString &value, QString *error = nullptr);
// False when Settings.ini exists but is not text the loader can read (binary data, broken
// UTF-16): reads give the defaults and writes are refused, so the file stays as it is.
bool SettingsFileReadable();
