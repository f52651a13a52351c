// The window's traffic log, stopping a download, the failure messages, the signal reading and the AT console,
// against cloudcfg-sim in real time.
#include "ControlLookup.h"
#include "DevicePanel.h"
#include "DocumentFixture.h"
#include "DownloadFixtures.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "OpenedSettings.h"
#include "SettingsPage.h"
#include "SimProcess.h"
#include "TrafficLogWindow.h"
#include "Utf8.h"
#include "WaitFor.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Collects the text of every message ModalUi recorded, in order, so a test can compare the whole
// list at once.
QStringList messages()
{
    QStringList out;
    for (const ModalUi::Shown &s : ModalUi::shown())
        out << s.text;
    return out;
}

// Holds one project document and a main window built on it. The window is declared after the
// document so that the document exists when the window is constructed.
class TrafficWindow : public ::testing::Test {
protected:
    // The window is shown so that checks on visibility and the simulated key presses act on
    // visible widgets.
    void SetUp() override
    {
        ModalUi::clearShown();
        window.show();
    }
    void TearDown() override { ModalUi::clearShown(); }

    // Replaces the project's settings and variable table through setUpProject before a download.
    void load(const TProjectSettings &s, const VariableTable &t)
    {
        setUpProject(state, [&](ProjectState &p) {
            p.Settings = s;
            p.Table = t;
        });
    }
    // Starts the simulator, types its device path into the port box and opens the port. An ASSERT
    // here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(SimProcess &sim)
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        control<QComboBox>(&window, "ComboBoxDownCom")->setEditText(sim.devicePath());
        click("ButtonOpen");
        ASSERT_TRUE(panel()->isPortOpen()) << messages().join('\n').toStdString();
    }
    // Clicks the button and lets the window run until the device command it started has ended.
    void click(const char *button)
    {
        control<QPushButton>(&window, button)->click();
        settle();
    }
    void settle()
    {
        // The panel is busy while a device command runs; settle returns once it is idle, or fails
        // after waitUntil's default timeout.
        ASSERT_TRUE(waitUntil([this] { return !panel()->isBusy(); }));
    }
    // Types a command into the console and presses Enter.
    void typeCommand(const char *text)
    {
        QLineEdit *line = control<QLineEdit>(&window, "EditAtCommand");
        line->setText(QString::fromUtf8(text));
        QTest::keyClick(line, Qt::Key_Return);
        // Enter starts the command asynchronously, so the helper waits for it just as click()
        // does.
        settle();
    }

    DevicePanel *panel() const { return control<DevicePanel>(&window, "DevicePanel"); }
    QTreeWidget *logView() const { return control<QTreeWidget>(&window, "TrafficLogView"); }
    // The log's lines as shown and saved.
    QString logText() const { return control<TrafficLogWindow>(&window, "TrafficLogWindow")->text(); }
    QString replyBox() const { return control<QTextEdit>(&window, "RichEdit1")->toPlainText(); }
    QString replyNote() const { return control<QLabel>(&window, "LabelReplyNote")->text(); }
    TrafficLog &log() const { return control<DevicePanel>(&window, "DevicePanel")->trafficLog(); }
    // Counts the records in the Sent direction. The stop test polls this count to see how far the
    // download has got.
    int sentRecords() const
    {
        int n = 0;
        for (const TrafficRecord &r : log().records())
            n += r.direction == TrafficDirection::Sent;
        return n;
    }

    ProjectDocument state;
    MainWindow window{state};
};

