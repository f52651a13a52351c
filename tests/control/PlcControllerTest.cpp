// The PLC controller without a window, against cloudcfg-sim --modbus: a read gives each row's reading and a
// round end, the readings for the report are kept until another project is opened, a stop asked right after
// a start holds, the port is free for the gateway as soon as a round ends, the frames go to the PLC's own
// traffic log, and a write's read-back and a search come through its signals.
#include "PlcController.h"
#include "DocumentFixture.h"
#include "PortRegistry.h"
#include "ProjectDocument.h"
#include "SimProcess.h"
#include "TestEntries.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

class PlcControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile map(dir.filePath(QStringLiteral("map.json")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write(R"({"1": {"4X": {"0": 17142, "1": 59769}, "0X": {"1": 1}}})");
        map.close();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        setUpTable(document, [](VariableTable &table) {
            TVariableRecord setpoint = plcEntry("setpoint", "", Reg4X, 1, DataInt16, 1);
            setpoint.ReadWrite = 1;
            for (const TVariableRecord &e :
                 {plcEntry("temp", "C", Reg4X, 0, DataFloat, 2), plcEntry("bad", "", Reg4X, 10, DataInt16),
                  plcEntry("pump", "", Reg0X, 1, DataBit), setpoint})
                table.Entries[table.Count++] = e;
        });
        plc.setLineSource([this](QString *) {
            SerialLine line;
            line.port = sim.devicePath();
            line.baud = 9600;
            return std::optional<SerialLine>(line);
        });
    }

    // Who may claim the port now: empty when the gateway may have it, else the refusal.
    QString gatewayRefusal() const
    {
        QString error;
        const PortClaim claim = PortRegistry::claim(sim.devicePath(), PortUse::Gateway, &error);
        return claim.held() ? QString() : error;
    }

    QTemporaryDir dir;
    SimProcess sim{{QStringLiteral("--modbus"), dir.filePath(QStringLiteral("map.json"))}};
    ProjectDocument document;
    PlcController plc{document};
};

TEST_F(PlcControl, AReadGivesEachRowsReadingAndARoundEnd)
{
    QSignalSpy read(&plc, &PlcController::variableRead);
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    QSignalSpy idle(&plc, &PlcController::idle);
    plc.read();
    EXPECT_TRUE(plc.isReading());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(plc.isActive());
    EXPECT_EQ(idle.size(), 1);
    const auto round = finished.first().at(0).value<ReadRound>();
    EXPECT_FALSE(round.stopped);
    EXPECT_EQ(round.readings.size(), 4);

    QMap<int, ReadoutLine> byRow;
    for (const QList<QVariant> &signal : read)
        byRow.insert(signal.at(0).toInt(), signal.at(1).value<ReadoutLine>());
    ASSERT_EQ(byRow.size(), 4);
    EXPECT_EQ(byRow[0].value, u("123.46 C"));
    EXPECT_EQ(byRow[0].raw, u("42F6 E979"));
    EXPECT_EQ(byRow[1].error, u("异常码02：非法数据地址"));
    EXPECT_EQ(byRow[2].value, u("1"));
    EXPECT_EQ(plc.lastReadout(), byRow.values());
    EXPECT_TRUE(plc.lastReadoutNote().contains(sim.devicePath())) << plc.lastReadoutNote().toStdString();
    // Each reading fed the watch too.
    EXPECT_EQ(plc.watch()->health(0).reads, 1);
}

TEST_F(PlcControl, TheReadingsForTheReportAreKeptUntilAnotherProjectIsOpened)
{
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    plc.read({2});
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(plc.lastReadout().size(), 1);
    EXPECT_EQ(plc.lastReadout().first().row, 2);

    // A read of rows adds to what is kept; a read of the whole table replaces it.
    plc.read({0});
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(plc.lastReadout().size(), 2);
    plc.read();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(plc.lastReadout().size(), 4);

    setUpTable(document, [](VariableTable &table) { table.Count = 1; });
    EXPECT_TRUE(plc.lastReadout().isEmpty());
    EXPECT_TRUE(plc.lastReadoutNote().isEmpty());
}

