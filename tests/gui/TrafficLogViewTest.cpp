// The traffic log's window: records in columns that stay in sight (a long run of bytes wraps), a header line
// for each opened port, and "保存…" proposing a dated name in the folder a log was saved in last.
#include "ControlLookup.h"
#include "LastUsed.h"
#include "ModalUi.h"
#include "Screenshot.h"
#include "TrafficLogWindow.h"
#include "Utf8.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TrafficLogViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::setTestMode(true);
        ModalUi::clearShown();
        qint64 now = 0;
        log.setClock([now]() mutable { return now += 250; });
        window = std::make_unique<TrafficLogWindow>(log, nullptr);
    }
    QTreeWidget *view() const { return control<QTreeWidget>(window, "TrafficLogView"); }

    TrafficLog log;
    std::unique_ptr<TrafficLogWindow> window;
};

} // namespace

TEST_F(TrafficLogViewTest, EachOpenedPortStartsWithAHeaderAndRecordsFillTheirColumns)
{
    const QDateTime first(QDate(2026, 3, 14), QTime(9, 26, 53));
    window->addPortHeader(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("9600 8N1"), first);
    log.recordSent("AT+CSQ?\r\n", 1);
    log.recordReceived("+CSQ: 24,99\r\nOK\r\n", 120);
    // Another port: a header of its own before its records.
    window->addPortHeader(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("115200 8E1"), first.addSecs(60));
    log.recordNoAnswer(1, 2000);

    const QStringList lines = window->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u("串口 /dev/ttyUSB0，9600 8N1，打开于 2026-03-14 09:26:53"));
    EXPECT_EQ(lines[1], u("0.250  发送  AT+CSQ?\\r\\n  （第1次发送）"));
    EXPECT_EQ(lines[2], u("0.500  接收  +CSQ: 24,99\\r\\nOK\\r\\n  （应答用时 120 ms）"));
    EXPECT_EQ(lines[3], u("串口 /dev/ttyUSB1，115200 8E1，打开于 2026-03-14 09:27:53"));
    EXPECT_EQ(lines[4], u("0.750  接收  （无应答：第1次发送后等了 2000 ms）"));

    ASSERT_EQ(view()->topLevelItemCount(), 5);
    EXPECT_TRUE(view()->topLevelItem(0)->isFirstColumnSpanned());
    const QTreeWidgetItem *sent = view()->topLevelItem(1);
    EXPECT_FALSE(sent->isFirstColumnSpanned());
    EXPECT_EQ(QStringList({sent->text(0), sent->text(1), sent->text(2)}),
              QStringList({QStringLiteral("0.250"), u("发送"), u("AT+CSQ?\\r\\n  （第1次发送）")}));
    EXPECT_NE(sent->foreground(0).color(), view()->topLevelItem(2)->foreground(0).color());
}

TEST_F(TrafficLogViewTest, ALongRunOfBytesWrapsAndTimeAndDirectionStayInSight)
{
    window->resize(480, 320);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    log.recordSent("AT+CSQ?\r\n", 1);
    // A download command of several hundred characters without a space.
    log.recordSent("AT+DSCADDRV2@" + QByteArray("mqtt.example.net,1883,user,******,300,").repeated(8) + "\r\n", 1);
    log.recordReceived("OK\r\n", 80);
    QApplication::processEvents();

    EXPECT_FALSE(view()->horizontalScrollBar()->isVisible());
    view()->scrollToItem(view()->topLevelItem(1));
    const QRect shortRow = view()->visualItemRect(view()->topLevelItem(0));
    const QRect longRow = view()->visualItemRect(view()->topLevelItem(1));
    EXPECT_GT(longRow.height(), 3 * shortRow.height()); // wrapped over several lines
    // Every column lies within the view: the time at its left edge, the bytes ending at its right.
    const QHeaderView *header = view()->header();
    EXPECT_EQ(header->sectionViewportPosition(0), 0);
    EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2), view()->viewport()->width());
    EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
    saveScreenshot(window.get(), QStringLiteral("traffic-log-wrapped"));
}

TEST_F(TrafficLogViewTest, SaveProposesADatedNameInTheFolderUsedLast)
{
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    log.recordSent("AT\r\n");
    const auto save = [this](const QString &path) {
        ModalUi::setNextFileName(path);
        control<QPushButton>(window, "ButtonSaveLog")->click();
        return ModalUi::fileDialogRuns().constLast();
    };
    ModalUi::clearShown();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const ModalUi::FileDialogRun firstRun = save(first.filePath(QStringLiteral("a.txt")));
    EXPECT_TRUE(firstRun.proposedName.startsWith(u("通讯日志-%1-").arg(today))) << firstRun.proposedName.toStdString();
    EXPECT_TRUE(firstRun.proposedName.endsWith(QStringLiteral(".txt")));
    EXPECT_TRUE(QFile::exists(first.filePath(QStringLiteral("a.txt"))));

    // The next save starts where the last one went; a save that fails is not remembered.
    EXPECT_EQ(QDir(save(second.filePath(QStringLiteral("b.txt"))).folder), QDir(first.path()));
    EXPECT_EQ(QDir(save(second.filePath(QStringLiteral("gone/c.txt"))).folder), QDir(second.path()));
    EXPECT_EQ(QDir(save(QString()).folder), QDir(second.path()));
    EXPECT_EQ(ModalUi::shown().size(), 1); // the failed save said why
}
