// cloudcfg-cli station with simulated units plugged into a watched folder: every unit receives exactly its
// own row's bytes, no row is given twice (across a restart and across two stations on one PostgreSQL), a unit
// taken away mid-download fails with its command and keeps its row, a passed unit's label decodes to its
// values, and a sheet that would give one identity twice is refused before the first unit.
#include "StationProcess.h"

#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "PostgresServer.h"
#include "ProjectFile.h"
#include "RecordStore.h"
#include "SettingAssignments.h"
#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QByteArray IdentityQuery = "AT+MINFO\r\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A station's folder: the project (MQTT, three holding registers, client ID client-1, password secret), the
// slotDir' folder, the record database.
struct Bench {
    QTemporaryDir dir;
    TProjectSettings settings;
    VariableTable table;
    QString project;
    QString slotDir;
    QString db;

    Bench()
    {
        fixture::mqttProject(settings, table, 3);
        project = dir.filePath(QStringLiteral("line.cloudv2"));
        EXPECT_TRUE(projectfile::writeFile(project, settings, table).ok());
        slotDir = dir.filePath(QStringLiteral("slotDir"));
        QDir().mkpath(slotDir);
        db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("records.sqlite"));
    }

    // A sheet of count rows: client ID unit-N and password pw-N (with an IMEI column when given).
    QString sheet(int count, bool withImei = false)
    {
        QByteArray text =
            withImei ? "IMEI,MqttBlock.ClientID,MqttBlock.Psw\r\n" : "MqttBlock.ClientID,MqttBlock.Psw\r\n";
        for (int i = 1; i <= count; ++i)
            text += (withImei ? imei(i).toUtf8() + "," : QByteArray()) +
                    QStringLiteral("unit-%1,pw-%1\r\n").arg(i).toUtf8();
        const QString path = dir.filePath(QStringLiteral("units.csv"));
        EXPECT_TRUE(writeFile(path, text));
        return path;
    }
    static QString imei(int i) { return QStringLiteral("86100000000%1").arg(i, 4, 10, QLatin1Char('0')); }

    // What the unit of identity unit-N must receive: its row's plan, after the identity question.
    QByteArray expected(int n) const
    {
        TProjectSettings own = settings;
        EXPECT_TRUE(applyAssignments(own, {{QStringLiteral("MqttBlock.ClientID"), QStringLiteral("unit-%1").arg(n)},
                                           {QStringLiteral("MqttBlock.Psw"), QStringLiteral("pw-%1").arg(n)}})
                        .isEmpty());
        QByteArray bytes = IdentityQuery;
        for (const DownloadCommand &c : buildDownloadPlan(own, table).commands)
            bytes += c.bytes;
        return bytes;
    }

    QStringList args(const QString &sheetPath, const QStringList &more = {}) const
    {
        return QStringList{project,
                           QStringLiteral("--devices"),
                           sheetPath,
                           QStringLiteral("--slot"),
                           slotDir + QStringLiteral("/unit-*"),
                           QStringLiteral("--record-db"),
                           db,
                           QStringLiteral("--json")} +
               more;
    }

    // A simulated unit plugged into the slotDir' folder as unit-<name>.
    std::unique_ptr<SimProcess> plug(const QString &name, const QString &imeiDigits, const QStringList &more = {})
    {
        auto sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--config-mode"), QStringLiteral("--link"),
                                                            slotDir + QStringLiteral("/unit-") + name,
                                                            QStringLiteral("--imei"), imeiDigits} +
                                                more);
        QString error;
        EXPECT_TRUE(sim->start(&error)) << error.toStdString();
        return sim;
    }
};

int identityNumber(const QJsonObject &event)
{
    return event.value(QStringLiteral("identity")).toString().section(QLatin1Char('-'), 1).toInt();
}

QString slotOf(const QJsonObject &event)
{
    return event.value(QStringLiteral("slot")).toString();
}

