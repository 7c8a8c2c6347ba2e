#pragma once
// Hints for the whole application: shown after 1000 ms, kept 30000 ms, at most 500 pixels wide.
class QObject;

// Installs the hint timing on the application; later calls do nothing.
void SwitchOnHints(QObject *application);
