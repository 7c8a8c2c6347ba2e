// What people feed rz4m-tool by hand: trace lines on standard input and template JSON.
#include "ToolRun.h"

#include <QCoreApplication>
#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_tool_inputs";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    RunToolWith({"trace"}, input);

    QByteArray plain;
    QString error;
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    if (doc.isObject())
        TemplateFromJson(doc.object(), plain, &error);
    // The input as a record and as map numbers of an otherwise sound template.
    QJsonArray numbers;
    for (int i = 0; i < 128; ++i)
        numbers.append(i < input.size() ? int(int8_t(input[i])) : 0);
    const QJsonObject json{{"version", 4},
                           {"recordSize", int(size % 256)},
                           {"records", QJsonArray{QString::fromLatin1(input.toHex())}},
                           {"fn", numbers},
                           {"value", numbers}};
    TemplateFromJson(json, plain, &error);
    return 0;
}
