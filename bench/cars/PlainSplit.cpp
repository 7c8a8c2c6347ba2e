// The whole-process reference for `rz4m-tool cars FILE`: the same plain loop as PlainReadAndSplit
// in cars_bench (read, split into lines, ";" to tabs, split into fields), as a program of its own
// so that farm-bench can time both from start to exit.
#include "ByteHelpers.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_split FILE\n");
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    qsizetype fields = 0;
    for (QByteArray &line : SplitTextLines(f.readAll())) {
        line.replace(';', '\t');
        fields += line.split('\t').size();
    }
    std::printf("%lld fields\n", static_cast<long long>(fields));
    return 0;
}