TEST_F(PlcControl, AReadingIsDroppedForTheReportOnceItsRowHoldsAnotherVariable)
{
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    plc.read();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(plc.lastReadout().size(), 4);

    // An edited row loses its reading; the others keep theirs.
    document.changeTable([](VariableTable &table) {
        table.Entries[2] = plcEntry("valve", "", Reg0X, 1, DataBit);
        return true;
    });
    QStringList names;
    for (const ReadoutLine &line : plc.lastReadout())
        names << line.name;
    EXPECT_EQ(names, QStringList({u("temp"), u("bad"), u("setpoint")}));

    // A row deleted above moves the others up: no reading is left under a name it was not read for.
    document.changeTable([](VariableTable &table) {
        for (int i = 1; i < table.Count; ++i)
            table.Entries[size_t(i - 1)] = table.Entries[size_t(i)];
        --table.Count;
        return true;
    });
    EXPECT_TRUE(plc.lastReadout().isEmpty());
}

TEST_F(PlcControl, AStopAskedRightAfterAStartHolds)
{
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const qsizetype before = sim.log().size();
        plc.read();
        plc.stop();
        ASSERT_TRUE(finished.wait(20000)) << attempt;
        const auto round = finished.takeFirst().at(0).value<ReadRound>();
        EXPECT_TRUE(round.stopped) << attempt;
        EXPECT_LE(round.requests, 1) << attempt;
        QTest::qWait(50);
        EXPECT_LE(sim.log().size() - before, 8) << attempt; // one read request at most
        EXPECT_FALSE(plc.isActive());
    }

    // A continuous reading stopped as it starts sends no second round.
    plc.readContinuously(100);
    plc.stop();
    ASSERT_TRUE(finished.wait(20000));
    const qsizetype sent = sim.log().size();
    QTest::qWait(600);
    EXPECT_EQ(sim.log().size(), sent);
    EXPECT_FALSE(plc.isContinuous());
}

TEST_F(PlcControl, ThePortIsFreeForTheGatewayAsSoonAsTheRoundEnds)
{
    QString refusalAtTheEnd = u("not heard");
    QObject::connect(&plc, &PlcController::roundFinished, &plc, [&] { refusalAtTheEnd = gatewayRefusal(); });
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    plc.read();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(refusalAtTheEnd, QString());

    // A continuous reading holds it between its rounds, naming itself; stopped, it lets go at once.
    plc.readContinuously(60000);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(plc.isActive());
    EXPECT_TRUE(refusalAtTheEnd.contains(u("串口%1正在读取PLC，请先停止").arg(sim.devicePath())))
        << refusalAtTheEnd.toStdString();
    EXPECT_EQ(gatewayRefusal(), refusalAtTheEnd);
    QSignalSpy idle(&plc, &PlcController::idle);
    plc.stop();
    EXPECT_EQ(idle.size(), 1);
    EXPECT_EQ(gatewayRefusal(), QString());
}

TEST_F(PlcControl, ARoundAskedWhileTheNextIsDueTakesItsPlaceAndTheReadingGoesOn)
{
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    QSignalSpy busy(&plc, &PlcController::busy);
    plc.readContinuously(300);
    ASSERT_TRUE(finished.wait(20000));
    plc.read({2}); // due in 300 ms: this round runs instead
    EXPECT_TRUE(plc.isReading());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.last().at(1).value<TableReadList>().variables.size(), 1);
    EXPECT_TRUE(plc.isContinuous());
    ASSERT_TRUE(finished.wait(20000)); // and the reading goes on, of the rows asked last
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_EQ(finished.size(), 3);
    plc.stop();
    EXPECT_FALSE(plc.isActive());
}

TEST_F(PlcControl, TheFramesGoToThePlcsOwnTrafficLog)
{
    QSignalSpy finished(&plc, &PlcController::roundFinished);
    plc.read({0});
    ASSERT_TRUE(finished.wait(20000));
    const QList<TrafficRecord> records = plc.trafficLog().records();
    ASSERT_GE(records.size(), 2);
    EXPECT_TRUE(records.first().frame);
    EXPECT_EQ(records.first().direction, TrafficDirection::Sent);
    EXPECT_EQ(records.first().bytes, sim.log().left(8));
    EXPECT_EQ(records.last().direction, TrafficDirection::Received);
}

