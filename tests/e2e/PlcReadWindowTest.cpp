// Reading the PLC from the variable page against cloudcfg-sim --modbus: the question before the first read,
// the column "当前值" with its tooltip and red failures, the selected rows only, the continuous reading and
// its stop, and a port the window holds open for the gateway.
#include "ControlLookup.h"
#include "DevicePanel.h"
#include "DocumentFixture.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "PlcReadControls.h"
#include "ProjectFile.h"
#include "SimProcess.h"
#include "TestEntries.h"
#include "TrafficLogWindow.h"
#include "Utf8.h"
#include "VariablePage.h"
#include "VariableTableModel.h"
#include "WriteValueDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Polls cond while processing events in slices of up to 20 ms, until it holds or ms milliseconds
// pass. The final check is made again, so a late success still counts.
template <typename Cond> bool waitFor(Cond cond, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

constexpr int Value = VariableTableModel::ValueColumn;

class PlcReadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        QFile map(dir.filePath(QStringLiteral("map.json")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // 4X 0 and 1 hold 0x42F6 and 0xE979, which is the float shown as 123.46. Coil 0X 1 is on.
        map.write(R"({"1": {"4X": {"0": 17142, "1": 59769}, "0X": {"1": 1}}})");
        map.close();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        // The rows are temp (float at 4X 0, 2 decimals), bad (4X 10, missing from the map, so
        // exception 02) and pump (coil 1).
        setUpTable(state, [](VariableTable &table) {
            for (const TVariableRecord &e :
                 {plcEntry("temp", "C", Reg4X, 0, DataFloat, 2), plcEntry("bad", "", Reg4X, 10, DataInt16),
                  plcEntry("pump", "", Reg0X, 1, DataBit)})
                table.Entries[table.Count++] = e;
        });
        window = std::make_unique<MainWindow>(state);
        window->show();
        // Unlike the monitor fixture, no answer is queued here. Each test queues the answers its
        // dialogs need.
        control<QComboBox>(window.get(), "ComboBoxDownCom")->setEditText(sim.devicePath());
    }
    void TearDown() override { ModalUi::clearShown(); }

    QTreeView *list() const { return control<QTreeView>(window.get(), "ListView1"); }
    QPushButton *readButton() const { return control<QPushButton>(window.get(), "ButtonReadPlc"); }
    QString status() const { return control<QLabel>(window.get(), "LabelReadStatus")->text(); }
    QString cell(int row) const { return listlookup::text(list(), row, Value); }
    // Idle means the button text is back and the status is non-empty. Tests that read twice also
    // wait on a cell, because the status from the first read stays set.
    bool idle() const { return readButton()->text() == u("读取PLC") && !status().isEmpty(); }
    // Counts the modal messages whose text contains 断开, which is how the reminder before reading
    // is recognised.
    int questions() const
    {
        int n = 0;
        for (const ModalUi::Shown &s : ModalUi::shown())
            n += s.text.contains(u("断开"));
        return n;
    }

    QTemporaryDir dir;
    SimProcess sim{{QStringLiteral("--modbus"), dir.filePath(QStringLiteral("map.json"))}};
    ProjectDocument state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(PlcReadWindow, ReadFillsTheValueColumnAfterOneQuestion)
{
    EXPECT_EQ(listlookup::caption(list(), Value), u("当前值"));
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000)) << status().toStdString();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(cell(0), u("123.46 C"));
    // The raw words appear in register order, with the other word order also offered.
    EXPECT_TRUE(listlookup::toolTip(list(), 0, Value).contains(u("原始值：42F6 E979")));
    EXPECT_TRUE(listlookup::toolTip(list(), 0, Value).contains(u("另一字序：")));
    EXPECT_EQ(cell(1), u("异常码02：非法数据地址"));
    // A failed read shows its message in the cell, drawn in red.
    EXPECT_EQ(listlookup::foreground(list(), 1, Value), QColor(Qt::red));
    EXPECT_EQ(cell(2), u("1"));
    EXPECT_TRUE(status().contains(u("1 个失败"))) << status().toStdString();

    // The reminder comes once a session.
    control<VariablePage>(window.get(), "TabSheet1")->listModel()->clearReadings();
    ASSERT_TRUE(cell(0).isEmpty());
    // No answer is queued this time. If the reminder were asked again, the count below would be 2.
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return !cell(0).isEmpty() && idle(); }, 20000));
    EXPECT_EQ(questions(), 1);
}

