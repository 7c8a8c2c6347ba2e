// bigdata-gen FOLDER: writes the big data set (CANDATA_FULL.csv, Functions.csv, comps.txt) into FOLDER.
#include "BigData.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    static const char usage[] = "Usage: bigdata-gen FOLDER\n"
                                "Writes the big data set (CANDATA_FULL.csv, Functions.csv, comps.txt) into FOLDER.\n";
    // "--help" or "-h" as the only argument prints the usage to standard output with status 0.
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Any other argument count or a dash argument prints the usage to standard error, status 2.
    if (args.size() != 2 || args[1].startsWith('-')) {
        std::fputs(usage, stderr);
        return 2;
    }
    QString error;
    // Status 1 when writing fails, with WriteAll's reason.
    if (!BigData::WriteAll(args[1], &error)) {
        std::fprintf(stderr, "bigdata-gen: %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}
