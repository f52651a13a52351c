// Watching the PLC from the variable page against cloudcfg-sim --modbus: the register browser (decoding of
// known words in both word orders, the row's context menu, "加为变量…" filling the New dialog), the address
// tooltip, stale values greyed with their reason and the counts, the last round's time, the CSV log of the
// continuous reading, the copy with the value column, and the trend with its PNG.
#include "ControlLookup.h"
#include "Csv.h"
#include "DocumentFixture.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "PlcMonitor.h"
#include "PlcReadControls.h"
#include "PortRegistry.h"
#include "RegisterBrowserEntry.h"
#include "SimProcess.h"
#include "TestEntries.h"
#include "TrendWindow.h"
#include "Utf8.h"
#include "VariablePage.h"
#include "VariableTableModel.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Polls cond while processing events in slices of up to 20 ms, until it holds or ms milliseconds
// pass. The result is cond evaluated once more, so a condition that turns true on the last pass
// still counts.
template <typename Cond> bool waitFor(Cond cond, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

// Column index of the current value in the variable list, shortened for the lookups below.
constexpr int Value = VariableTableModel::ValueColumn;
using Column = RegisterBrowserWindow::Column;

class PlcMonitorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        QFile map(dir.filePath(QStringLiteral("map.json")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // 4X 100 = 1234, 101..102 = 123.456 high word first, 103 = 0xFFFE.
        map.write(R"({"1": {"4X": {"100": 1234, "101": 17142, "102": 59769, "103": 65534}}})");
        map.close();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        // Three rows are defined. press is at 100 and temp at 101. bad is at 300, which the map
        // lacks, so reading it draws exception 02. The trailing 1 and 2 agree with the 123.4 and
        // 123.46 shown further down.
        setUpTable(state, [](VariableTable &table) {
            for (const TVariableRecord &e :
                 {plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1), plcEntry("temp", "C", Reg4X, 101, DataFloat, 2),
                  plcEntry("bad", "", Reg4X, 300, DataInt16)})
                table.Entries[table.Count++] = e;
        });
        window = std::make_unique<MainWindow>(state);
        window->show();
        // The PLC read uses the port typed into this combo box, so it is pointed at the simulator.
        control<QComboBox>(window.get(), "ComboBoxDownCom")->setEditText(sim.devicePath());
        ModalUi::setNextAnswer(ModalUi::Button::Yes); // the reminder before the first read
    }
    void TearDown() override { ModalUi::clearShown(); }

    VariablePage *page() const { return control<VariablePage>(window.get(), "TabSheet1"); }
    QTreeView *list() const { return control<QTreeView>(window.get(), "ListView1"); }
    QPushButton *readButton() const { return control<QPushButton>(window.get(), "ButtonReadPlc"); }
    QString status() const { return control<QLabel>(window.get(), "LabelReadStatus")->text(); }
    // readOnce clears the status label before clicking. Without that, the label left by an earlier
    // read would make this report idle at once.
    bool idle() const { return readButton()->text() == u("读取PLC") && !status().isEmpty(); }
    void readOnce()
    {
        control<QLabel>(window.get(), "LabelReadStatus")->clear();
        readButton()->click();
        // Gives up after 20 s and prints the status text on failure.
        ASSERT_TRUE(waitFor([this] { return idle(); }, 20000)) << status().toStdString();
    }

    QTemporaryDir dir;
    // sim is built after dir, whose path it takes, and is destroyed before it.
    SimProcess sim{{QStringLiteral("--modbus"), dir.filePath(QStringLiteral("map.json"))}};
    ProjectDocument state;
    // window is declared last, so it is destroyed first, while state, which it was built on, still
    // exists.
    std::unique_ptr<MainWindow> window;
};