TEST_F(PlcReadWindow, TheReportCarriesTheLastValuesReadUntilAnotherProjectIsOpened)
{
    const auto report = [this] {
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        // The old file is removed, so a stale PDF cannot pass for a new report.
        QFile::remove(pdf);
        ModalUi::setNextFileName(pdf);
        // The list of shown messages is cleared so that the first message to appear marks the end
        // of this report.
        ModalUi::clearShown();
        control<QAction>(window.get(), "NReport")->trigger();
        // The report is written once the project's records have been read off the window's thread.
        waitFor([] { return !ModalUi::shown().isEmpty(); }, 20000);
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        // Spaces and line ends are stripped, so the matches below do not depend on how the PDF
        // breaks text. This is why the expected strings read 123.46C and 42F6E979.
        return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    };
    // The checks need pdftotext to turn the PDF into text, so without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    EXPECT_TRUE(report().contains(u("没有试读值")));

    // The selected row first, then the whole table: each row keeps its latest reading.
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    // Reading only row 2, the coil, leaves one variable read and none failed.
    listlookup::select(list(), 2);
    control<QAction>(window.get(), "ActionReadSelected")->trigger();
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000));
    QString text = report();
    EXPECT_TRUE(text.contains(u("1个变量，0个读取失败"))) << text.toStdString();
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return idle() && !cell(0).isEmpty(); }, 20000));
    text = report();
    // After the full read, all three rows are in the report: temp's value and raw words, and bad's
    // failure.
    for (const char *expected : {"试读值", "123.46C", "42F6E979", "失败：异常码02", "3个变量，1个读取失败"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    // The report also names the port that was read and today's date.
    EXPECT_TRUE(text.contains(sim.devicePath())) << text.toStdString();
    EXPECT_TRUE(text.contains(QDate::currentDate().toString(Qt::ISODate))) << text.toStdString();

    // Another project's rows are not the ones read.
    const QString other = dir.filePath(QStringLiteral("other.cloudv2"));
    // The other project holds the same table with default settings. Its report still starts with
    // no readings, so the readings belong to the project that was read, not to matching rows.
    ASSERT_TRUE(projectfile::writeFile(other, TProjectSettings{}, state.table()).ok());
    ASSERT_TRUE(window->openProjectFile(other));
    EXPECT_TRUE(report().contains(u("没有试读值")));
    EXPECT_TRUE(cell(0).isEmpty()) << "nor does the list show them";
}

TEST_F(PlcReadWindow, DecliningTheReminderReadsNothing)
{
    ModalUi::setNextAnswer(ModalUi::Button::No);
    readButton()->click();
    // One pass of events is enough for the declined reminder to take effect.
    QApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(cell(0).isEmpty());
    EXPECT_EQ(readButton()->text(), u("读取PLC"));
    // The simulator logs the bytes it receives. An empty log shows that no request was sent.
    EXPECT_TRUE(sim.log().isEmpty());
}

TEST_F(PlcReadWindow, TheContextMenuReadsTheSelectedRowsOnly)
{
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    // Only row 2 is selected, so only the coil is read and the other two cells stay empty.
    listlookup::select(list(), 2);
    control<QAction>(window.get(), "ActionReadSelected")->trigger();
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000));
    EXPECT_EQ(cell(2), u("1"));
    EXPECT_TRUE(cell(0).isEmpty());
    EXPECT_TRUE(cell(1).isEmpty());
}

TEST_F(PlcReadWindow, ContinuousReadingRepeatsUntilStopped)
{
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    // The read period is set to 1 so that rounds follow each other quickly.
    control<QSpinBox>(window.get(), "SpinReadPeriod")->setValue(1);
    auto *continuous = control<QPushButton>(window.get(), "ButtonReadContinuous");
    continuous->click();
    ASSERT_TRUE(continuous->isChecked());
    EXPECT_EQ(readButton()->text(), u("停止读取"));
    // Two rounds: three requests each.
    ASSERT_TRUE(waitFor([this] { return sim.log().size() >= 6 * 8; }, 20000)) << sim.log().size();
    readButton()->click(); // stops after the request in flight
    EXPECT_FALSE(continuous->isChecked());
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000));
    // The byte count is taken once the reading is idle. It must not grow during the 1.5 s that
    // follow.
    const qsizetype sent = sim.log().size();
    QElapsedTimer pause;
    pause.start();
    // A condition that is never true just keeps events running for 1.5 s.
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(sim.log().size(), sent);
}

