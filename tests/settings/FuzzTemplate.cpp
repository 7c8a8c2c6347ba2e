// Fuzz target: any deciphered bytes as a template. Checks refuse what does not fit; nothing
// reads outside the bytes.
#include "ParameterTrees.h"
#include "ScriptedDialogs.h"
#include "Templates.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The trees' timers and the settings file need an application object.
    static int argc = 1;
    static char name[] = "settings_fuzz_template";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static TParameterTrees trees;
    static ScriptedDialogs dialogs;
    static bool loaded = false;
    if (!loaded) {
        trees.LoadFunctionsDescription(QStringLiteral(RZ4M_SOURCE_DIR "/data/Functions.csv"), dialogs);
        loaded = true;
    }
    dialogs.messages.clear();
    size_t replayedBytes = 0;
    struct : NoModuleCapture {
        size_t *replayedBytes = nullptr;
        void ReplayRecord(const ByteVector &block) override
        {
            for (uint8_t b : block)
                *replayedBytes += b;
        }
    } capture;
    capture.replayedBytes = &replayedBytes;
    TTemplates templates(trees, dialogs, capture, nullptr);
    templates.TemplateFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    trees.StoreTreesToMap();
    (void)AppendMapToTemplate(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), trees.FnMap(), true);
    return int(replayedBytes & 0);
}
