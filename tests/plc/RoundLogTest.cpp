// The CSV log of a continuous reading: the header with units, a round's cells (values as numbers, errors
// as text, formula-like text marked as the CSV files mark it), whole CRLF lines after a BOM, a file that
// cannot be created.
#include "RoundLog.h"

#include "Csv.h"
#include "TestEntries.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    VariableTable table;
    TableReadList list;
    ReadRound round;

    Fixture()
    {
        for (const TVariableRecord &e :
             {plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1), plcEntry("=cmd", "", Reg4X, 101, DataInt16),
              plcEntry("temp", "C", Reg4X, 102, DataFloat, 2), plcEntry("dead", "", Reg4X, 5, DataInt16)})
            table.Entries[size_t(table.Count++)] = e;
        table.Entries[3].setStationAddress(0); // the broadcast station cannot be read
        list = tableReadList(table);
        round.readings = {PlcReading{-12.5, {}, {}, {}}, PlcReading{{}, {}, {}, QStringLiteral("-bad answer")},
                          PlcReading{21.25, {}, {}, {}}};
    }
};

TEST(RoundLog, HeaderAndCellsInTableOrder)
{
    const Fixture f;
    ASSERT_EQ(f.list.variables.size(), 3);
    EXPECT_EQ(roundLogHeader(f.table, f.list),
              (QStringList{QStringLiteral("时间"), QStringLiteral("press (kPa)"), QStringLiteral("'=cmd"),
                           QStringLiteral("temp (C)"), QStringLiteral("dead")}));
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-01-02T10:15:00.125+08:00"), Qt::ISODateWithMs);
    const QStringList cells = roundLogCells(f.list, f.round, at);
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0], QStringLiteral("2026-01-02T10:15:00.125+08:00"));
    EXPECT_EQ(cells[1], QStringLiteral("-12.5")) << "a value stays a number";
    EXPECT_EQ(cells[2], QStringLiteral("'-bad answer")) << "an error text is marked like any outside text";
    EXPECT_EQ(cells[3], QStringLiteral("21.25"));
    EXPECT_EQ(cells[4], f.list.problems.first().second);

    // The port failed after the first request: the rest carry its failure.
    ReadRound cut = f.round;
    cut.readings.resize(1);
    cut.failure = QStringLiteral("port gone");
    EXPECT_EQ(roundLogCells(f.list, cut, at).mid(1),
              (QStringList{QStringLiteral("-12.5"), QStringLiteral("port gone"), QStringLiteral("port gone"),
                           f.list.problems.first().second}));
}

TEST(RoundLog, TheFileHoldsABomAndWholeLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QFile::remove(path);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older log\r\n");
    }
    RoundLogFile log;
    QString error;
    ASSERT_TRUE(log.open(path, {QStringLiteral("时间"), QStringLiteral("a, b")}, &error)) << error.toStdString();
    ASSERT_TRUE(log.append({QStringLiteral("t1"), QStringLiteral("1")}, &error));
    // Each line is in the file as soon as append returns.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("时间,\"a, b\"\r\nt1,1\r\n").toUtf8());
    ASSERT_TRUE(log.append({QStringLiteral("t2"), QStringLiteral("say \"hi\"")}, &error));
    file.seek(0);
    EXPECT_TRUE(file.readAll().endsWith("t2,\"say \"\"hi\"\"\"\r\n"));
}

TEST(RoundLog, AFileThatCannotBeCreatedIsNamed)
{
    QTemporaryDir dir;
    RoundLogFile log;
    QString error;
    const QString path = dir.filePath(QStringLiteral("missing/log.csv"));
    EXPECT_FALSE(log.open(path, {QStringLiteral("时间")}, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(log.append({QStringLiteral("x")}, &error));
}

} // namespace