TEST_F(PlcReadWindow, WriteIsOfferedOnlyForOneWritableVariableAndSaysWhyNot)
{
    // Rows: 0 a read-only holding register, 3 a writable holding register, 4 a writable input register.
    TVariableRecord writable = plcEntry("setpoint", "", Reg4X, 1, DataInt16, 1);
    writable.ReadWrite = 1;
    TVariableRecord input = plcEntry("level", "", Reg3X, 1, DataInt16);
    input.ReadWrite = 1;
    // Row 0 is made read-only, then the writable holding register and the writable input register
    // are appended as rows 3 and 4.
    editTable(state, [&](VariableTable &table) {
        table.Entries[0].ReadWrite = 0;
        table.Entries[table.Count++] = writable;
        table.Entries[table.Count++] = input;
    });

    auto *write = control<QAction>(window.get(), "ActionWriteValue");
    QMenu *menu = nullptr;
    // Picks the first menu among the objects the action is attached to.
    for (QObject *o : write->associatedObjects())
        menu = menu ? menu : qobject_cast<QMenu *>(o);
    ASSERT_NE(menu, nullptr);
    // Selects the given rows, then emits aboutToShow so the menu updates the action's enabled
    // state and tooltip. It returns both.
    const auto stateFor = [&](QList<int> rows) {
        list()->clearSelection();
        for (int row : rows)
            listlookup::select(list(), row);
        emit menu->aboutToShow();
        return std::pair{write->isEnabled(), write->toolTip()};
    };
    struct Case {
        QList<int> rows;
        bool enabled;
        const char *reason;
    };
    // Row 3 can be written. Row 0 is read-only, row 4 is a 3X register, and rows 3 and 0 together
    // are more than one variable. Each refusal's tooltip names its reason.
    const Case cases[] = {{{3}, true, ""}, {{0}, false, "只读"}, {{4}, false, "3X"}, {{3, 0}, false, "一个"}};
    for (const Case &c : cases) {
        const auto [enabled, tip] = stateFor(c.rows);
        EXPECT_EQ(enabled, c.enabled) << c.rows.first();
        if (!c.enabled) {
            EXPECT_TRUE(tip.contains(u(c.reason))) << tip.toStdString();
        }
    }

    // On a writable variable it opens the write dialog after the reminder.
    stateFor({3});
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    write->trigger();
    QApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    EXPECT_NE(window->findChild<WriteValueDialog *>(), nullptr);
}

TEST_F(PlcReadWindow, APortTheWindowHoldsForTheGatewayIsNamedPlainly)
{
    // The device panel opens the same device path for the gateway, so the PLC read then finds the
    // port taken.
    control<QPushButton>(window.get(), "ButtonOpen")->click();
    // The port opens on the device session's thread.
    auto *panel = control<DevicePanel>(window.get(), "DevicePanel");
    ASSERT_TRUE(waitFor([panel] { return !panel->openPortName().isEmpty(); }, 10000));
    // The list is cleared, so the message checked below is one raised by this read.
    ModalUi::clearShown();
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    readButton()->click();
    const QString refusal = u("串口%1已打开，用于与网关通讯，请先关闭串口").arg(sim.devicePath());
    ASSERT_TRUE(
        waitFor([&refusal] { return !ModalUi::shown().isEmpty() && ModalUi::shown().last().text == refusal; }, 10000))
        << ModalUi::shown().last().text.toStdString();
    // The refused read leaves the value column empty.
    EXPECT_TRUE(cell(0).isEmpty());
}

TEST_F(PlcReadWindow, AReadGivesItsPortBackSoTheGatewayOpensItAtOnce)
{
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000)) << status().toStdString();
    ASSERT_EQ(cell(0), u("123.46 C"));

    auto *panel = control<DevicePanel>(window.get(), "DevicePanel");
    ModalUi::clearShown();
    // After a single read is idle its port is free, so the gateway opens it without a refusal. Any
    // message that is shown is printed.
    control<QPushButton>(window.get(), "ButtonOpen")->click();
    ASSERT_TRUE(waitFor([panel] { return !panel->openPortName().isEmpty(); }, 10000))
        << (ModalUi::shown().isEmpty() ? std::string() : ModalUi::shown().last().text.toStdString());
}

TEST_F(PlcReadWindow, AContinuousReadingRefusesTheGatewayNamingItself)
{
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    control<QPushButton>(window.get(), "ButtonReadContinuous")->click();
    ASSERT_TRUE(waitFor([this] { return !cell(0).isEmpty(); }, 20000)) << status().toStdString();

    auto *panel = control<DevicePanel>(window.get(), "DevicePanel");
    ModalUi::clearShown();
    control<QPushButton>(window.get(), "ButtonOpen")->click();
    // A continuous reading keeps the port. The gateway is refused with a message naming the
    // reading on that port.
    const QString refusal = u("串口%1正在读取PLC，请先停止").arg(sim.devicePath());
    const auto refused = [refusal] {
        for (const ModalUi::Shown &s : ModalUi::shown())
            if (s.text.contains(refusal))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(refused, 10000));
    // The refusal leaves the device panel without an open port.
    EXPECT_TRUE(panel->openPortName().isEmpty());

    // Stopped: the port is given back and the gateway has it.
    control<QPushButton>(window.get(), "ButtonReadContinuous")->click();
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000));
    control<QPushButton>(window.get(), "ButtonOpen")->click();
    ASSERT_TRUE(waitFor([panel] { return !panel->openPortName().isEmpty(); }, 10000));
}

