// Arbitrary bytes as comps.txt: the reader never crashes, reports failure exactly when it fails,
// and keeps every record within its limits.
#include "FormTranslation.h"
#include "Kalbos.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Kalbos::Reset();
    QByteArray error;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool ok = Kalbos::LoadLanguageBytes(bytes, &error);
    if (ok != error.isEmpty())
        std::abort();
    const TKalbos languages = Kalbos::Languages();
    for (const tkalba &lang : languages) {
        if (lang.Name.size() > 30)
            std::abort();
        for (const tforma &form : lang.Forms)
            if (form.Name.isEmpty() || form.Name.size() > 30 || form.Caption.size() > 100)
                std::abort();
        for (const QByteArray &m : lang.Messages)
            if (m.size() > 200)
                std::abort();
        if (!Kalbos::ApplyLanguage(lang.Name, {}))
            std::abort();
        for (int n = 0; n <= lang.Messages.size() + 1; ++n)
            (void)WideMess(n);
    }
    return 0;
}
