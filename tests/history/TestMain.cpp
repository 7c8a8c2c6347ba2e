// The history tests; started with --write-records PATH the program is the child that a test
// kills while it writes.
#include "History.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// A record whose every part can be told from its number, so a torn record shows.
JobRecord NumberedRecord(int n)
{
    JobRecord r;
    r.Time = QDateTime::currentDateTimeUtc();
    r.Serial = QStringLiteral("KILL-%1").arg(n);
    r.Link = QStringLiteral("direct");
    r.JobKind = JobRecord::Kind::Write;
    r.Source = QStringLiteral("edits");
    for (int i = 0; i < 40; ++i) {
        r.Changes << JobChange{uint8_t(0x10 + i), false, QStringLiteral("setting %1").arg(i), uint8_t(n % 200), uint8_t(i)};
        r.Settings.append({uint8_t(0x10 + i), uint8_t(i)});
    }
    return r;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-records") {
        History history(QString::fromLocal8Bit(argv[2]));
        if (!history.IsOpen())
            return 3;
        for (int n = 0;; ++n)
            if (!history.Add(NumberedRecord(n)))
                return 4;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
