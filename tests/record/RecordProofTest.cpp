// The record's proof of the bytes sent: salted and slow, checked against a project again, and the records of
// older versions (a plain SHA-256) still read and checked.
#include "RecordProof.h"
#include "DownloadFixtures.h"
#include "DownloadRecorder.h"
#include "RecordStore.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(RecordProof, IsSaltedSlowAndCoversExactlyItsBytes)
{
    const QByteArray bytes = "AT+CLRVAR?\r\nAT+DSCADDRV2@0,host,1883,user,RowSecretA1\r\n";
    const QString first = recordproof::make(bytes, 2);
    const QString second = recordproof::make(bytes, 2);
    const std::optional<recordproof::Proof> p = recordproof::parse(first);
    ASSERT_TRUE(p) << first.toStdString();
    EXPECT_EQ(p->iterations, recordproof::Iterations);
    EXPECT_GE(p->iterations, 100000);
    EXPECT_EQ(p->commands, 2);
    EXPECT_GE(p->salt.size(), 16);
    // A salt of its own: the same bytes give another proof, and neither is the plain hash.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(sha256(bytes)));
    EXPECT_TRUE(recordproof::matches(*p, bytes));
    EXPECT_TRUE(recordproof::matches(*recordproof::parse(second), bytes));
    EXPECT_FALSE(recordproof::matches(*p, QByteArray(bytes).replace("RowSecretA1", "RowSecretA2")));
    EXPECT_FALSE(recordproof::matches(*p, bytes.left(bytes.size() - 1)));
    EXPECT_EQ(recordproof::digestHex(first), QString::fromLatin1(p->hash.toHex()));
}

TEST(RecordProof, RefusesWhatIsNotAProof)
{
    const QString good = recordproof::make("x", 1);
    const QStringList parts = good.split(QLatin1Char('$'));
    const auto with = [&](int index, const QString &part) {
        QStringList changed = parts;
        changed[index] = part;
        return changed.join(QLatin1Char('$'));
    };
    const QString cases[] = {
        QString(),
        sha256("x"),                           // an older record's plain hash is no proof
        with(0, QStringLiteral("sha256")),     // another scheme
        with(1, QStringLiteral("0")),          // no iterations
        with(1, QStringLiteral("2000000000")), // a check that would take hours
        with(2, QStringLiteral("-1")),         // commands
        with(3, QString()),                    // no salt
        with(4, QStringLiteral("abcd")),       // a hash of the wrong size
        good + QStringLiteral("$more"),
    };
    for (const QString &text : cases)
        EXPECT_FALSE(recordproof::parse(text)) << text.toStdString();
}

// A record of a download of the worked example that sent its first count commands.
DownloadRecord recordOf(const DownloadPlan &plan, int sentCommands, bool ok)
{
    DownloadOutcome outcome;
    outcome.ok = ok;
    outcome.commandsSucceeded = ok ? int(plan.commands.size()) : sentCommands - 1;
    outcome.failedIndex = ok ? -1 : sentCommands - 1;
    DownloadFacts facts = downloadFacts(plan, outcome);
    facts.port = QStringLiteral("COM1");
    return makeDownloadRecord(facts);
}

TEST(RecordProof, AProjectIsCheckedAgainstItsRecords)
{
    TProjectSettings settings;
    VariableTable table;
    fixture::workedExample(settings, table);
    const DownloadPlan plan = buildDownloadPlan(settings, table);
    ASSERT_TRUE(plan.ok());
    TProjectSettings otherServer = settings;
    fixture::setText(otherServer.TcpBlock.Addr, "192.0.2.99");

    const DownloadRecord whole = recordOf(plan, int(plan.commands.size()), true);
    const DownloadRecord failedAtThird = recordOf(plan, 3, false);
    DownloadRecord older = whole;
    older.proof.clear();
    older.sha256 = sha256(plan.bytes().left(plan.commands.at(0).bytes.size() + plan.commands.at(1).bytes.size()));
    DownloadRecord none = whole;
    none.proof.clear();

    const struct {
        const char *name;
        const DownloadRecord &record;
        const TProjectSettings &settings;
        ProofCheck check;
    } cases[] = {
        {"whole download", whole, settings, ProofCheck::Matches},
        {"failed at the third command", failedAtThird, settings, ProofCheck::Matches},
        {"the project changed since", whole, otherServer, ProofCheck::Differs},
        {"an older record's SHA-256 of two commands", older, settings, ProofCheck::Matches},
        {"an older record, another project", older, otherServer, ProofCheck::Differs},
        {"no proof", none, settings, ProofCheck::NothingToCheck},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkRecordProof(c.record, c.settings, table), c.check) << c.name;
}

TEST(RecordProof, RecordsOfTheOlderSchemaStayReadableBesideNewOnes)
{
    QTemporaryDir folder;
    const QString location = folder.filePath(QStringLiteral("records.sqlite"));
    // The tables as the version before the proof left them, with one of its records.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(location);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *statement :
             {"CREATE TABLE schema_version (version INTEGER NOT NULL)", "INSERT INTO schema_version VALUES (2)",
              "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, record_id TEXT NOT NULL UNIQUE, "
              "time_utc TEXT NOT NULL, time_local TEXT NOT NULL, port TEXT NOT NULL, device TEXT, project TEXT NOT "
              "NULL, sha256 TEXT NOT NULL, batch_values TEXT NOT NULL, result TEXT NOT NULL, failed_command TEXT, "
              "answer TEXT, operator TEXT NOT NULL, version TEXT NOT NULL)",
              "CREATE INDEX downloads_time ON downloads (time_utc)", "CREATE INDEX downloads_port ON downloads (port)",
              "INSERT INTO downloads (record_id, time_utc, time_local, port, project, sha256, batch_values, result, "
              "operator, version) VALUES ('old-1', '2026-01-01T00:00:00.000Z', '2026-01-01T08:00:00.000+08:00', "
              "'COM8', '/p.cloudv2', 'aa11', '[]', 'succeeded', 'ops', '2.0')"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(statement))) << statement;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    DownloadFacts facts;
    facts.port = QStringLiteral("COM9");
    facts.bytesSent = "AT+CLRVAR?\r\n";
    facts.commandsSent = 1;
    facts.result = RecordResult::Succeeded;
    const RecordingOutcome outcome = recordDownload(facts, location);
    ASSERT_TRUE(outcome.written) << outcome.message.toStdString();

    RecordStore store(location);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    EXPECT_EQ(store.schemaVersion(), RecordStore::SchemaVersion);
    const QList<DownloadRecord> records = store.list({}, &error).value_or(QList<DownloadRecord>{});
    ASSERT_EQ(records.size(), 2) << error.toStdString();
    EXPECT_EQ(records.at(0).port, QStringLiteral("COM9"));
    EXPECT_TRUE(records.at(0).sha256.isEmpty());
    EXPECT_TRUE(recordproof::matches(*recordproof::parse(records.at(0).proof), facts.bytesSent));
    EXPECT_EQ(records.at(1).port, QStringLiteral("COM8"));
    EXPECT_EQ(records.at(1).sha256, QStringLiteral("aa11"));
    EXPECT_TRUE(records.at(1).proof.isEmpty());
    EXPECT_EQ(shownDigest(records.at(1)), QStringLiteral("aa11"));
    EXPECT_EQ(recordJson(records.at(1)).value(QStringLiteral("sha256")).toString(), QStringLiteral("aa11"));
    EXPECT_TRUE(recordJson(records.at(0)).value(QStringLiteral("sha256")).isNull());
}

} // namespace