// The simulator here is in configuration mode from the start, so every command gets an answer.
TEST_F(TrafficWindow, ThePaneShowsTheDownloadLiveInTwoColoursWithThePasswordMaskedAndSavesIt)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    TProjectSettings s;
    VariableTable t;
    fixture::mqttProject(s, t, 2);
    load(s, t);
    ASSERT_NO_FATAL_FAILURE(start(sim));
    control<QPushButton>(&window, "ButtonTrafficLog")->click();
    EXPECT_TRUE(control<TrafficLogWindow>(&window, "TrafficLogWindow")->isVisible());

    click("ButtonDownload");
    ASSERT_EQ(messages(), QStringList{u("下载成功！")});
    // The simulator received the real password, so the masking checked below belongs only to the
    // display and the saved file.
    ASSERT_TRUE(sim.log().contains(",secret,"));

    const QStringList lines = logText().split(QLatin1Char('\n'));
    // The port's header, the identity query (for the provisioning record), then seven commands, each answered.
    ASSERT_EQ(lines.size(), 1 + 2 + 2 * 7);
    // The header: the port, its line's settings and the date it was opened.
    const QRegularExpression header(
        u("^串口 (.+)，\\d+ [5-8][NOEMS?](1|1\\.5|2)，打开于 (\\d{4}-\\d\\d-\\d\\d) \\d\\d:\\d\\d:\\d\\d$"));
    // Capture 1 is the port and capture 3 the opening date; capture 2 is the stop-bit group.
    const QRegularExpressionMatch match = header.match(lines[0]);
    ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(match.captured(1), sim.devicePath());
    EXPECT_EQ(match.captured(3), QDate::currentDate().toString(Qt::ISODate));
    // The log shows line ends as the text \r\n and ends each sent line with a note on which
    // attempt it was.
    EXPECT_TRUE(lines[1].endsWith(u("发送  AT+MINFO\\r\\n  （第1次发送）"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u("接收  +MINFO: cloudcfg-sim"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(u("发送  AT+CLRVAR?\\r\\n  （第1次发送）"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(u("接收  OK\\r\\n  （应答用时"))) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].contains(QLatin1String("AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user,******,300,")))
        << lines[5].toStdString();
    EXPECT_FALSE(logText().contains(QLatin1String("secret")));
    // Time, direction and bytes in their columns; sent and received rows differ in colour.
    const QTreeWidgetItem *sent = logView()->topLevelItem(3);
    const QTreeWidgetItem *received = logView()->topLevelItem(4);
    EXPECT_EQ(sent->text(1), u("发送"));
    EXPECT_EQ(sent->text(2), u("AT+CLRVAR?\\r\\n  （第1次发送）"));
    EXPECT_EQ(received->text(1), u("接收"));
    // Only the bytes column (2) is compared for colour.
    EXPECT_NE(sent->foreground(2).color(), received->foreground(2).color());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.txt"));
    // Answers the next save-file question with this path, so no dialog waits for input.
    ModalUi::setNextFileName(path);
    control<QPushButton>(&window, "ButtonSaveLog")->click();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The file holds the shown text plus one final newline.
    EXPECT_EQ(QString::fromUtf8(bytes), logText() + QLatin1Char('\n'));
    EXPECT_FALSE(bytes.contains("secret"));
    // A folder that does not exist: the reason is told and nothing is written.
    ModalUi::setNextFileName(dir.filePath(QStringLiteral("missing/traffic.txt")));
    control<QPushButton>(&window, "ButtonSaveLog")->click();
    // Two messages: the download's success, still recorded, and the save failure.
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().last().startsWith(u("通讯日志保存失败："))) << messages().last().toStdString();
    // A failed save must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    control<QPushButton>(&window, "ButtonClearLog")->click();
    EXPECT_EQ(logView()->topLevelItemCount(), 0);
    EXPECT_TRUE(logText().isEmpty());
    EXPECT_TRUE(log().records().isEmpty());
}

TEST_F(TrafficWindow, AFailedDownloadNamesTheRefusedEntry)
{
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--error-on"), QStringLiteral(",AI1,")});
    TProjectSettings s;
    VariableTable t;
    fixture::workedExample(s, t);
    load(s, t);
    ASSERT_NO_FATAL_FAILURE(start(sim));
    click("ButtonDownload");
    ASSERT_EQ(messages().size(), 1);
    const QStringList lines = messages().first().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u("下载失败！"));
    EXPECT_EQ(lines[1], u("失败的命令：AT+SET3X@2,4,100,1,1,AI1,1,1（第3个变量“AI1”）"));
    EXPECT_EQ(lines[3], u("设备最后的应答：ERROR\\r\\n"));
}

