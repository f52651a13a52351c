// "下载记录" and "生成调试报告…" from the main window: the record listed, searched and exported; the report
// written through the modal seam.
#include "RecordsWindow.h"
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "RecordStore.h"
#include "TestEntries.h"
#include "Utf8.h"
#include "WaitFor.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds one successful download record for the fixed project path, taking the port and the ISO
// UTC time from the arguments; the device answer is set only when the device string is non-empty.
DownloadRecord record(const char *port, const char *utc, const char *device)
{
    DownloadFacts facts;
    facts.port = QString::fromUtf8(port);
    facts.projectPath = QStringLiteral("/site/a.cloudv2");
    facts.result = RecordResult::Succeeded;
    // Only the first character is tested, so "" leaves facts.device unset; this is how the COM2
    // record gets no answer to AT+MINFO.
    if (*device)
        facts.device = QString::fromUtf8(device);
    return makeDownloadRecord(facts, QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate));
}

// Seeds the record store with three records on COM1, COM2 and COM3, each one day later than the
// one before, and then builds the main window on a fresh project document.
class RecordsMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In test mode, ModalUi takes scripted file names and choices and records its messages
        // instead of blocking, and clearing it makes each test count only its own messages.
        ModalUi::setTestMode(true);
        ModalUi::clearShown();
        // The records are written through a separate store before the window exists, so the
        // window's first load already finds all three.
        RecordStore store(configuredRecordLocation());
        QString error;
        ASSERT_TRUE(store.open(&error)) << error.toStdString();
        ASSERT_TRUE(store.add({record("COM1", "2026-05-01T08:00:00Z", "+MINFO: 网关 A"),
                               record("COM2", "2026-05-02T08:00:00Z", ""),
                               record("COM3", "2026-05-03T08:00:00Z", "+MINFO: 网关 B")},
                              &error))
            << error.toStdString();
        // window is declared after state, so it is destroyed first and never outlives the document
        // it was given.
        window = std::make_unique<MainWindow>(*state);
    }

    // Both lookups go by object name among the window's children and return nullptr when nothing
    // matches, which is why the tests assert before using them.
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    RecordsWindow *records() const { return window->findChild<RecordsWindow *>(QStringLiteral("RecordsWindow")); }

    std::unique_ptr<ProjectDocument> state = std::make_unique<ProjectDocument>();
    std::unique_ptr<MainWindow> window;
    // Holds the exported CSV and the PDF, and both are removed when the fixture ends.
    QTemporaryDir dir;
};

// QStringList::value returns an empty string for a row shorter than index, so a short row adds ""
// instead of failing.
QStringList column(const QList<QStringList> &rows, int index)
{
    QStringList texts;
    for (const QStringList &row : rows)
        texts << row.value(index);
    return texts;
}

} // namespace

