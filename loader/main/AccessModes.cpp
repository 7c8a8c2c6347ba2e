#include "AccessModes.h"

#ifndef RZ4M_SERVICE_CODE
#error "the build passes the access values"
#endif

int ServiceCode() { return RZ4M_SERVICE_CODE; }
int OpenPagesCode() { return RZ4M_OPEN_PAGES_CODE; }
int OpenServiceCode() { return RZ4M_OPEN_SERVICE_CODE; }
int TestingCode() { return RZ4M_TESTING_CODE; }

AccessSwitches AccessFromCode(const QString &text)
{
    bool ok = false;
    int code = text.trimmed().toInt(&ok);
    if (!ok)
        code = 0;
    AccessSwitches s;
    s.Restricted = code != ServiceCode();
    s.OpenPagesAtStart = code == OpenPagesCode();
    if (code == OpenServiceCode()) {
        s.Restricted = false;
        s.OpenPagesAtStart = true;
    }
    // The testing numbers live on the Log page, so that mode shows the page, but with the
    // trace kept out of it (Restricted stays set).
    s.TestingNumbers = code == TestingCode();
    return s;
}
