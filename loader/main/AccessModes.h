#pragma once
// The hidden service modes, chosen by the number "Code" of Settings.ini against values fixed
// when the loader is built.
#include <QString>

struct AccessSwitches {
    bool Restricted = true;        // Log page hidden, no trace lines in its memo
    bool OpenPagesAtStart = false; // pages shown before any module has been read
    bool TestingNumbers = false;   // the Log page offers its testing-number list
};

// The build's values; the build sets them from its cache variables.
int ServiceCode();
int OpenPagesCode();
int OpenServiceCode();
int TestingCode();

// "Code" as read from Settings.ini; text that is not a number counts as 0.
AccessSwitches AccessFromCode(const QString &code);