TEST_F(TrafficWindow, TheStopButtonAndEscStopTheDownloadAfterTheFifthCommand)
{
    // Runs twice, once clicking the stop button and once pressing Esc, with one port opened and
    // closed per round.
    for (const bool byEsc : {false, true}) {
        ModalUi::clearShown();
        // Clears the log so that sentRecords() counts only this round.
        log().clear();
        // Answers come 600 ms after each command: the stop lands while the fifth one waits.
        SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("600")});
        TProjectSettings s;
        VariableTable t;
        fixture::workedExample(s, t);
        load(s, t);
        ASSERT_NO_FATAL_FAILURE(start(sim));
        // The stop button is hidden until a download runs.
        QPushButton *stop = control<QPushButton>(&window, "ButtonStop");
        EXPECT_FALSE(stop->isVisible());
        bool stopped = false;
        bool typedMeanwhile = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // Meanwhile a command typed into the console is refused at once, not queued.
            if (!typedMeanwhile && sentRecords() >= 2) {
                // Set first, so the console command is typed only once.
                typedMeanwhile = true;
                QLineEdit *line = control<QLineEdit>(&window, "EditAtCommand");
                line->setText(QStringLiteral("AT+CSQ?"));
                QTest::keyClick(line, Qt::Key_Return);
            }
            // The identity query and five commands of the plan.
            if (stopped || sentRecords() < 6)
                return;
            // Set before stopping, so the stop fires once. Six sent records are the identity query
            // plus five plan commands, and with 600 ms latency the fifth is still waiting.
            stopped = true;
            EXPECT_TRUE(stop->isVisible());
            // The Esc round presses Esc on the download button instead of clicking the stop
            // button.
            if (byEsc)
                QTest::keyClick(control<QPushButton>(&window, "ButtonDownload"), Qt::Key_Escape);
            else
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        watcher.start(10);
        // Clicked directly rather than through click(), so that settle() can be wrapped in
        // ASSERT_NO_FATAL_FAILURE.
        control<QPushButton>(&window, "ButtonDownload")->click();
        ASSERT_NO_FATAL_FAILURE(settle());
        watcher.stop();

        ASSERT_TRUE(stopped);
        EXPECT_TRUE(typedMeanwhile);
        // Two messages, in order: the refusal of the typed command, then the report of the stop.
        ASSERT_EQ(messages().size(), 2) << byEsc;
        EXPECT_EQ(messages().first(), u("另一个命令正在执行，请等它结束后再发送。"));
        EXPECT_TRUE(messages().last().startsWith(u("下载已停止：设备收到了前5条命令（共8条）"))) << byEsc;
        EXPECT_TRUE(messages().last().contains(u("请重新下载配置！")));
        const QByteArray fifth = "AT+SET0X@1,1,0,1,0,M0\r\n";
        // end is the offset just past the fifth command in the plan's bytes. The simulator must
        // have received AT+MINFO and exactly that prefix, nothing after it.
        const qsizetype end = fixture::WorkedExampleBytes.indexOf(fifth) + fifth.size();
        EXPECT_EQ(sim.log(), "AT+MINFO\r\n" + fixture::WorkedExampleBytes.left(end)) << byEsc;
        EXPECT_FALSE(stop->isVisible());
        // ButtonOpen toggles, so a second click closes the port for the next round.
        click("ButtonOpen"); // closed for the next round
        ASSERT_TRUE(waitUntil([this] { return !panel()->isPortOpen(); }));
    }
}

TEST_F(TrafficWindow, TheSignalStrengthIsReadBesideTheRawAnswer)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(start(sim));
    click("ButtonReadStrong");
    EXPECT_EQ(replyBox().remove(QLatin1Char('\r')), QStringLiteral("+CSQ: 24,99\nOK\n"));
    // -65 comes from the standard CSQ conversion: -113 + 2 × 24.
    EXPECT_EQ(replyNote(), u("信号强度：-65 dBm（优）"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(TrafficWindow, ConsoleSendsTypedCommandsAndKeepsTheirHistory)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(start(sim));
    QLineEdit *line = control<QLineEdit>(&window, "EditAtCommand");

    typeCommand("AT+CSQ?");
    EXPECT_EQ(replyBox().remove(QLatin1Char('\r')), QStringLiteral("+CSQ: 24,99\nOK\n"));
    // A sent command clears the input line.
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_TRUE(logText().contains(QLatin1String("AT+CSQ?\\r\\n")));

    typeCommand("AT+NOSUCH");
    EXPECT_EQ(replyBox().remove(QLatin1Char('\r')), QStringLiteral("ERROR\n"));
    EXPECT_TRUE(replyNote().startsWith(u("设备拒绝了命令！"))) << replyNote().toStdString();
    // A command answered OK reaches the simulator once; the one answered ERROR reaches it three
    // times in all.
    EXPECT_EQ(sim.log(), QByteArray("AT+CSQ?\r\n") + QByteArray("AT+NOSUCH\r\n").repeated(3));
    EXPECT_TRUE(messages().isEmpty());

    // Up walks back from the newest command. Down past the newest leaves an empty line.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("AT+NOSUCH"));
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("AT+CSQ?"));
    QTest::keyClick(line, Qt::Key_Down);
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_TRUE(line->text().isEmpty());
}

