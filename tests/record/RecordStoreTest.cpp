// The provisioning record's store, the same tests on SQLite and on a PostgreSQL server started for them.
#include "RecordStore.h"
#include "DownloadRecorder.h"
#include "PostgresServer.h"
#include "RecordQueue.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Backend { Sqlite, Postgres };

void PrintTo(Backend b, std::ostream *os)
{
    *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

DownloadRecord makeRecord(const QString &port, const QString &utc, RecordResult result = RecordResult::Succeeded)
{
    DownloadFacts facts;
    facts.port = port;
    facts.projectPath = QStringLiteral("/site/柜1.cloudv2");
    facts.bytesSent = "AT+CLRVAR?\r\n";
    facts.result = result;
    DownloadRecord r = makeDownloadRecord(facts, QDateTime::fromString(utc, Qt::ISODateWithMs));
    return r;
}

QStringList ports(const QList<DownloadRecord> &records)
{
    QStringList list;
    for (const DownloadRecord &r : records)
        list << r.port;
    return list;
}

// Runs SQL on the record's database from outside the program, as another tool (or an older program) would.
bool execOutside(const QString &location, const QStringList &statements, QString *error)
{
    const RecordLocation l = RecordLocation::parse(location);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(l.driver, QStringLiteral("outside"));
        db.setDatabaseName(l.database);
        db.setHostName(l.host);
        db.setPort(l.port);
        db.setUserName(l.user);
        ok = db.open();
        QSqlQuery q(db);
        if (ok && l.driver == QLatin1String("QPSQL"))
            q.exec(QStringLiteral("SET client_min_messages TO warning")); // no notice of a table not there
        for (const QString &s : statements)
            if (ok && !q.exec(s)) {
                *error = q.lastError().text();
                ok = false;
            }
        if (!ok && error->isEmpty())
            *error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    return ok;
}

class RecordStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        if (GetParam() == Backend::Sqlite) {
            location = folder.filePath(QStringLiteral("records.sqlite"));
            return;
        }
        if (PostgresServer::binFolder().isEmpty())
            GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql, which scripts/setup.sh "
                            "installs): the record's PostgreSQL tests are skipped";
        QString error;
        if (!server) {
            server = std::make_unique<PostgresServer>();
            ASSERT_TRUE(server->start(&error)) << error.toStdString();
        }
        location = server->url();
        // Every test starts from an empty database.
        ASSERT_TRUE(execOutside(location, {QStringLiteral("DROP TABLE IF EXISTS downloads, schema_version")}, &error))
            << error.toStdString();
    }

    static std::unique_ptr<PostgresServer> server;
    QTemporaryDir folder;
    QString location;
};

std::unique_ptr<PostgresServer> RecordStoreTest::server;

