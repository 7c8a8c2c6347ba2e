// bigdata-gen FOLDER: writes the big data set (CANDATA_FULL.csv, Functions.csv, comps.txt) into FOLDER.
#include "BigData.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bigdata-gen FOLDER\n");
        return 2;
    }
    QString error;
    if (!BigData::WriteAll(args[1], &error)) {
        std::fprintf(stderr, "bigdata-gen: %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}