TEST_F(RecordsMenu, ShowsTheRecordNewestFirstSearchesAndExportsWhatIsShown)
{
    ASSERT_NE(action("NRecords"), nullptr);
    EXPECT_EQ(action("NRecords")->text(), u("下载记录(&D)"));
    action("NRecords")->trigger();
    RecordsWindow *w = records();
    ASSERT_NE(w, nullptr);
    auto *table = control<QTableWidget>(w, "RecordsTable");
    // Records are loaded asynchronously, and a table read before loading ends could still be empty
    // or partial.
    ASSERT_TRUE(waitUntil([w] { return !w->isLoading(); }));
    ASSERT_EQ(table->rowCount(), 3);
    // Newest first: COM3 has the latest time, so it is row 0, and COM1, the oldest, is row 2.
    EXPECT_EQ(table->item(0, 2)->text(), u("COM3"));
    EXPECT_EQ(table->item(1, 3)->text(), u("未知")); // no answer to AT+MINFO
    EXPECT_EQ(table->item(2, 7)->text(), u("成功"));

    control<QLineEdit>(w, "EditRecordSearch")->setText(u("网关"));
    // shownRows begins with a header row, hence "port". The search matches the device text, so
    // COM2, which has none, drops out and COM3 and COM1 remain in newest-first order.
    EXPECT_EQ(column(w->shownRows(), 2), QStringList({u("port"), u("COM3"), u("COM1")}));
    // The lower-case "com2" still finds COM2, so the match ignores case.
    control<QLineEdit>(w, "EditRecordSearch")->setText(u("com2"));
    EXPECT_EQ(column(w->shownRows(), 2), QStringList({u("port"), u("COM2")}));

    const QString csv = dir.filePath(QStringLiteral("records.csv"));
    // The next file dialog answers with this path, so the export runs without user input.
    ModalUi::setNextFileName(csv);
    control<QPushButton>(w, "ButtonExportRecords")->click();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u("COM2"))) << text.toStdString();
    // The export writes only the rows the current search shows, so COM1 and COM3 must be absent.
    EXPECT_FALSE(text.contains(u("COM1")) || text.contains(u("COM3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("succeeded"))) << text.toStdString(); // data, in the record's own words

    // Asked for again, the one window shows what was added meanwhile.
    RecordStore store(configuredRecordLocation());
    QString error;
    ASSERT_TRUE(store.open(&error));
    ASSERT_TRUE(store.add({record("COM4", "2026-05-04T08:00:00Z", "")}, &error));
    action("NRecords")->trigger();
    // Triggering the command again reuses the same window and reloads it; it does not open a
    // second window.
    EXPECT_EQ(records(), w);
    ASSERT_TRUE(waitUntil([w] { return !w->isLoading(); }));
    EXPECT_EQ(table->rowCount(), 4);
}

TEST_F(RecordsMenu, TheReportIsWrittenAsAPdfOfTheProjectAsItStands)
{
    ASSERT_NE(action("NReport"), nullptr);
    EXPECT_EQ(action("NReport")->text(), u("生成调试报告(&P)…"));
    // The variable and the MQTT fields are changed without saving, so the report has to reflect
    // the document as it is in memory.
    editTable(*state, [](VariableTable &table) { append(table, {.name = "流量", .dataType = DataInt16}); });
    control<QLineEdit>(window.get(), "EditAddrMQTT")->setText(QStringLiteral("mqtt.example.cn"));
    control<QLineEdit>(window.get(), "EditPswMQTT")->setText(QStringLiteral("hidden-pw"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ModalUi::setNextFileName(pdf);
    action("NReport")->trigger();
    // The records are read off the window's thread; the report is written when they are in.
    ASSERT_TRUE(waitUntil([] { return !ModalUi::shown().isEmpty(); }));

    EXPECT_EQ(ModalUi::fileDialogTitles(), QList<QString>{u("生成调试报告")});
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown().at(0).text.startsWith(u("调试报告已生成")))
        << ModalUi::shown().at(0).text.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The PDF signature is always checked, while the text checks below depend on the external
    // converter being installed.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing: the PDF's text is not checked";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The password field must appear masked as asterisks, and the next check ensures that the
    // clear password never does.
    for (const char *expected : {"调试报告", "mqtt.example.cn", "流量", "******"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u("hidden-pw"))) << text.toStdString();
}

TEST_F(RecordsMenu, TheCountFollowsTheSearchTheResultIsInSightAndAnExportSaysSo)
{
    action("NRecords")->trigger();
    RecordsWindow *w = records();
    ASSERT_NE(w, nullptr);
    auto *table = control<QTableWidget>(w, "RecordsTable");
    auto *status = control<QLabel>(w, "LabelRecordsStatus");
    ASSERT_TRUE(waitUntil([w] { return !w->isLoading(); }));
    // The table must expose a non-empty accessible name for screen readers.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(status->text().startsWith(u("3 条记录"))) << status->text().toStdString();
    control<QLineEdit>(w, "EditRecordSearch")->setText(u("网关"));
    // With a filter active, the status line gives both the shown count and the total.
    EXPECT_TRUE(status->text().startsWith(u("显示 2 条，共 3 条记录"))) << status->text().toStdString();
    control<QLineEdit>(w, "EditRecordSearch")->clear();
    EXPECT_TRUE(status->text().startsWith(u("3 条记录"))) << status->text().toStdString();

    // The result stands right after the times; no column is wider than a long text needs to be seen in part.
    EXPECT_EQ(table->horizontalHeader()->visualIndex(7), 2);
    // Column widths and positions are only laid out once the window is shown.
    w->show();
    for (int column = 0; column < table->columnCount(); ++column)
        EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)) << column;
    // The result column ends inside the window, so it is visible without horizontal scrolling.
    EXPECT_LT(table->columnViewportPosition(7) + table->columnWidth(7), w->width());
    EXPECT_EQ(table->item(0, 5)->toolTip(), table->item(0, 5)->text()); // the whole hash in the tooltip

    ModalUi::clearShown();
    const QString csv = dir.filePath(QStringLiteral("all.csv"));
    ModalUi::setNextFileName(csv);
    control<QPushButton>(w, "ButtonExportRecords")->click();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    // No search is active, so the message counts all three records.
    EXPECT_TRUE(ModalUi::shown()[0].text.contains(u("已导出 3 条记录"))) << ModalUi::shown()[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(csv));
}
