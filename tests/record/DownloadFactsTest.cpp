// What a download hands to the record: the bytes hashed, the result, the failure masked; no secret stored.
#include "DownloadRecorder.h"
#include "RecordProof.h"
#include "RecordStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// This is the password text the tests look for in masked results and in the stored file.
const QByteArray Secret = "s3cret";

// A plan of three commands, the second carrying the MQTT password.
DownloadPlan planWithSecret()
{
    // Each command carries the bytes actually sent and a text with the password replaced by
    // ******.
    DownloadPlan plan;
    plan.commands = {
        {"AT+CLRVAR?\r\n", 0, 0, "AT+CLRVAR?\r\n", {}},
        {"AT+DSCADDRV2@0,host,1883,user," + Secret + "\r\n", 0, 0, "AT+DSCADDRV2@0,host,1883,user,******\r\n", {}},
        {"AT+HEARTIME@8\r\n", 0, 0, "AT+HEARTIME@8\r\n", {}}};
    // secrets lists the texts the tests expect to see masked in replies and in batch values.
    plan.secrets = {Secret};
    return plan;
}

QString sha256(const QByteArray &bytes)
{
    // This is the plain hex digest of the sent bytes, used only to check that it never reaches the
    // stored file.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Whether a record's proof covers exactly bytes.
bool proofCovers(const QString &proof, const QByteArray &bytes)
{
    // A proof that does not parse covers nothing.
    const std::optional<recordproof::Proof> p = recordproof::parse(proof);
    return p && recordproof::matches(*p, bytes);
}

TEST(DownloadFacts, HashTheCommandsSentAndMaskTheFailure)
{
    // ok sent the whole plan. refused failed at index 1 after one success, so the bytes sent are
    // commands 0 and 1; its failed command comes back masked without the trailing CR LF, while the
    // answer keeps it. stopped, after two successes, also covers commands 0 and 1.
    const DownloadPlan plan = planWithSecret();
    const QList<DownloadCommand> &c = plan.commands;
    DownloadOutcome ok;
    ok.ok = true;
    ok.commandsSucceeded = 3;
    DownloadOutcome refused;
    refused.commandsSucceeded = 1;
    refused.failedIndex = 1;
    refused.failedCommand = c.at(1).bytes;
    refused.lastReply = c.at(1).bytes + "ERROR\r\n"; // the device echoes the command, secret and all
    DownloadOutcome stopped;
    stopped.stopped = true;
    stopped.commandsSucceeded = 2;

    const struct {
        const char *name;
        DownloadOutcome outcome;
        QByteArray sent;
        RecordResult result;
        QByteArray command, answer;
    } cases[] = {
        {"succeeded", ok, plan.bytes(), RecordResult::Succeeded, {}, {}},
        {"refused", refused, c.at(0).bytes + c.at(1).bytes, RecordResult::Failed,
         "AT+DSCADDRV2@0,host,1883,user,******", "AT+DSCADDRV2@0,host,1883,user,******\r\nERROR\r\n"},
        {"stopped", stopped, c.at(0).bytes + c.at(1).bytes, RecordResult::Stopped, {}, {}},
    };
    for (const auto &t : cases) {
        const DownloadFacts facts = downloadFacts(plan, t.outcome);
        EXPECT_EQ(facts.bytesSent, t.sent) << t.name;
        EXPECT_EQ(facts.result, t.result) << t.name;
        EXPECT_EQ(facts.failedCommand, t.command) << t.name;
        EXPECT_EQ(facts.lastAnswer, t.answer) << t.name;
    }
}

TEST(DownloadFacts, ABatchRowKeepsItsSheetValuesWithTheSecretsMasked)
{
    // A batch row keeps its sheet values with each secret masked, and carries the port, the device
    // text and a Succeeded result.
    BatchTarget target;
    target.port = QStringLiteral("COM3");
    target.plan = planWithSecret();
    target.values = {{QStringLiteral("MqttBlock.ClientID"), QStringLiteral("gw-3")},
                     {QStringLiteral("MqttBlock.Psw"), QString::fromLatin1(Secret)}};
    BatchResult result;
    ProvisioningOutcome done;
    done.ok = true;
    done.stage = ProvisioningStage::Download;
    done.download.ok = true;
    done.device = QStringLiteral("+MINFO: DTU\r\nOK");
    result.provisioning = done;
    const std::optional<DownloadFacts> facts = batchRowFacts(target, result, QStringLiteral("/p.cloudv2"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->batchValues,
              (QList<QPair<QString, QString>>{{"MqttBlock.ClientID", "gw-3"}, {"MqttBlock.Psw", "******"}}));
    EXPECT_EQ(facts->device, done.device);
    EXPECT_EQ(facts->port, target.port);
    EXPECT_EQ(facts->result, RecordResult::Succeeded);

    // A row whose port never opened sent nothing: no record.
    result.provisioning.reset();
    // With no provisioning outcome the port never opened and nothing was sent, so batchRowFacts
    // gives no facts.
    EXPECT_FALSE(batchRowFacts(target, result, QStringLiteral("/p.cloudv2")));
    // A row the device did not let into configuration mode: "+++++" failed, nothing of the plan sent.
    ProvisioningOutcome refusedRun;
    // The run failed while entering configuration, so the failed command is +++++, its reply is
    // kept, and no plan bytes count as sent.
    refusedRun.stage = ProvisioningStage::EnterConfig;
    refusedRun.lastReply = "garbage";
    result.provisioning = refusedRun;
    const std::optional<DownloadFacts> refused = batchRowFacts(target, result, QStringLiteral("/p.cloudv2"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failedCommand, "+++++");
    EXPECT_EQ(refused->lastAnswer, "garbage");
    EXPECT_TRUE(refused->bytesSent.isEmpty());
}

// A run stopped before "+++++" was answered is recorded as stopped, by a batch row as by a single download.
TEST(DownloadFacts, ARunStoppedBeforeConfigurationModeIsStoppedWhereverItRan)
{
    BatchTarget target;
    target.port = QStringLiteral("COM3");
    target.plan = planWithSecret();
    ProvisioningOutcome stopped;
    stopped.stopped = true;
    stopped.stage = ProvisioningStage::EnterConfig;
    BatchResult row;
    row.provisioning = stopped;
    const std::optional<DownloadFacts> fromRow = batchRowFacts(target, row, QStringLiteral("/p.cloudv2"));
    ASSERT_TRUE(fromRow);
    // The batch row and the single provisioning path must agree: Stopped, with no failed command
    // and no bytes sent.
    const DownloadFacts single = provisioningFacts(target.plan, stopped);
    for (const DownloadFacts &facts : {*fromRow, single}) {
        EXPECT_EQ(facts.result, RecordResult::Stopped);
        EXPECT_TRUE(facts.failedCommand.isEmpty());
        EXPECT_TRUE(facts.bytesSent.isEmpty());
    }
}

TEST(DownloadFacts, TheSecretIsHashedButNeverStored)
{
    // A refused download is written to a new SQLite file in a temporary folder, read back through
    // RecordStore, and then scanned as raw bytes.
    QTemporaryDir folder;
    const QString location = folder.filePath(QStringLiteral("records.sqlite"));
    const DownloadPlan plan = planWithSecret();
    DownloadOutcome refused;
    refused.commandsSucceeded = 1;
    refused.failedIndex = 1;
    refused.failedCommand = plan.commands.at(1).bytes;
    // The device echoes the password in a reply that differs from the command, and the stored
    // answer must still mask it.
    refused.lastReply = "+ECHO " + Secret + "\r\nERROR\r\n";
    DownloadFacts facts = downloadFacts(plan, refused);
    facts.port = QStringLiteral("COM1");
    facts.device = QStringLiteral("+MINFO: DTU");
    const RecordingOutcome outcome = recordDownload(facts, location);
    ASSERT_TRUE(outcome.written) << outcome.message.toStdString();

    RecordStore store(location);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    const QList<DownloadRecord> records = *store.list({}, &error);
    ASSERT_EQ(records.size(), 1);
    const QByteArray sent = plan.commands.at(0).bytes + plan.commands.at(1).bytes;
    // A slow, salted proof of the bytes sent, no plain hash a guess could be tested against at hash speed.
    EXPECT_TRUE(proofCovers(records.at(0).proof, sent)) << records.at(0).proof.toStdString();
    EXPECT_FALSE(proofCovers(records.at(0).proof, sent + "x"));
    // No plain SHA-256 is kept; only the proof of the sent bytes is stored.
    EXPECT_TRUE(records.at(0).sha256.isEmpty());
    // The proof records how many commands it covers: two, the successful one and the refused one.
    EXPECT_EQ(recordproof::parse(records.at(0).proof)->commands, 2);
    EXPECT_EQ(records.at(0).answer, QStringLiteral("+ECHO ******\r\nERROR\r\n"));
    QFile file(location);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Scanning the whole file checks every column and table at once, not just the fields read back
    // above.
    EXPECT_FALSE(stored.contains(Secret));
    EXPECT_FALSE(stored.contains(sha256(sent).toLatin1()));
}

} // namespace