TEST_F(PlcReadWindow, TheValueReadBackAfterAWriteFillsTheRow)
{
    TVariableRecord writable = plcEntry("setpoint", "", Reg4X, 1, DataInt16, 1);
    writable.ReadWrite = 1;
    editTable(state, [&](VariableTable &table) { table.Entries[table.Count++] = writable; });
    // Row 3 is the appended setpoint at 4X 1.
    listlookup::select(list(), 3);
    ModalUi::setNextAnswer(ModalUi::Button::Yes); // the reminder, which speaks of writing
    control<QAction>(window.get(), "ActionWriteValue")->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ModalUi::shown().isEmpty());
    EXPECT_EQ(ModalUi::shown().last().title, u("写入PLC"));
    auto *dialog = window->findChild<WriteValueDialog *>();
    ASSERT_NE(dialog, nullptr);
    control<QLineEdit>(dialog, "EditWriteValue")->setText(QStringLiteral("12.5"));
    ModalUi::setNextAnswer(ModalUi::Button::Yes); // the dialog's own question before it sends
    // send() writes 12.5 after the dialog's own question is answered. The row then shows the value
    // read back from the PLC.
    dialog->send();
    ASSERT_TRUE(waitFor([dialog] { return !dialog->running(); }, 20000));
    EXPECT_EQ(cell(3), u("12.5"));
    EXPECT_TRUE(listlookup::toolTip(list(), 3, Value).startsWith(u("12.5")))
        << listlookup::toolTip(list(), 3, Value).toStdString();
}

TEST_F(PlcReadWindow, ThePlcFramesShowInTheirOwnTrafficLogNotTheGateways)
{
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return idle(); }, 20000)) << status().toStdString();
    control<QPushButton>(window.get(), "ButtonPlcTrafficLog")->click();
    auto *plcLog = control<TrafficLogWindow>(window.get(), "PlcTrafficLogWindow");
    EXPECT_TRUE(plcLog->isVisible());
    EXPECT_EQ(plcLog->windowTitle(), u("PLC通讯日志"));
    // The first 8 bytes the simulator received are the first request, shown as hex text.
    const QString firstRequest = frameHexText(sim.log().left(8));
    EXPECT_TRUE(plcLog->text().contains(firstRequest)) << plcLog->text().toStdString();
    // The AT console speaks to the gateway: the PLC's log has none.
    EXPECT_FALSE(control<QLineEdit>(plcLog, "EditAtCommand")->isVisible());
    // That same frame must not appear in the gateway's traffic log.
    EXPECT_FALSE(control<TrafficLogWindow>(window.get(), "TrafficLogWindow")->text().contains(firstRequest));
}

TEST_F(PlcReadWindow, WhenNoStationAnswersTheLineIsSuspectedAndTheSearchOffered)
{
    // Every variable on a station the simulated PLC does not have.
    editTable(state, [](VariableTable &table) {
        // Every row is moved to station 7, which this simulator's map lacks, so no row gets an
        // answer.
        for (int i = 0; i < table.Count; ++i)
            table.Entries[size_t(i)].setStationAddress(7);
    });
    // The two queued answers are used in order: the first by the reminder, the second by the offer
    // to search.
    ModalUi::setNextAnswer(ModalUi::Button::Yes); // the reminder
    ModalUi::setNextAnswer(ModalUi::Button::Yes); // the search
    readButton()->click();
    EXPECT_EQ(status(), u("正在读取……")); // nothing of a read before stands meanwhile
    // The scan dialog appears only after the read has failed on every row and the search has been
    // accepted, so up to 30 s are allowed.
    ASSERT_TRUE(waitFor([this] { return window->findChild<QDialog *>(QStringLiteral("FormScanPlc")); }, 30000))
        << status().toStdString();
    ASSERT_GE(ModalUi::shown().size(), 2);
    // The last message is the offer to search, and it points to the serial settings.
    EXPECT_TRUE(ModalUi::shown().last().text.contains(u("搜索PLC"))) << ModalUi::shown().last().text.toStdString();
    EXPECT_TRUE(ModalUi::shown().last().text.contains(u("串口参数")));
}

} // namespace
