// Fuzz target: arbitrary engine-start blocks through the page's handler.
#include "EngineStartPage.h"
#include <QApplication>
#include <cstdint>

// Under the fuzz build's leak checker: fontconfig keeps what Qt's first font look-up loads for
// the rest of the process, which is no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_engine_start";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static EngineStartPage page;
    (void)app;
    page.OnAutoStartParameters(ByteVector(data, data + size));
    return 0;
}
