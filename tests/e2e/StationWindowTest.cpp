// The station window against simulated units plugged into a watched folder: a tile per unit with its
// identity, PASS in large type for one that passed, FAIL with the failure in words for one that refused a
// command, "重新运行" only for the failed one, the counters and the record of the station.
#include "StationWindow.h"

#include "DownloadFixtures.h"
#include "ModalUi.h"
#include "OpenedSettings.h"
#include "SettingsFields.h"
#include "SimProcess.h"
#include "WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a QString from a UTF-8 literal; the tests compare against Chinese text, so the bytes must
// be read as UTF-8.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Finds the tile whose "port" property equals the unit's path. It returns null once the unit's
// tile is gone, which is how the test waits for a removed unit.
QFrame *tileOf(const StationWindow &window, const QString &port)
{
    for (QFrame *tile : window.findChildren<QFrame *>(u("StationTile")))
        if (tile->property("port").toString() == port)
            return tile;
    return nullptr;
}

// Gives an empty string for a null tile, so the waitUntil lambdas can poll before the tile exists.
// When the tile exists, the label is assumed to be there.
QString text(QFrame *tile, const char *label)
{
    return tile ? tile->findChild<QLabel *>(u(label))->text() : QString();
}

} // namespace

TEST(StationWindow, TilesShowEachUnitsIdentityAndPassOrFailUntilItIsTakenAway)
{
    ModalUi::clearShown();
    QTemporaryDir dir;
    const QString slotDir = dir.filePath(u("slotDir"));
    QDir().mkpath(slotDir);
    QFile sheet(dir.filePath(u("units.csv")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // A header and three rows give the station three identities. The two units take one row each,
    // which leaves the "剩余 1 行" checked later.
    sheet.write("MqttBlock.ClientID,MqttBlock.Psw\r\nunit-1,pw-1\r\nunit-2,pw-2\r\nunit-3,pw-3\r\n");
    sheet.close();
    TProjectSettings settings;
    VariableTable table;
    fixture::mqttProject(settings, table, 3);

    StationWindow window(openedSettings(settings, initialSettings()), table, QString());
    window.findChild<QLineEdit *>(u("EditStationSheet"))->setText(sheet.fileName());
    window.findChild<QPlainTextEdit *>(u("EditStationSlots"))->setPlainText(slotDir + u("/unit-*"));
    // The "sqlite:" prefix points the station's record store at a file in the temporary folder.
    window.findChild<QLineEdit *>(u("EditStationRecordDb"))->setText(u("sqlite:") + dir.filePath(u("r.sqlite")));
    window.show();

    // The path after --link lies inside the slot folder and matches "unit-*", so the station sees
    // this simulator as a plugged-in unit.
    SimProcess good({u("--config-mode"), u("--link"), slotDir + u("/unit-a"), u("--imei"), u("1")});
    // --error-on ",V2," makes this unit answer ERROR to the command that contains ",V2,", so its
    // download fails.
    SimProcess refusing(
        {u("--config-mode"), u("--link"), slotDir + u("/unit-b"), u("--imei"), u("2"), u("--error-on"), u(",V2,")});
    ASSERT_TRUE(good.start() && refusing.start());
    window.findChild<QPushButton *>(u("ButtonStationStart"))->click();
    // If the start fails, the message count is printed, since the window reports its reasons
    // through ModalUi.
    ASSERT_TRUE(window.running()) << ModalUi::shown().size() << " message(s) shown";

    const QString a = slotDir + u("/unit-a");
    const QString b = slotDir + u("/unit-b");
    ASSERT_TRUE(waitUntil([&] { return text(tileOf(window, a), "LabelTileVerdict") == u("PASS"); }, 90000));
    EXPECT_EQ(text(tileOf(window, a), "LabelTileName"), u("unit-a"));
    EXPECT_TRUE(text(tileOf(window, a), "LabelTileIdentity").contains(u("unit-")));
    // A unit that passed has nothing to rerun, so its button stays disabled.
    EXPECT_FALSE(tileOf(window, a)->findChild<QPushButton *>(u("ButtonTileRerun"))->isEnabled());
    const QFont verdict = tileOf(window, a)->findChild<QLabel *>(u("LabelTileVerdict"))->font();
    // The verdict must be more than twice the window's font size.
    EXPECT_GT(verdict.pointSizeF(), window.font().pointSizeF() * 2);

    // The unit that refused a command shows FAIL and why, with "重新运行", until it is taken away.
    ASSERT_TRUE(waitUntil([&] { return text(tileOf(window, b), "LabelTileVerdict") == u("FAIL"); }, 90000));
    EXPECT_TRUE(text(tileOf(window, b), "LabelTileFailure").startsWith(u("下载失败！")))
        << text(tileOf(window, b), "LabelTileFailure").toStdString();
    EXPECT_TRUE(tileOf(window, b)->findChild<QPushButton *>(u("ButtonTileRerun"))->isEnabled());
    // After this simulator is stopped, its tile has to disappear within 10 s while the other
    // unit's tile stays.
    refusing.stop();
    ASSERT_TRUE(waitUntil([&] { return tileOf(window, b) == nullptr; }, 10000));
    EXPECT_NE(tileOf(window, a), nullptr); // the unit still there keeps its tile

    // Counters are read after refresh(). Expected: one pass, one fail, and one of the three sheet
    // rows left.
    window.refresh();
    const QString counters = window.findChild<QLabel *>(u("LabelStationCounters"))->text();
    EXPECT_TRUE(counters.contains(u("合格 1")) && counters.contains(u("不合格 1")) && counters.contains(u("剩余 1 行")))
        << counters.toStdString();
    // The station's records are read off the window's thread.
    EXPECT_TRUE(waitUntil([&] { return window.findChild<QTableWidget *>(u("TableStationRecords"))->rowCount() == 2; }))
        << window.findChild<QTableWidget *>(u("TableStationRecords"))->rowCount();

    // Stopping does not end at once; the start button comes back only when the station has wound
    // down, up to 60 s.
    window.findChild<QPushButton *>(u("ButtonStationStop"))->click();
    // Once the station has stopped it can be started again.
    EXPECT_TRUE(
        waitUntil([&] { return window.findChild<QPushButton *>(u("ButtonStationStart"))->isEnabled(); }, 60000));
    EXPECT_FALSE(window.running());
}

TEST(StationWindow, ASilentRecordDatabaseLeavesTheWindowFreeAndIsNamedWhenItGivesUp)
{
    // Test mode is set here before the shown messages are cleared.
    ModalUi::setTestMode(true);
    ModalUi::clearShown();
    QTemporaryDir dir;
    const QString slotDir = dir.filePath(u("slotDir"));
    QDir().mkpath(slotDir);
    QFile sheet(dir.filePath(u("units.csv")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("MqttBlock.ClientID,MqttBlock.Psw\r\nunit-1,pw-1\r\n");
    sheet.close();
    TProjectSettings settings{};
    VariableTable table;
    fixture::mqttProject(settings, table, 3);
    // A database server that takes the connection and never says a word.
    QTcpServer silent;
    // Any free local port works; serverPort() puts it into the database URL below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    StationWindow window(openedSettings(settings, initialSettings()), table, QString());
    window.findChild<QLineEdit *>(u("EditStationSheet"))->setText(sheet.fileName());
    window.findChild<QPlainTextEdit *>(u("EditStationSlots"))->setPlainText(slotDir + u("/unit-*"));
    window.findChild<QLineEdit *>(u("EditStationRecordDb"))
        ->setText(u("postgresql://cloudcfg@127.0.0.1:%1/records").arg(silent.serverPort()));
    // The timer counts ticks every 50 ms while the event loop runs. If the window blocked on the
    // silent server, the count would fall behind the clock.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton *>(u("ButtonStationStart"))->click();
    // Right after the click the station counts as running and start is disabled, so connecting
    // does not hold up the click.
    EXPECT_TRUE(window.running());
    EXPECT_FALSE(window.findChild<QPushButton *>(u("ButtonStationStart"))->isEnabled());

    ASSERT_TRUE(waitUntil([] { return !ModalUi::shown().isEmpty(); }, 30000));
    // The give-up comes only after at least a second of waiting.
    EXPECT_GE(clock.elapsed(), 1000);
    // At least half the ticks possible must have fired. Example: 4000 ms elapsed allows 80 ticks
    // and needs 40.
    EXPECT_GE(ticks, int(clock.elapsed() / 50) / 2) << clock.elapsed() << " ms";
    // The message has to name the host of the database that failed.
    EXPECT_TRUE(ModalUi::shown().first().text.contains(u("127.0.0.1"))) << ModalUi::shown().first().text.toStdString();
    EXPECT_FALSE(window.running());
    EXPECT_TRUE(window.findChild<QPushButton *>(u("ButtonStationStart"))->isEnabled());
}
