// Any bytes through the reader, the completion, the rows and the writer; what was written must
// read back into the same bytes.
#include "LanguageFile.h"
#include "PhraseRows.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Half the inputs get a language and a form to hang their records on.
    if (size > 0 && data[0] % 2 == 0)
        bytes.prepend("%L\t0\t0\r\n=F\tC\r\n&C\tTComboBox\ta\t\tb\r\n");
    QString error;
    // Reading on past bad lines never fails, and what it keeps writes and reads back the same.
    LanguageFile tolerant;
    TFileDamage damage;
    if (!tolerant.ReadLanguageBytes(bytes, "comps.txt", &error, &damage))
        std::abort();
    tolerant.PadToReference();
    damage.Describe("comps.txt", "English");
    const QByteArray kept = tolerant.Serialize();
    LanguageFile keptAgain;
    if (!keptAgain.ReadLanguageBytes(kept, "comps.txt", &error) || keptAgain.Serialize() != kept)
        std::abort();

    LanguageFile file;
    if (!file.ReadLanguageBytes(bytes, "comps.txt", &error))
        return 0;
    file.PadToReference();
    for (PadLanguage &lang : file.Languages) {
        for (const RowData &row : BuildRows(lang)) {
            const auto text = RowBytes(lang, row);
            if (!text)
                std::abort(); // a row built from a language always finds its entry there
            AnsiToWide(*text, *lang.CodePageRow);
            RowHint(lang, row);
            if (row.Kind == RowData::ListItem)
                StoreRowBytes(lang, row, *text + "x");
        }
    }
    const QByteArray written = file.Serialize();
    LanguageFile again;
    if (!again.ReadLanguageBytes(written, "comps.txt", &error) || again.Serialize() != written)
        std::abort();
    return 0;
}