QList<DownloadRecord> records(const QString &db)
{
    RecordStore store(db);
    QString error;
    EXPECT_TRUE(store.open(&error)) << error.toStdString();
    return store.list({}, &error).value_or(QList<DownloadRecord>());
}

QString batchValue(const DownloadRecord &r, const char *key)
{
    for (const auto &[k, v] : r.batchValues)
        if (k == QLatin1String(key))
            return v;
    return {};
}

} // namespace

TEST(StationCli, EveryUnitPluggedInReceivesExactlyItsOwnRowAndPassed)
{
    Bench bench;
    const QString sheet = bench.sheet(5);
    std::vector<std::unique_ptr<SimProcess>> units;
    units.push_back(bench.plug(QStringLiteral("a"), Bench::imei(1))); // there when the station starts
    StationProcess station;
    ASSERT_TRUE(station.start(bench.args(sheet)));
    units.push_back(bench.plug(QStringLiteral("b"), Bench::imei(2)));
    units.push_back(bench.plug(QStringLiteral("c"), Bench::imei(3)));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("passed")) == 3; })) << station.err().toStdString();

    QSet<int> given;
    for (const QJsonObject &passed : station.events(u("passed"))) {
        const int n = identityNumber(passed);
        given.insert(n);
        const int index = slotOf(passed).back().toLatin1() - 'a'; // unit-a, unit-b, unit-c
        ASSERT_TRUE(index >= 0 && index < 3) << slotOf(passed).toStdString();
        EXPECT_EQ(units.at(size_t(index))->log(), bench.expected(n)) << "unit " << n;
        EXPECT_EQ(passed.value(u("row")).toInt(), n + 1); // the header is row 1
        EXPECT_TRUE(passed.value(u("device")).toString().contains(Bench::imei(index + 1)));
        for (const char *field :
             {"time", "slot", "event", "row", "identity", "device", "failed_command", "answer", "seconds"})
            EXPECT_TRUE(passed.contains(u(field))) << field;
        EXPECT_GT(passed.value(u("seconds")).toDouble(), 0.0);
    }
    EXPECT_EQ(given, (QSet<int>{1, 2, 3}));
    EXPECT_EQ(station.count(u("plugged")), 3);
    EXPECT_EQ(station.count(u("started")), 3);

    units.at(1)->stop(); // taken away
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("removed")) == 1; }));
    EXPECT_TRUE(slotOf(station.events(u("removed")).first()).endsWith(u("/unit-b")));

    EXPECT_TRUE(station.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(station.finish(), 130);
    EXPECT_EQ(station.count(u("stopped")), 1);
    EXPECT_TRUE(QString::fromUtf8(station.err()).contains(u("合格 3，不合格 0"))) << station.err().toStdString();
    // The passwords of the sheet appear nowhere the station writes.
    EXPECT_FALSE(station.out().contains("pw-") || station.err().contains("pw-"));
    const QList<DownloadRecord> written = records(bench.db);
    ASSERT_EQ(written.size(), 3);
    for (const DownloadRecord &r : written) {
        EXPECT_EQ(r.result, RecordResult::Succeeded);
        EXPECT_EQ(batchValue(r, "MqttBlock.Psw"), u("******"));
        EXPECT_FALSE(batchValue(r, "row").isEmpty());
    }
}

