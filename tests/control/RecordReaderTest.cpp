// The window's reads of the provisioning record run off its thread and answer on it.
#include "RecordReader.h"

#include "DownloadRecord.h"
#include "RecordStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Every record here is a success on COM1 and differs only in project and time, so the listing's
// order can come only from the times given.
DownloadRecord record(const QString &project, const char *utc)
{
    DownloadFacts facts;
    facts.port = QStringLiteral("COM1");
    facts.projectPath = project;
    facts.result = RecordResult::Succeeded;
    return makeDownloadRecord(facts, QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate));
}

class RecordReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // User-scope INI settings point into the test's own folder before the record location is
        // configured, so the real program settings stay untouched.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        setConfiguredRecordLocation(settings.filePath(QStringLiteral("records.sqlite")));
        // The store is opened, filled and dropped within SetUp, so the reader under test finds a
        // database that already holds three records.
        RecordStore store(configuredRecordLocation());
        QString error;
        ASSERT_TRUE(store.open(&error)) << error.toStdString();
        // Project a is recorded on the 1st and the 3rd and b on the 2nd; newest first that gives
        // a, b, a, and the report for a gets two records.
        ASSERT_TRUE(store.add({record(QStringLiteral("/site/a.cloudv2"), "2026-05-01T08:00:00Z"),
                               record(QStringLiteral("/site/b.cloudv2"), "2026-05-02T08:00:00Z"),
                               record(QStringLiteral("/site/a.cloudv2"), "2026-05-03T08:00:00Z")},
                              &error))
            << error.toStdString();
    }
    void TearDown() override { setConfiguredRecordLocation({}); }

    QTemporaryDir settings;
};

// reading() counts the reads still unanswered: it is 1 right after list() because the answer comes
// later through a signal, and it is back to 0 once both reads have answered.
TEST_F(RecordReading, ListsEveryRecordNewestFirstAndTheReportGetsItsProjectsOnly)
{
    RecordReader reader;
    QSignalSpy listed(&reader, &RecordReader::listed);
    reader.list();
    EXPECT_EQ(reader.reading(), 1);
    ASSERT_TRUE(listed.wait(10000));
    const auto listing = listed.first().at(0).value<RecordListing>();
    ASSERT_TRUE(listing.read) << listing.error.toStdString();
    ASSERT_EQ(listing.records.size(), 3);
    EXPECT_EQ(listing.records.first().project, QStringLiteral("/site/a.cloudv2"));
    EXPECT_EQ(listing.records.at(1).project, QStringLiteral("/site/b.cloudv2"));
    EXPECT_TRUE(listing.location.contains(QStringLiteral("records.sqlite"))) << listing.location.toStdString();

    QSignalSpy loaded(&reader, &RecordReader::reportRecordsLoaded);
    ReportContents contents;
    contents.projectPath = QStringLiteral("/site/a.cloudv2");
    contents.readoutNote = QStringLiteral("kept as given");
    // Only the records whose project matches contents.projectPath come back, and every field the
    // reader does not fill passes through as given.
    reader.loadForReport(contents);
    ASSERT_TRUE(loaded.wait(10000));
    const auto filled = loaded.first().at(0).value<ReportContents>();
    EXPECT_EQ(filled.records.size(), 2);
    EXPECT_TRUE(filled.recordProblem.isEmpty()) << filled.recordProblem.toStdString();
    EXPECT_EQ(filled.readoutNote, QStringLiteral("kept as given"));
    EXPECT_EQ(reader.reading(), 0);
}

TEST_F(RecordReading, ADatabaseThatNeverAnswersLeavesTheCallerFreeAndIsNamed)
{
    // The server accepts the connection and never replies, so the read can end only when the
    // database client gives up.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    setConfiguredRecordLocation(QStringLiteral("postgresql://cloudcfg@127.0.0.1:%1/records").arg(silent.serverPort()));
    RecordReader reader;
    QSignalSpy listed(&reader, &RecordReader::listed);
    // With a 50 ms timer, a 2000 ms wait allows 40 ticks and the check asks for at least 20; this
    // shows the caller's loop ran while the read waited.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    reader.list();
    ASSERT_TRUE(listed.wait(60000));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_GE(ticks, int(clock.elapsed() / 50) / 2) << clock.elapsed() << " ms";
    const auto listing = listed.first().at(0).value<RecordListing>();
    // A failed read comes back as a listing that was not read, with the reason in its error and no
    // records.
    EXPECT_FALSE(listing.read);
    EXPECT_FALSE(listing.error.isEmpty());
    EXPECT_TRUE(listing.records.isEmpty());
}

} // namespace