TEST_P(RecordStoreTest, KeepsEveryFieldAsGivenAndListsNewestFirst)
{
    DownloadRecord full = makeRecord(QStringLiteral("/dev/ttyUSB0'); DROP TABLE downloads; --"),
                                     QStringLiteral("2026-03-01T08:00:00.250Z"), RecordResult::Failed);
    full.device = QStringLiteral("+MINFO: 网关,4G DTU,V1.0.8\r\nOK");
    full.failedCommand = QStringLiteral("AT+DSCADDRV2@1,a,b,******");
    full.answer = QStringLiteral("ERROR 100%_");
    full.batchValues = {{QStringLiteral("MqttBlock.ClientID"), QStringLiteral("gw-07")}};
    const DownloadRecord older = makeRecord(QStringLiteral("COM3"), QStringLiteral("2026-02-28T23:59:59.000Z"));
    const DownloadRecord newer = makeRecord(QStringLiteral("COM4"), QStringLiteral("2026-03-02T00:00:00.000Z"));

    RecordStore store(location);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    ASSERT_TRUE(store.add({full, older, newer}, &error)) << error.toStdString();
    const std::optional<QList<DownloadRecord>> listed = store.list({}, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    ASSERT_EQ(ports(*listed), QStringList({newer.port, full.port, older.port}));

    const DownloadRecord &back = listed->at(1);
    EXPECT_EQ(back.id, full.id);
    EXPECT_EQ(back.time, full.time);
    EXPECT_EQ(back.localTime, full.localTime);
    EXPECT_EQ(back.device, full.device);
    EXPECT_EQ(back.project, full.project);
    EXPECT_EQ(back.sha256, full.sha256);
    EXPECT_FALSE(back.proof.isEmpty());
    EXPECT_EQ(back.proof, full.proof);
    EXPECT_EQ(back.batchValues, full.batchValues);
    EXPECT_EQ(back.result, RecordResult::Failed);
    EXPECT_EQ(back.failedCommand, full.failedCommand);
    EXPECT_EQ(back.answer, full.answer);
    EXPECT_EQ(back.operatorName, full.operatorName);
    EXPECT_EQ(back.version, full.version);
    // What the device did not give stays absent, not an empty text.
    EXPECT_FALSE(listed->at(0).device.has_value());
    EXPECT_FALSE(listed->at(0).failedCommand.has_value());
}

TEST_P(RecordStoreTest, FiltersBySincePortAndDeviceText)
{
    DownloadRecord a = makeRecord(QStringLiteral("COM1"), QStringLiteral("2026-01-01T10:00:00.000Z"));
    a.device = QStringLiteral("+MINFO: DTU,IMEI 8600001");
    DownloadRecord b = makeRecord(QStringLiteral("COM2"), QStringLiteral("2026-01-02T10:00:00.000Z"));
    b.batchValues = {{QStringLiteral("CloudBlock.DeviceID"), QStringLiteral("Cabinet_7")}};
    DownloadRecord c = makeRecord(QStringLiteral("COM1"), QStringLiteral("2026-01-03T10:00:00.000Z"));
    c.device = QStringLiteral("+MINFO: DTU,IMEI 8600002 100%");

    RecordStore store(location);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    ASSERT_TRUE(store.add({a, b, c}, &error)) << error.toStdString();

    const struct {
        const char *name;
        RecordFilter filter;
        QStringList expected; // by port and day
    } cases[] = {
        {"all", {}, {"COM1 3", "COM2 2", "COM1 1"}},
        {"since a moment",
         {QDateTime::fromString("2026-01-02T10:00:00Z", Qt::ISODate), {}, {}, {}},
         {"COM1 3", "COM2 2"}},
        {"port", {{}, "COM1", {}, {}}, {"COM1 3", "COM1 1"}},
        {"no such port", {{}, "COM", {}, {}}, {}},
        {"device text any case", {{}, {}, "imei 860000", {}}, {"COM1 3", "COM1 1"}},
        {"batch value", {{}, {}, "cabinet_7", {}}, {"COM2 2"}},
        {"% is a character", {{}, {}, "100%", {}}, {"COM1 3"}},
        {"_ is a character", {{}, {}, "8600_01", {}}, {}},
        {"port and device", {{}, "COM1", "8600001", {}}, {"COM1 1"}},
    };
    for (const auto &t : cases) {
        const std::optional<QList<DownloadRecord>> listed = store.list(t.filter, &error);
        ASSERT_TRUE(listed) << t.name << ": " << error.toStdString();
        QStringList got;
        for (const DownloadRecord &r : *listed)
            got << QStringLiteral("%1 %2").arg(r.port).arg(r.time.date().day());
        EXPECT_EQ(got, t.expected) << t.name;
    }
}

TEST_P(RecordStoreTest, WritesAllRecordsOfOneAddOrNone)
{
    RecordStore store(location);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    // Another tool's rule makes the second record fail.
    ASSERT_TRUE(execOutside(location, {QStringLiteral("CREATE UNIQUE INDEX one_per_port ON downloads (port)")}, &error))
        << error.toStdString();
    const DownloadRecord first = makeRecord(QStringLiteral("COM1"), QStringLiteral("2026-01-01T10:00:00.000Z"));
    const DownloadRecord second = makeRecord(QStringLiteral("COM1"), QStringLiteral("2026-01-01T11:00:00.000Z"));
    EXPECT_FALSE(store.add({first, second}, &error));
    EXPECT_FALSE(error.isEmpty());
    const std::optional<QList<DownloadRecord>> listed = store.list({}, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    EXPECT_TRUE(listed->isEmpty());
    // The same record twice (a queue written again) is kept once.
    ASSERT_TRUE(store.add({first}, &error)) << error.toStdString();
    ASSERT_TRUE(store.add({first}, &error)) << error.toStdString();
    EXPECT_EQ(store.list({}, &error)->size(), 1);
}

TEST_P(RecordStoreTest, CreatesTheSchemaAndUpgradesAnOlderOne)
{
    // The first version's tables, as an older program left them, with one record.
    QString error;
    {
        RecordStore fresh(location);
        ASSERT_TRUE(fresh.open(&error)) << error.toStdString();
        EXPECT_EQ(fresh.schemaVersion(), RecordStore::SchemaVersion);
        ASSERT_TRUE(
            fresh.add({makeRecord(QStringLiteral("COM9"), QStringLiteral("2025-12-01T00:00:00.000Z"))}, &error));
    }
    ASSERT_TRUE(execOutside(location,
                            {QStringLiteral("DROP INDEX downloads_time"), QStringLiteral("DROP INDEX downloads_port"),
                             QStringLiteral("ALTER TABLE downloads DROP COLUMN proof"),
                             QStringLiteral("UPDATE schema_version SET version = 1")},
                            &error))
        << error.toStdString();

    RecordStore store(location);
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    EXPECT_EQ(store.schemaVersion(), RecordStore::SchemaVersion);
    ASSERT_EQ(ports(*store.list({}, &error)), QStringList{QStringLiteral("COM9")});
    // The upgrade made the indexes again: making one of them once more fails.
    EXPECT_FALSE(execOutside(location, {QStringLiteral("CREATE INDEX downloads_port ON downloads (port)")}, &error));
}

TEST_P(RecordStoreTest, RefusesASchemaOfANewerProgram)
{
    QString error;
    {
        RecordStore fresh(location);
        ASSERT_TRUE(fresh.open(&error)) << error.toStdString();
    }
    ASSERT_TRUE(execOutside(location, {QStringLiteral("UPDATE schema_version SET version = 99")}, &error));
    RecordStore store(location);
    EXPECT_FALSE(store.open(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("99"))) << error.toStdString();
}

TEST_P(RecordStoreTest, ADownloadRecordedWhileTheDatabaseIsAwayIsWrittenOnceItIsBack)
{
    QString away = location;
    std::function<void()> comeBack;
    QString error;
    if (GetParam() == Backend::Sqlite) {
        // A file where the database's folder should be: nothing can be created there.
        const QString blocked = folder.filePath(QStringLiteral("blocked"));
        QFile blocker(blocked);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        away = QDir(blocked).filePath(QStringLiteral("records.sqlite"));
        comeBack = [blocked] { QFile::remove(blocked); };
    } else {
        ASSERT_TRUE(server->stop(&error)) << error.toStdString();
        comeBack = [&] { ASSERT_TRUE(server->restart(&error)) << error.toStdString(); };
    }

    DownloadFacts facts;
    facts.port = QStringLiteral("COM5");
    facts.result = RecordResult::Succeeded;
    const RecordingOutcome first = recordDownload(facts, away);
    EXPECT_FALSE(first.written);
    EXPECT_TRUE(first.kept);
    EXPECT_FALSE(first.message.isEmpty());
    // Another database's records stay where they are.
    facts.port = QStringLiteral("COM6");
    const RecordingOutcome elsewhere = recordDownload(facts, folder.filePath(QStringLiteral("other.sqlite")));
    EXPECT_TRUE(elsewhere.written) << elsewhere.message.toStdString();
    EXPECT_EQ(recordqueue::pending(RecordLocation::parse(away).shown()), 1);

    comeBack();
    facts.port = QStringLiteral("COM7");
    const RecordingOutcome second = recordDownload(facts, away);
    EXPECT_TRUE(second.written) << second.message.toStdString();
    EXPECT_EQ(recordqueue::pending(RecordLocation::parse(away).shown()), 0);
    RecordStore store(away);
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    EXPECT_EQ(ports(*store.list({}, &error)), QStringList({QStringLiteral("COM7"), QStringLiteral("COM5")}));
}

TEST_P(RecordStoreTest, AFullOrReadOnlyDataFolderDoesNotStopARecordTheDatabaseTakes)
{
    // A file where the data folder should be: no queue and no lock file can be made there (whoever runs).
    const QString dataHome = folder.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(dataHome));
    QFile blocker(QDir(dataHome).filePath(QStringLiteral("cloudcfg")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());

    DownloadFacts facts;
    facts.port = QStringLiteral("COM9");
    facts.result = RecordResult::Succeeded;
    const RecordingOutcome outcome = recordDownload(facts, location);
    // A database that cannot take it either: the queue's own problem is told, not a lock "in use".
    const RecordingOutcome lost = recordDownload(facts, QDir(blocker.fileName()).filePath(QStringLiteral("x.sqlite")));
    qputenv("XDG_DATA_HOME", before);

    EXPECT_TRUE(outcome.written) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
    QString error;
    RecordStore store(location);
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    EXPECT_EQ(ports(*store.list({}, &error)), QStringList({QStringLiteral("COM9")}));
    EXPECT_FALSE(lost.written);
    EXPECT_FALSE(lost.kept);
    EXPECT_FALSE(lost.message.contains(QStringLiteral("被占用"))) << lost.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordStoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres));

TEST(RecordLocation, ReadsWhatTheUserGives)
{
    const struct {
        const char *text;
        const char *driver, *database, *host;
        int port;
        const char *user, *password, *shown;
        bool ok;
    } cases[] = {
        {"postgresql://ops:pa55@db.local:5433/records", "QPSQL", "records", "db.local", 5433, "ops", "pa55",
         "postgresql://ops@db.local:5433/records", true},
        {"postgres://ops@db.local/records", "QPSQL", "records", "db.local", -1, "ops", "",
         "postgresql://ops@db.local/records", true},
        {"postgresql://ops@/records?host=/run/pg&port=6000", "QPSQL", "records", "/run/pg", 6000, "ops", "",
         "postgresql://ops@/run/pg:6000/records", true},
        {"postgresql://ops@db.local/", "QPSQL", "", "db.local", -1, "ops", "", "postgresql://ops@db.local/", false},
        {"sqlite:/var/lib/rec.sqlite", "QSQLITE", "/var/lib/rec.sqlite", "", -1, "", "", "/var/lib/rec.sqlite", true},
        {"/var/lib/rec.sqlite", "QSQLITE", "/var/lib/rec.sqlite", "", -1, "", "", "/var/lib/rec.sqlite", true},
        {"", "QSQLITE", "", "", -1, "", "", "", false},
    };
    for (const auto &c : cases) {
        const RecordLocation l = RecordLocation::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(l.driver, QLatin1String(c.driver)) << c.text;
        EXPECT_EQ(l.database, QString::fromUtf8(c.database)) << c.text;
        EXPECT_EQ(l.host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(l.port, c.port) << c.text;
        EXPECT_EQ(l.user, QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(l.password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(l.shown(), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(l.ok(), c.ok) << c.text;
        // A password never shows.
        if (*c.password) {
            EXPECT_FALSE(l.error.contains(QString::fromUtf8(c.password))) << c.text;
        }
    }
}

TEST(RecordLocation, DefaultFollowsTheDataFolder)
{
    QTemporaryDir a, b;
    qputenv("XDG_DATA_HOME", a.path().toLocal8Bit());
    const QString first = defaultRecordLocation();
    qputenv("XDG_DATA_HOME", b.path().toLocal8Bit());
    const QString second = defaultRecordLocation();
    EXPECT_TRUE(first.startsWith(a.path())) << first.toStdString();
    EXPECT_TRUE(second.startsWith(b.path())) << second.toStdString();
}

} // namespace