TEST_F(TrafficWindow, ConsoleReportsSilenceAndRefusesWithThePortClosedOrBusy)
{
    // Without --config-mode the simulator takes commands but answers none.
    SimProcess sim; // outside configuration mode the gateway stays silent
    ASSERT_NO_FATAL_FAILURE(start(sim));
    typeCommand("AT+CSQ?");
    EXPECT_TRUE(replyBox().isEmpty());
    EXPECT_TRUE(replyNote().startsWith(u("命令没有得到“OK”应答！"))) << replyNote().toStdString();
    EXPECT_TRUE(replyNote().contains(u("没有进入配置模式"))) << replyNote().toStdString();
    // An unanswered command is also sent three times in all.
    EXPECT_EQ(sim.log(), QByteArray("AT+CSQ?\r\n").repeated(3));

    // While a query waits, a command typed meanwhile is refused.
    control<QPushButton>(&window, "ButtonReadVer")->click();
    typeCommand("AT+MINFO");
    EXPECT_EQ(messages(), QStringList{u("另一个命令正在执行，请等它结束后再发送。")});
    // The refused command stays in the field so it can be sent again.
    EXPECT_EQ(control<QLineEdit>(&window, "EditAtCommand")->text(), QStringLiteral("AT+MINFO"));
    EXPECT_EQ(sim.log(), QByteArray("AT+CSQ?\r\n").repeated(3) + "AT+MINFO\r\n"); // the query only

    ModalUi::clearShown();
    // Clicking Open on an open port closes it; the close finishes asynchronously, hence the wait.
    control<QPushButton>(&window, "ButtonOpen")->click();
    ASSERT_TRUE(waitUntil([this] { return !panel()->isPortOpen(); }));
    const QByteArray before = sim.log();
    typeCommand("AT+CSQ?");
    EXPECT_EQ(messages(), QStringList{u("请先打开串口！")});
    // With the port closed nothing reaches the simulator.
    EXPECT_EQ(sim.log(), before);
}

TEST_F(TrafficWindow, AFailedEntryIntoConfigurationModeExplainsItself)
{
    // The pattern matches a line of exactly five plus signs, so the simulator stays silent to the
    // entry command.
    SimProcess sim({QStringLiteral("--silent-on"), QStringLiteral("^\\+\\+\\+\\+\\+$")});
    ASSERT_NO_FATAL_FAILURE(start(sim));
    click("Button1");
    ASSERT_EQ(messages().size(), 1);
    const QStringList lines = messages().first().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u("进入配置模式失败！可能设备已经进入配置模式，或重启设备再试！"));
    EXPECT_EQ(lines[1], u("失败的命令：+++++"));
    EXPECT_EQ(lines[3], u("设备最后的应答：没有应答"));
}

} // namespace

// The simulator starts outside configuration mode, so the first query gets no answer and the note
// holds the diagnosis.
TEST_F(TrafficWindow, TheReplyNoteShowsTheWholeDiagnosisUntilACommandSucceeds)
{
    SimProcess sim; // silent until it is put into configuration mode
    ASSERT_NO_FATAL_FAILURE(start(sim));
    QLabel *note = control<QLabel>(&window, "LabelReplyNote");
    click("ButtonReadStrong");
    // Every line of the diagnosis, wrapped to the box's width: the cause too, not only in a tool tip.
    const QStringList lines = replyNote().split(QLatin1Char('\n'));
    // The diagnosis spans at least three lines, all in the label.
    EXPECT_GE(lines.size(), 3) << replyNote().toStdString();
    EXPECT_TRUE(replyNote().contains(u("没有进入配置模式"))) << replyNote().toStdString();
    EXPECT_TRUE(note->wordWrap());
    EXPECT_TRUE(note->isVisible());
    // The layout gives the note the height of all its lines.
    EXPECT_TRUE(QTest::qWaitFor([note] { return note->height() >= note->heightForWidth(note->width()); }, 2000))
        << note->height() << " " << note->heightForWidth(note->width());

    // Entering configuration mode succeeds, and the note is emptied on that success.
    click("Button1");
    EXPECT_EQ(messages(), QStringList{u("成功进入配置模式！")});
    EXPECT_EQ(replyNote(), QString());
    click("ButtonReadStrong");
    EXPECT_EQ(replyNote(), u("信号强度：-65 dBm（优）"));
}

TEST_F(TrafficWindow, AnotherPortOpenedIsANewHeaderInTheLog)
{
    // Both simulators run at once, so each has its own device path for its header.
    SimProcess first({QStringLiteral("--config-mode")});
    SimProcess second({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(start(first));
    typeCommand("AT+CSQ?");
    control<QPushButton>(&window, "ButtonOpen")->click(); // closed on the session's thread
    ASSERT_TRUE(waitUntil([this] { return !panel()->isPortOpen(); }));
    // Reopening on another path adds a second header to the same log rather than starting a new
    // one.
    ASSERT_NO_FATAL_FAILURE(start(second));
    typeCommand("AT+CSQ?");

    QStringList headers;
    for (const QString &line : logText().split(QLatin1Char('\n'))) {
        if (line.startsWith(u("串口 ")))
            headers << line;
    }
    ASSERT_EQ(headers.size(), 2) << logText().toStdString();
    EXPECT_TRUE(headers[0].startsWith(u("串口 %1，").arg(first.devicePath())));
    EXPECT_TRUE(headers[1].startsWith(u("串口 %1，").arg(second.devicePath())));
    // The whole log still begins with the first port's header.
    EXPECT_TRUE(logText().split(QLatin1Char('\n')).first().startsWith(u("串口 ")));
}
