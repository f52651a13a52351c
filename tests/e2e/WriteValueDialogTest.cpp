// "写入…" against the simulated PLC: the frame shown as the value is typed, one question before sending, the
// value read back, and values that are refused before anything is sent.
#include "WriteValueDialog.h"
#include "ModalUi.h"
#include "PlcController.h"
#include "ProjectDocument.h"
#include "SimProcess.h"
#include "TestEntries.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets its own simulator in Modbus mode and a PLC controller whose line source always
// points at that simulator's port at 9600 baud.
class WriteDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        QFile map(dir.filePath(QStringLiteral("map.json")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // The map file gives the simulator station 7 with register 10 in the 4X area at 0,
        // matching the entry's addresses set below.
        map.write(R"({"7": {"4X": {"10": 0}}})");
        map.close();
        // Held by unique_ptr so it can be built after the map file exists, which is only inside
        // SetUp.
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--modbus"), map.fileName()});
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        EntryFields f;
        f.name = "Temp";
        f.unit = "℃";
        // With one decimal a register value is a tenth of the raw count. The signed 16-bit range
        // -32768..32767 becomes the -3276.8 to 3276.7 checked below.
        f.decimals = 1;
        f.readWrite = 1;
        entry = makeEntry(f);
        entry.setStationAddress(7);
        entry.setRegisterAddress(10);
        line.port = sim->devicePath();
        line.baud = 9600;
        // The lambda returns the fixture's line each time it is called.
        plc.setLineSource([this](QString *) { return std::optional<SerialLine>(line); });
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    TVariableRecord entry{};
    SerialLine line;
    ProjectDocument document;
    PlcController plc{document};
};

QString textOf(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name))->text();
}

TEST_F(WriteDialog, ShowsTheFrameAsksOnceAndShowsTheValueReadBack)
{
    WriteValueDialog dialog(entry, 0, plc);
    QSignalSpy written(&dialog, &WriteValueDialog::written);
    dialog.show();
    EXPECT_EQ(textOf(dialog, "LabelWriteRange"), QStringLiteral("-3276.8 到 3276.7"));
    dialog.findChild<QLineEdit *>(QStringLiteral("EditWriteValue"))->setText(QStringLiteral("12.5"));
    // Expected frame: station 07, function 06, register 000A (10), then 12.5 with one decimal as
    // 125 = 007D, followed by two trailing bytes.
    EXPECT_EQ(textOf(dialog, "LabelWriteFrame"), QStringLiteral("将发送：07 06 00 0A 00 7D 69 8F"));
    // The next question is answered Yes, so the send goes ahead without a dialog waiting.
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    dialog.findChild<QPushButton *>(QStringLiteral("ButtonWriteSend"))->click();
    ASSERT_TRUE(written.wait(10000));
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown().first().text.contains(QStringLiteral("07 06 00 0A 00 7D 69 8F")));
    EXPECT_EQ(textOf(dialog, "LabelWriteResult"), QStringLiteral("已写入 12.5 ℃，读回 12.5 ℃"));
    // The first eight bytes the simulator received must be exactly the frame shown.
    EXPECT_EQ(sim->log().left(8), QByteArray::fromHex("07 06 00 0A 00 7D 69 8F"));
}

TEST_F(WriteDialog, NoToTheQuestionSendsNothing)
{
    WriteValueDialog dialog(entry, 0, plc);
    dialog.findChild<QLineEdit *>(QStringLiteral("EditWriteValue"))->setText(QStringLiteral("1"));
    ModalUi::setNextAnswer(ModalUi::Button::No);
    // send() is called directly; after No the dialog is not running.
    dialog.send();
    EXPECT_FALSE(dialog.running());
    // Waits so that any write made asynchronously would have reached the simulator before its log
    // is read.
    QTest::qWait(200);
    EXPECT_TRUE(sim->log().isEmpty());
}

TEST_F(WriteDialog, AValueThatCannotBeWrittenNamesTheRangeAndCannotBeSent)
{
    WriteValueDialog dialog(entry, 0, plc);
    auto *send = dialog.findChild<QPushButton *>(QStringLiteral("ButtonWriteSend"));
    // Each value is refused for its own reason: one step above the range, more decimals than the
    // entry has, and not a number.
    for (const char *value : {"3276.8", "12.55", "x"}) {
        dialog.findChild<QLineEdit *>(QStringLiteral("EditWriteValue"))->setText(QString::fromUtf8(value));
        EXPECT_FALSE(send->isEnabled()) << value;
        EXPECT_FALSE(textOf(dialog, "LabelWriteFrame").contains(QStringLiteral("将发送"))) << value;
        EXPECT_TRUE(textOf(dialog, "LabelWriteFrame").contains(QStringLiteral("-3276.8 到 3276.7"))) << value;
    }
    // Even a direct send() with an invalid value shows nothing and sends nothing.
    dialog.send();
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_TRUE(sim->log().isEmpty());
}

} // namespace