TEST_F(PlcMonitorWindow, TheBrowserDecodesKnownWordsInBothOrdersAtTheRowsAddress)
{
    readOnce(); // answers the reminder; the browser then needs none
    // Row 0 is press at 4X 100, so the browser opens on that address.
    listlookup::select(list(), 0);
    control<QAction>(window.get(), "ActionRegisterBrowser")->trigger();
    RegisterBrowserWindow *browser = page()->registerBrowser()->window();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(control<QSpinBox>(browser, "SpinBrowseStart")->value(), 100);
    EXPECT_EQ(control<QComboBox>(browser, "ComboBrowseArea")->currentText(), QStringLiteral("4X"));
    // The three forms of one address are the offset 100, the one-based number 40001 + 100 = 40101,
    // and 100 in hex, 0x0064.
    EXPECT_TRUE(control<QLabel>(browser, "LabelBrowseStartForms")->text().contains(u("100 · 40101 · 0x0064")));
    // Four registers cover 100 to 103, which is every word in the map.
    control<QSpinBox>(browser, "SpinBrowseCount")->setValue(4);
    // The test read gives its port back once it is idle.
    ASSERT_TRUE(waitFor([&] { return !PortRegistry::holder(sim.devicePath()); }, 5000));
    browser->refresh();
    auto *table = control<QTableWidget>(browser, "TableBrowseRegisters");
    // The rows appear asynchronously, so the test waits for all four. On failure it prints the
    // browser's status label.
    ASSERT_TRUE(waitFor([&] { return table->rowCount() == 4; }, 10000))
        << control<QLabel>(browser, "LabelBrowseStatus")->text().toStdString();
    const auto text = [&](int row, int column) { return table->item(row, column)->text(); };
    EXPECT_EQ(text(0, Column::NumberColumn), QStringLiteral("40101"));
    // Row 0 holds 1234, which is 0x04D2.
    EXPECT_EQ(text(0, Column::HexColumn), QStringLiteral("0x04D2"));
    // Row 3 holds 0xFFFE, which is −2 as a signed 16-bit word and 65534 unsigned.
    EXPECT_EQ(text(3, Column::SignedColumn), QStringLiteral("-2"));
    EXPECT_EQ(text(3, Column::UnsignedColumn), QStringLiteral("65534"));
    // Row 1 pairs 0x42F6 (high) with 0xE979 (low) from row 2. In single precision that gives
    // 123.456001.
    EXPECT_EQ(text(1, Column::FloatColumn), QStringLiteral("123.456001"));
    // The swapped column takes row 2 as the high word, which gives 0xE97942F6.
    EXPECT_EQ(text(1, Column::UInt32SwappedColumn), QString::number(0xE97942F6u));
    EXPECT_TRUE(text(3, Column::Int32Column).isEmpty()) << "the last register has no partner";

    // "加为变量…" on the float's cell: the New dialog shows its place, type and word order.
    table->setCurrentCell(1, Column::FloatColumn);
    auto *dialog = control<NewVariableDialog>(window.get(), "FormNew");
    QStringList shown;
    // This zero-delay timer runs when events are next processed, which happens while the dialog is
    // up. It records the fields and rejects the dialog. If the dialog is not visible at that
    // point, shown stays empty and the comparison below fails.
    QTimer::singleShot(0, dialog, [&] {
        if (!dialog->isVisible())
            return;
        shown << control<QLineEdit>(dialog, "EditPlcAddr")->text() << control<QLineEdit>(dialog, "EditAddr")->text()
              << QString::number(control<QComboBox>(dialog, "ComboBoxRegType")->currentIndex())
              << QString::number(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex())
              << QString::number(control<QComboBox>(dialog, "ComboBoxAli32Bit")->currentIndex());
        dialog->reject();
    });
    control<QPushButton>(browser, "ButtonBrowseAddVariable")->click();
    // Station 1 and address 101 come from the cell. The three indices are the combo positions for
    // register type, data type and word order.
    EXPECT_EQ(shown, (QStringList{"1", "101", "3", "5", "0"}));
    // The swapped column gives the low word first.
    EXPECT_EQ(browser->placeAt(1, Column::Int32SwappedColumn).wordOrder, 1);
    EXPECT_EQ(browser->placeAt(1, Column::Int32SwappedColumn).dataType, int(DataInt32));
    EXPECT_EQ(browser->placeAt(0, Column::SignedColumn).dataType, int(DataInt16));
    browser->close();
}

TEST_F(PlcMonitorWindow, TheAddressTooltipGivesTheOffsetTheOneBasedNumberAndHex)
{
    // Column 2 of row 0 is the address cell.
    EXPECT_EQ(page()->registerBrowser()->addressTip(0, 2), u("偏移 · 编号 · 十六进制：100 · 40101 · 0x0064"));
    // Column 0 holds the station, and it carries no address tip.
    EXPECT_TRUE(page()->registerBrowser()->addressTip(0, 0).isEmpty()) << "the station column";
}

