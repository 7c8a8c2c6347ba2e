// Arbitrary bytes as comps.txt: the reader never crashes, reports failure exactly when it fails,
// and keeps every record within its limits.
#include "FormTranslation.h"
#include "LanguageEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LanguageEngine::Reset();
    LanguageFileError error;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool ok = LanguageEngine::LoadLanguageBytes(bytes, &error);
    // The program aborts if success disagrees with an error kind of None, or if a failure lacks a
    // line of at least 1 or a nonzero fault.
    if (ok != (error.kind == LanguageFileError::Kind::None) || (!ok && (error.line < 1 || error.fault == 0)))
        std::abort();
    const LanguageList languages = LanguageEngine::Languages();
    // Every loaded language must keep its limits: a name of at most 30 bytes, non-empty form names
    // of at most 30 bytes, captions of at most 100 bytes, and messages of at most 200 bytes.
    for (const LanguageRecord &lang : languages) {
        if (lang.Name.size() > 30)
            std::abort();
        for (const FormRecord &form : lang.Forms)
            if (form.Name.isEmpty() || form.Name.size() > 30 || form.Caption.size() > 100)
                std::abort();
        for (const QByteArray &m : lang.Messages)
            if (m.size() > 200)
                std::abort();
        if (!LanguageEngine::ApplyLanguage(lang.Name, {}))
            std::abort();
        // The loop runs from 0 to two past the last message, so it covers numbers below the first
        // message and beyond the list. The results are discarded; only a crash counts.
        for (int n = 0; n <= lang.Messages.size() + 1; ++n)
            (void)WideMess(n);
    }
    return 0;
}
