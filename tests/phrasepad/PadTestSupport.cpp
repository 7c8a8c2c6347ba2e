/*
 * Builds the comps.txt bytes most editor tests open: an English block, then a charset 204 Russian
 * block encoded through code page 1251, each with five component rows and numbered messages.
 */
#include "PadTestSupport.h"
#include "CodePages.h"

QByteArray TwoLanguageFile(bool lmt3, int russianMessages)
{
    auto ru = [](const QString &s) { return *WideToAnsi(s, CodePage1251); };
    QByteArray out = lmt3 ? "@FileVersion\t3.00\r\n" : "";
    out += Lines({"%English\t0\t0", "=Form1\tMain window", "&Button1\tTButton\tSave\tWrites all",
                  "&ComboBox6\tTComboBox\tAuto\t\tCurrent", "&TabSheet1\tTTabSheet\tService"});
    for (int i = 1; i <= 140; ++i)
        out += "$Message " + QByteArray::number(i) + (i == 115 ? "\\on screen" : "") + "\r\n";
    out += Lines({"%Russian\t204\t5", "=Form1\t" + ru(u"Главное окно"_qs), "&Button1\tTButton\t" + ru(u"Сохранить"_qs) + "\t",
                  "&ComboBox6\tTComboBox\t" + ru(u"Авто"_qs) + "\t\tCurrent", "&TabSheet1\tTTabSheet\tService"});
    for (int i = 1; i <= russianMessages; ++i)
        out += "$" + (i == 3 ? QByteArray("Message 3") : ru(u"Сообщение "_qs) + QByteArray::number(i)) + "\r\n";
    return out;
}