TEST_F(PlcMonitorWindow, AValueThatStopsUpdatingStaysGreyedWithSinceWhenAndWhy)
{
    readOnce();
    // The raw value 1234 with one decimal gives 123.4, followed by the unit.
    EXPECT_EQ(listlookup::text(list(), 0, Value), u("123.4 kPa"));
    EXPECT_TRUE(listlookup::toolTip(list(), 0, Value).contains(u("读取 1 次，超时 0 次，异常应答 0 次，校验错误 0 次")))
        << listlookup::toolTip(list(), 0, Value).toStdString();
    // Row 2, bad, drew an exception reply on its first read.
    EXPECT_TRUE(listlookup::toolTip(list(), 2, Value).contains(u("异常应答 1 次")));
    EXPECT_TRUE(control<QLabel>(window.get(), "LabelLastRound")->text().startsWith(u("上一轮 ")));

    // The PLC falls silent for the row: the watch hears the reader's failure.
    VariableWatch *watch = page()->plcRead()->watch();
    const PlcVariable press = *plcVariableOf(state.table().Entries[0], 0).variable;
    // A fixed time makes the "since" part of the tooltip predictable as 10:15:02.
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-01-02T10:15:02"), Qt::ISODate);
    // This reading has no value, only the silent-station text for station 1. It counts as a second
    // read and the first timeout, as the tooltip checks show.
    watch->noteReading(0, press, PlcReading{{}, {}, {}, silentStationText(1)}, at);
    const auto tip = [this] { return listlookup::toolTip(list(), 0, Value); };
    EXPECT_EQ(listlookup::text(list(), 0, Value), u("123.4 kPa")) << "the value stays";
    // A stale value keeps its text but is drawn in the palette's disabled text colour.
    EXPECT_EQ(listlookup::foreground(list(), 0, Value), list()->palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_TRUE(tip().startsWith(u("自 10:15:02 起未能更新：站1没有应答"))) << tip().toStdString();
    EXPECT_TRUE(tip().contains(u("读取 2 次，超时 1 次"))) << tip().toStdString();

    // The next good read makes it fresh again.
    readOnce();
    // After a good read the row is back to the normal text colour and the tooltip drops the stale
    // note.
    EXPECT_EQ(listlookup::foreground(list(), 0, Value), list()->palette().color(QPalette::Text));
    EXPECT_FALSE(tip().contains(u("未能更新")));
}

TEST_F(PlcMonitorWindow, TheContinuousReadingLogsEachRoundOfTheWholeTable)
{
    const QString path = dir.filePath(QStringLiteral("rounds.csv"));
    // The queued file name answers the save dialog that the log button opens.
    ModalUi::setNextFileName(path);
    control<QPushButton>(window.get(), "ButtonReadLog")->click();
    // If logging did not start, the first message shown is printed.
    ASSERT_TRUE(page()->monitor()->isLogging()) << ModalUi::shown().value(0).text.toStdString();
    control<QSpinBox>(window.get(), "SpinReadPeriod")->setValue(1);
    control<QPushButton>(window.get(), "ButtonReadContinuous")->click();
    // Counts CRLF line ends in the file. It returns 0 while the file cannot be opened yet.
    const auto lines = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("\r\n") : 0;
    };
    // Three lines are the header plus at least two rounds.
    ASSERT_TRUE(waitFor([&] { return lines() >= 3; }, 20000));
    // Each of these buttons is clicked a second time: the first stops the continuous reading, the
    // second closes the log.
    control<QPushButton>(window.get(), "ButtonReadContinuous")->click();
    control<QPushButton>(window.get(), "ButtonReadLog")->click();
    EXPECT_FALSE(page()->monitor()->isLogging());
    const SheetRead read = csv::readFile(path);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    // Each variable's header is its name with the unit in parentheses. bad has no unit, so its
    // header is just the name.
    EXPECT_EQ(read.rows[0].cells, (QStringList{u("时间"), u("press (kPa)"), u("temp (C)"), u("bad")}));
    for (qsizetype i = 1; i < read.rows.size(); ++i)
        EXPECT_EQ(read.rows[i].cells.mid(1), (QStringList{u("123.4"), u("123.46"), u("异常码02：非法数据地址")})) << i;
}

TEST_F(PlcMonitorWindow, CopyCarriesTheValueColumn)
{
    readOnce();
    // Only row 0 is selected, so the copy holds the header and exactly one row.
    list()->clearSelection();
    listlookup::select(list(), 0);
    // The copy action acts on the focused list, so the list must have focus.
    list()->setFocus();
    control<QAction>(window.get(), "ActionCopyRows")->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The value column is the last one copied, under its caption.
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).last(), u("当前值"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).last(), u("123.4 kPa"));
}

TEST_F(PlcMonitorWindow, TheTrendPlotsTheSelectedRowsAndSavesAPng)
{
    readOnce();
    // Two reads give each series two points.
    readOnce();
    list()->clearSelection();
    listlookup::select(list(), 0);
    listlookup::select(list(), 1);
    TrendWindow *trend = page()->monitor()->openTrend();
    trend->setSpan(TrendWindow::Span::All); // the reads lie milliseconds apart: each gets a pixel of its own
    const QList<QAbstractSeries *> series = trend->chart()->series();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0]->name(), u("press (kPa)"));
    EXPECT_EQ(series[1]->name(), u("temp (C)"));
    EXPECT_EQ(static_cast<QLineSeries *>(series[0])->count(), 2);
    // The plotted y is the scaled value 123.4, not the raw word.
    EXPECT_EQ(static_cast<QLineSeries *>(series[0])->at(1).y(), 123.4);
    EXPECT_TRUE(trend->hoverText(0, static_cast<QLineSeries *>(series[0])->at(1)).endsWith(u("press 123.4 kPa")));

    // Paused, a round is kept but not drawn; going on draws it.
    trend->setPaused(true);
    readOnce();
    // The round read while paused is held back from the chart, so the count stays 2 until the
    // pause ends.
    EXPECT_EQ(static_cast<QLineSeries *>(series[0])->count(), 2);
    trend->setPaused(false);
    EXPECT_EQ(static_cast<QLineSeries *>(series[0])->count(), 3);

    const QString png = dir.filePath(QStringLiteral("trend.png"));
    // saveImage returns an empty message on success.
    EXPECT_TRUE(trend->saveImage(png).isEmpty());
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
    trend->close();
}

} // namespace