TEST(StationCli, AUnitTakenAwayMidDownloadFailsWithItsCommandAndGetsItsOwnRowBackWhenPluggedAgain)
{
    Bench bench;
    const QString sheet = bench.sheet(3);
    StationProcess station;
    ASSERT_TRUE(station.start(bench.args(sheet)));
    // The identity question, AT+CLRVAR?, AT+DSCADDRV2@..., then it goes at AT+DTUID@.
    auto unit =
        bench.plug(QStringLiteral("a"), Bench::imei(7), {QStringLiteral("--unplug-after-lines"), QStringLiteral("4")});
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("failed")) == 1; })) << station.err().toStdString();
    const QJsonObject failed = station.events(u("failed")).first();
    EXPECT_EQ(failed.value(u("message")).toString(), u("设备已拔出"));
    EXPECT_EQ(failed.value(u("failed_command")).toString(), u("AT+DTUID@unit-1"));
    EXPECT_EQ(failed.value(u("identity")).toString(), u("unit-1"));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("removed")) == 1; }));

    // Another unit takes the next row; the first one, plugged in again, gets its own row back.
    auto other = bench.plug(QStringLiteral("b"), Bench::imei(8));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("passed")) == 1; }));
    unit = bench.plug(QStringLiteral("a"), Bench::imei(7));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("passed")) == 2; }));
    const QList<QJsonObject> passed = station.events(u("passed"));
    EXPECT_EQ(passed.at(0).value(u("identity")).toString(), u("unit-2"));
    EXPECT_EQ(passed.at(1).value(u("identity")).toString(), u("unit-1"));
    EXPECT_EQ(unit->log(), bench.expected(1));
    EXPECT_TRUE(station.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(station.finish(), 130);
}

TEST(StationCli, AStationEndedMidRunGivesNoRowTwiceAndRecordsTheHalfDoneUnitAsFailed)
{
    Bench bench;
    const QString sheet = bench.sheet(4);
    auto slow = bench.plug(QStringLiteral("a"), Bench::imei(1), {QStringLiteral("--latency"), QStringLiteral("400")});
    {
        StationProcess first;
        ASSERT_TRUE(first.start(bench.args(sheet)));
        ASSERT_TRUE(first.waitFor([&] { return slow->log().contains("AT+DTUID@unit-1"); }));
        first.killHard();
    }
    slow->stop();
    ASSERT_EQ(records(bench.db).size(), 0);

    auto fresh = bench.plug(QStringLiteral("b"), Bench::imei(2));
    StationProcess second;
    ASSERT_TRUE(second.start(bench.args(sheet)));
    ASSERT_TRUE(second.waitFor([&] { return second.count(u("passed")) == 1; })) << second.err().toStdString();
    EXPECT_EQ(second.events(u("passed")).first().value(u("identity")).toString(), u("unit-2"));
    EXPECT_EQ(fresh->log(), bench.expected(2));
    EXPECT_TRUE(second.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(second.finish(), 130);

    const QList<DownloadRecord> written = records(bench.db);
    ASSERT_EQ(written.size(), 2);
    int failedUnit1 = 0;
    for (const DownloadRecord &r : written)
        failedUnit1 += r.result == RecordResult::Failed && batchValue(r, "MqttBlock.ClientID") == u("unit-1");
    EXPECT_EQ(failedUnit1, 1);
}

TEST(StationCli, WithPresencePollingAUnitOnAFixedPortIsThereWhileItAnswersTheIdentityQuestion)
{
    Bench bench;
    const QString sheet = bench.sheet(2);
    SimProcess fixed({QStringLiteral("--config-mode"), QStringLiteral("--imei"), Bench::imei(4)});
    ASSERT_TRUE(fixed.start());
    StationProcess station;
    ASSERT_TRUE(station.start(QStringList{bench.project, QStringLiteral("--devices"), sheet, QStringLiteral("--slot"),
                                          fixed.devicePath(), QStringLiteral("--record-db"), bench.db,
                                          QStringLiteral("--json"), QStringLiteral("--presence")}));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("passed")) == 1; })) << station.err().toStdString();
    EXPECT_EQ(station.count(u("plugged")), 1);
    // The unit answered the poll, then got its download; it stays PASS while it keeps answering.
    const QByteArray log = fixed.log();
    EXPECT_TRUE(log.startsWith(IdentityQuery + bench.expected(1))) << log.toStdString();
    EXPECT_EQ(log.mid(IdentityQuery.size() + bench.expected(1).size()).replace(IdentityQuery, ""), QByteArray());
    fixed.stop(); // the adapter goes with it
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("removed")) == 1; }));
    EXPECT_EQ(station.count(u("started")), 1);
    EXPECT_TRUE(station.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(station.finish(), 130);
}

