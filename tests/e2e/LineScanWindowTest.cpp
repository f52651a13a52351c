// "搜索PLC" against a simulated PLC that hears only 19200 baud with 1 stop bit: the window finds it as
// station 7 while its event loop runs, and applying the found line sets the PLC serial boxes and marks
// the project changed.
#include "LineScanWindow.h"
#include "DocumentFixture.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "PlcController.h"
#include "SimProcess.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ScanWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        // The map file must be written and closed before the simulator starts, because the
        // simulator reads it from its command line.
        QFile map(dir.filePath(QStringLiteral("map.json")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write(R"({"7": {"4X": {"0": 1}}})");
        map.close();
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--modbus"), map.fileName(),
                                                       QStringLiteral("--serial"), QStringLiteral("19200,N,8,1"),
                                                       QStringLiteral("--strict-line")});
        QString error;
        // A simulator that cannot start fails the fixture, and the error text from start() is
        // printed with it.
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
    }

    // The table names station 7 only, so the scan asks it first on each line, then 1 to 10.
    static VariableTable stationSevenTable()
    {
        // The table is value-initialised, so Count starts at 0 and the append below makes it
        // exactly one entry.
        VariableTable table{};
        TVariableRecord &entry = table.Entries[table.Count++];
        entry.setRegisterType(Reg4X);
        entry.setDataType(DataUInt16);
        entry.setStationAddress(7);
        entry.setRegisterAddress(0);
        return table;
    }

    // This member is declared before sim, so it is built first and destroyed last. The map file
    // therefore outlives the simulator that reads it.
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
};

// Returns the text of every column of one top-level row, left to right. The row must exist, which
// is why callers assert the row count first.
QStringList rowTexts(QTreeWidget *list, int row)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

TEST_F(ScanWindow, FindsTheLineAndTheStation)
{
    ProjectDocument document;
    setUpTable(document, [](VariableTable &table) { table = stationSevenTable(); });
    PlcController plc(document);
    // The window is given the simulator's device path directly instead of a port chosen in a main
    // window.
    LineScanWindow window(sim->devicePath(), plc);
    QSignalSpy finished(&window, &LineScanWindow::finished);
    QSignalSpy applied(&window, &LineScanWindow::applied);
    window.show();
    window.findChild<QPushButton *>(QStringLiteral("ButtonScanStart"))->click();
    // The click only starts the scan. running() is already true while the work continues under the
    // event loop.
    EXPECT_TRUE(window.running());
    // wait() spins the event loop until finished is emitted, for up to 30 s. The scan makes
    // progress only while the event loop runs.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(window.running());
    // The first emission's first argument is unwrapped from its QVariant as a ScanResult.
    const auto result = finished.first().first().value<ScanResult>();
    // 9600 8N1 with station 7 and 1 to 10, then 19200 8N1 where 7 answers: the scan ends with that line.
    EXPECT_EQ(result.tries, 20);
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("ListScanFound"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The columns are baud, data bits, parity, stop bits and station. Exactly one row shows that
    // the scan stopped at the first line that answered.
    EXPECT_EQ(rowTexts(list, 0), (QStringList{"19200", "8", "NONE", "1", "7"}));
    window.findChild<QPushButton *>(QStringLiteral("ButtonScanApply"))->click();
    // Apply emits applied before click() returns, so the spy can be checked without waiting.
    ASSERT_EQ(applied.size(), 1);
    const auto found = applied.first().first().value<ScanFound>();
    EXPECT_EQ(found.line, (ScanLine{19200, QSerialPort::NoParity, QSerialPort::OneStop}));
    EXPECT_EQ(found.station, 7u);
}

TEST_F(ScanWindow, StopEndsALongScanAfterTheTryInFlight)
{
    ProjectDocument document; // no table: all 247 stations
    PlcController plc(document);
    LineScanWindow window(sim->devicePath(), plc);
    QSignalSpy finished(&window, &LineScanWindow::finished);
    window.show();
    auto *start = window.findChild<QPushButton *>(QStringLiteral("ButtonScanStart"));
    start->click();
    // Half a second lets the scan get some tries done before it is stopped.
    QTest::qWait(500);
    start->click(); // now "停止"
    // Stopping only waits for the try in flight, so a 5 s wait is enough.
    ASSERT_TRUE(finished.wait(5000));
    const auto result = finished.first().first().value<ScanResult>();
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(result.tries, 0);
    // The total stays below 20 × 247, which shows the stop cut the scan short.
    EXPECT_LT(result.tries, 20 * 247);
}

TEST_F(ScanWindow, TheFoundLineGoesIntoTheSerialBoxesAndMarksTheProjectChanged)
{
    ProjectDocument state;
    setUpTable(state, [](VariableTable &table) { table = stationSevenTable(); });
    MainWindow main{state};
    main.show();
    // A freshly shown window counts as unmodified. This is the baseline for the check at the end.
    EXPECT_FALSE(main.isWindowModified());
    main.findChild<QPushButton *>(QStringLiteral("ButtonScanPlc"))->click();
    // The scan window is created as a child of the main window, so findChild locates it.
    auto *window = main.findChild<LineScanWindow *>();
    ASSERT_NE(window, nullptr);
    // The port box is pointed at the simulator before start(), which is called directly instead of
    // through the button.
    window->findChild<QLineEdit *>(QStringLiteral("EditScanPort"))->setText(sim->devicePath());
    QSignalSpy finished(window, &LineScanWindow::finished);
    window->start();
    ASSERT_TRUE(finished.wait(30000));
    window->findChild<QPushButton *>(QStringLiteral("ButtonScanApply"))->click();
    EXPECT_EQ(main.findChild<QComboBox *>(QStringLiteral("ComboBoxBaud"))->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(main.findChild<QComboBox *>(QStringLiteral("ComboBoxCheck"))->currentText(), QStringLiteral("NONE"));
    EXPECT_EQ(main.findChild<QComboBox *>(QStringLiteral("ComboBoxStop"))->currentText(), QStringLiteral("1"));
    EXPECT_EQ(main.findChild<QComboBox *>(QStringLiteral("ComboBoxBits"))->currentText(), QStringLiteral("8"));
    EXPECT_TRUE(main.isWindowModified());
}

} // namespace