TEST_F(PlcControl, AWritesReadBackBecomesTheRowsReading)
{
    QString error;
    const std::optional<WritePlan> plan = planWrite(document.table().Entries[3], 3, QStringLiteral("12.5"), &error);
    ASSERT_TRUE(plan) << error.toStdString();
    QSignalSpy written(&plc, &PlcController::writeFinished);
    QSignalSpy read(&plc, &PlcController::variableRead);
    ASSERT_TRUE(plc.write(*plan, &error));
    EXPECT_TRUE(plc.isWriting());
    EXPECT_FALSE(plc.write(*plan, &error)); // one write at a time
    ASSERT_TRUE(written.wait(20000));
    EXPECT_TRUE(written.first().at(1).toString().isEmpty());
    EXPECT_TRUE(written.first().at(0).value<WriteOutcome>().proven());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().at(0).toInt(), 3);
    EXPECT_EQ(read.first().at(1).value<ReadoutLine>().value, u("12.5"));
    ASSERT_EQ(plc.lastReadout().size(), 1);
}

TEST_F(PlcControl, WithoutALineNothingStartsAndTheReasonIsGiven)
{
    plc.setLineSource([](QString *problem) {
        *problem = u("请选择串口");
        return std::optional<SerialLine>();
    });
    QSignalSpy refused(&plc, &PlcController::refused);
    QSignalSpy started(&plc, &PlcController::readStarted);
    plc.readContinuously(1000);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().at(0).toString(), u("请选择串口"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(plc.isActive());
    QTest::qWait(100);
    EXPECT_TRUE(sim.log().isEmpty());
}

TEST_F(PlcControl, ASearchFindsTheStationOnTheLine)
{
    QSignalSpy found(&plc, &PlcController::scanFound);
    QSignalSpy finished(&plc, &PlcController::scanFinished);
    ASSERT_TRUE(plc.scan(sim.devicePath(), false));
    EXPECT_FALSE(plc.scan(sim.devicePath(), false)); // one search at a time
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(plc.isScanning());
    ASSERT_GE(found.size(), 1);
    const auto first = found.first().at(0).value<ScanFound>();
    EXPECT_EQ(first.station, 1u);
    EXPECT_EQ(first.line, (ScanLine{9600, QSerialPort::NoParity, QSerialPort::OneStop}));
    EXPECT_FALSE(plc.trafficLog().records().isEmpty());
}

TEST_F(PlcControl, ASearchHoldsItsPortNamingItselfUntilStopped)
{
    QSignalSpy progress(&plc, &PlcController::scanProgress);
    QSignalSpy finished(&plc, &PlcController::scanFinished);
    ASSERT_TRUE(plc.scan(sim.devicePath(), true)); // every line: it goes on after the first find
    ASSERT_TRUE(progress.wait(10000));
    EXPECT_TRUE(gatewayRefusal().contains(u("串口%1正在搜索PLC，请先停止").arg(sim.devicePath())))
        << gatewayRefusal().toStdString();
    plc.stopScan();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.first().at(0).value<ScanResult>().stopped);
    EXPECT_EQ(gatewayRefusal(), QString());
}

TEST_F(PlcControl, TheBrowsersBlockIsReadOffTheCallersThreadAndItsPortGivenBackOnRequest)
{
    QSignalSpy read(&plc, &PlcController::blockRead);
    plc.readBlock(1, PlcArea::HoldingRegisters, 0, 2);
    ASSERT_TRUE(read.wait(10000));
    const auto answer = read.first().at(0).value<ModbusAnswer>();
    ASSERT_EQ(answer.kind, ModbusAnswer::Kind::Data) << answer.error.toStdString();
    EXPECT_EQ(answer.values, (QList<quint16>{17142, 59769}));
    // Between the reads of an automatic refresh the port stays the browser's.
    EXPECT_TRUE(plc.holdsBlockPort());
    EXPECT_TRUE(gatewayRefusal().contains(u("串口%1正在浏览寄存器，请先停止").arg(sim.devicePath())))
        << gatewayRefusal().toStdString();
    plc.releaseBlockPort();
    EXPECT_EQ(gatewayRefusal(), QString());
    EXPECT_TRUE(plc.trafficLog().records().first().frame);

    // No line: refused with the reason, nothing sent.
    plc.setLineSource([](QString *problem) {
        *problem = u("请选择串口");
        return std::optional<SerialLine>();
    });
    QSignalSpy refused(&plc, &PlcController::blockRefused);
    const qsizetype sent = sim.log().size();
    plc.readBlock(1, PlcArea::HoldingRegisters, 0, 2);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().at(0).toString(), u("请选择串口"));
    QTest::qWait(100);
    EXPECT_EQ(sim.log().size(), sent);
}

} // namespace