TEST(StationCli, ASheetColumnNamedImeiGivesEachUnitTheRowOfItsOwnImei)
{
    Bench bench;
    const QString sheet = bench.sheet(3, true);
    StationProcess station;
    ASSERT_TRUE(station.start(bench.args(sheet)));
    auto third = bench.plug(QStringLiteral("a"), Bench::imei(3));
    auto unknown = bench.plug(QStringLiteral("b"), QStringLiteral("999"));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("passed")) + station.count(u("failed")) == 2; }));
    ASSERT_EQ(station.count(u("passed")), 1);
    EXPECT_EQ(station.events(u("passed")).first().value(u("identity")).toString(), u("unit-3"));
    EXPECT_EQ(third->log(), bench.expected(3));
    EXPECT_EQ(station.events(u("failed")).first().value(u("message")).toString(), u("设备表中没有这台设备的行"));
    EXPECT_EQ(unknown->log(), IdentityQuery); // nothing downloaded
    EXPECT_TRUE(station.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(station.finish(), 130);
}

TEST(StationCli, APassedUnitsLabelCarriesAQrCodeThatDecodesToItsValues)
{
    if (QStandardPaths::findExecutable(u("zbarimg")).isEmpty() ||
        QStandardPaths::findExecutable(u("pdftoppm")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) missing; scripts/setup.sh installs them";
    Bench bench;
    const QString sheet = bench.sheet(2);
    const QString labels = bench.dir.filePath(QStringLiteral("labels"));
    StationProcess station;
    ASSERT_TRUE(station.start(bench.args(sheet, {QStringLiteral("--labels"), labels})));
    auto unit = bench.plug(QStringLiteral("a"), Bench::imei(5));
    ASSERT_TRUE(station.waitFor([&] { return station.count(u("passed")) == 1; })) << station.err().toStdString();
    EXPECT_TRUE(station.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(station.finish(), 130);

    const QString pdf = QDir(labels).filePath(u("unit-1-row2.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess render;
    render.start(u("pdftoppm"), {u("-r"), u("600"), u("-png"), u("-singlefile"), pdf, bench.dir.filePath(u("label"))});
    ASSERT_TRUE(render.waitForFinished(60000) && render.exitCode() == 0);
    QProcess zbar;
    zbar.start(u("zbarimg"), {u("--raw"), u("-q"), bench.dir.filePath(u("label.png"))});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    const QByteArray decoded = zbar.readAllStandardOutput().trimmed();
    const QJsonObject values = QJsonDocument::fromJson(decoded).object();
    EXPECT_EQ(values.value(u("MqttBlock.ClientID")).toString(), u("unit-1")) << decoded.toStdString();
    EXPECT_EQ(values.value(u("MqttBlock.Psw")).toString(), u("******")); // a label never carries a secret
    EXPECT_TRUE(values.value(u("device")).toString().contains(Bench::imei(5)));
    EXPECT_EQ(values.size(), 3);
}

TEST(StationCli, ASheetThatWouldGiveOneIdentityTwiceIsRefusedBeforeTheFirstUnit)
{
    struct Case {
        const char *name;
        QByteArray sheet;
        const char *problem;
    };
    const Case cases[] = {
        {"same client ID", "MqttBlock.ClientID\r\nunit-1\r\nunit-1\r\n",
         "第 3 行：“MqttBlock.ClientID”的值“unit-1”已在第 2 行"},
        {"same IMEI", "IMEI,MqttBlock.ClientID\r\n861,unit-1\r\n861,unit-2\r\n", "第 3 行：“IMEI”的值“861”已在第 2 行"},
        {"no identity of its own", "MqttBlock.User\r\na\r\nb\r\n", "第 3 行：设备标识“client-1”已在第 2 行"},
        {"a port column", "port,MqttBlock.ClientID\r\n/dev/null,unit-1\r\n", "第 1 行：未知的列“port”"},
    };
    for (const Case &c : cases) {
        Bench bench;
        auto unit = bench.plug(QStringLiteral("a"), Bench::imei(1));
        const QString sheet = bench.dir.filePath(QStringLiteral("bad.csv"));
        ASSERT_TRUE(writeFile(sheet, c.sheet));
        StationProcess station;
        ASSERT_TRUE(station.start(bench.args(sheet)));
        EXPECT_EQ(station.finish(), 2) << c.name;
        EXPECT_TRUE(QString::fromUtf8(station.err()).contains(u(c.problem)))
            << c.name << ": " << station.err().toStdString();
        EXPECT_TRUE(unit->log().isEmpty()) << c.name;
    }
}

TEST(StationCli, TheBatchRefusesASheetThatGivesOneClientIdTwice)
{
    Bench bench;
    auto a = bench.plug(QStringLiteral("a"), Bench::imei(1));
    auto b = bench.plug(QStringLiteral("b"), Bench::imei(2));
    const QString sheet = bench.dir.filePath(QStringLiteral("batch.csv"));
    ASSERT_TRUE(writeFile(sheet, "port,MqttBlock.ClientID\r\n" + a->devicePath().toUtf8() + ",gw\r\n" +
                                     b->devicePath().toUtf8() + ",gw\r\n"));
    QProcess batch;
    batch.start(stationCliProgram(), {u("--lang"), u("zh"), u("download"), bench.project, u("--devices"), sheet});
    ASSERT_TRUE(batch.waitForFinished(60000));
    EXPECT_EQ(batch.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(batch.readAllStandardError()).contains(u("“MqttBlock.ClientID”的值“gw”已在第 2 行")));
    EXPECT_TRUE(a->log().isEmpty() && b->log().isEmpty());
}

TEST(StationCli, TwoStationsOnOnePostgresGiveNoRowTwice)
{
    if (PostgresServer::binFolder().isEmpty())
        GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql, which scripts/setup.sh installs)";
    PostgresServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    Bench one;
    Bench two;
    constexpr int PerStation = 8;
    const QString sheet = one.sheet(2 * PerStation);
    one.db = two.db = server.url();
    StationProcess first;
    StationProcess second;
    ASSERT_TRUE(first.start(one.args(sheet)));
    ASSERT_TRUE(second.start(two.args(sheet)));
    std::vector<std::unique_ptr<SimProcess>> units;
    for (int i = 0; i < PerStation; ++i) {
        units.push_back(one.plug(QString::number(i), Bench::imei(i)));
        units.push_back(two.plug(QString::number(i), Bench::imei(100 + i)));
    }
    ASSERT_TRUE(first.waitFor([&] { return first.count(u("passed")) == PerStation; })) << first.err().toStdString();
    ASSERT_TRUE(second.waitFor([&] { return second.count(u("passed")) == PerStation; })) << second.err().toStdString();
    QSet<QString> given;
    for (const StationProcess *station : {&first, &second})
        for (const QJsonObject &passed : station->events(u("passed")))
            given.insert(passed.value(u("identity")).toString());
    EXPECT_EQ(given.size(), 2 * PerStation);
    for (int i = 0; i < 2 * PerStation; ++i) {
        const QByteArray log = units.at(size_t(i))->log();
        const int n = log.mid(log.indexOf("AT+DTUID@unit-") + 14).split('\r').first().toInt();
        EXPECT_EQ(log, one.expected(n)) << i;
    }
    EXPECT_TRUE(first.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_TRUE(second.interrupt()) << "the station ended before Ctrl+C";
    EXPECT_EQ(first.finish(), 130);
    EXPECT_EQ(second.finish(), 130);
}
