#pragma once
// The big data set the benchmarks and the start-up measurement run on: a 100 000-row car list
// (12 makes, about 8 400 models, about 12 rows per model, in no particular order), a Functions.csv
// of about 2 000 lines in two languages and a comps.txt of 12 languages with about 2 500 rows each.
// Everything is built from a fixed seed, so every run and every machine sees the same bytes.
#include <QByteArray>
#include <QString>

namespace BigData {

constexpr int kCarRows = 100000;
constexpr int kCarMakes = 12;
constexpr int kCarModels = 8400;
constexpr int kLanguages = 12;
constexpr int kLanguageRows = 2500;  // per language
constexpr int kFunctionsLines = 2000; // at least

// CANDATA_FULL.csv: title lines, a header, then the rows; mixed separators, a few quoted fields,
// makes written in other letter cases, FN57 items with "?" and "-", some items with leading zeros.
QByteArray CarList(int rows = kCarRows);

// Functions.csv: the shipped file's header and its chapters repeated (chapter names numbered)
// until the file has kFunctionsLines lines.
QByteArray FunctionsCsv(const QByteArray &shipped);

// comps.txt: English first; every language starts with the records of a shipped language in the
// same code page (so the loader finds its forms and messages), then its own forms, components and
// messages up to kLanguageRows rows, in its own code page. Every language has as many messages.
QByteArray LanguageFile(const QByteArray &shipped);

// A file of the project's data/ folder, as it is in the source tree.
QByteArray ShippedFile(const QString &name);

// Writes CANDATA_FULL.csv, Functions.csv and comps.txt into folder. False and a reason on failure.
bool WriteAll(const QString &folder, QString *error = nullptr);

} // namespace BigData
