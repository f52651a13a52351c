/*
 * Builds one download's provisioning record and converts it for storage and display.
 * makeDownloadRecord turns the DownloadFacts a download hands over into a DownloadRecord: it adds
 * a fresh id, the UTC and local time, the operator and the program version, replaces the bytes
 * sent by a proof of them, and decodes the device's GBK bytes into text. The record then leaves in
 * three shapes. recordJson is the form scripts read. recordQueueJson adds the id, local time and
 * batch values for the local queue, and recordFromQueueJson reads that form back. recordCsvRow
 * gives a row whose column order matches recordCsvHeader. Each stored form uses the fixed result
 * words; recordResultText gives the translated word for the user.
 */
#include "DownloadRecord.h"

#include "Gbk.h"
#include "RecordProof.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QUuid>

#include <vector>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The texts of this file are translated under the context "DownloadRecord".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(DownloadRecord)
};

// Only marked for translation here: it is translated when shown, in shownDevice, so a record
// stores no device word at all when the device gave none.
const char *const UnknownDevice = QT_TRANSLATE_NOOP("DownloadRecord", "未知");

// An empty answer means the device gave nothing, so it becomes no value rather than an empty text;
// anything else is decoded from GBK.
std::optional<QString> optionalText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    return gbk::decode(bytes);
}

// No value is written as JSON null, so an absent text stays distinct from an empty one.
QJsonValue optionalJson(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Anything that is not a string (null, a missing key, a number) reads back as no value, the
// inverse of optionalJson.
std::optional<QString> optionalFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The name of the account the program runs as, from the system's user database; empty when unknown. Windows
// always sets USERNAME, so only Unix asks the system.
QString systemAccountName()
{
#ifdef Q_OS_UNIX
    // sysconf gives -1 when the system sets no limit; the buffer then falls back to 16384 bytes
    // for the entry's strings.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    // Success needs a zero return and a found entry with a name; an error (a buffer too small
    // included) or a uid with no entry falls through to the empty result.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
#endif
    return QString();
}

} // namespace

QString recordResultName(RecordResult result)
{
    switch (result) {
    case RecordResult::Succeeded:
        return QStringLiteral("succeeded");
    case RecordResult::Failed:
        return QStringLiteral("failed");
    case RecordResult::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

std::optional<RecordResult> recordResultFromName(const QString &name)
{
    // Looks the word up through recordResultName, so the two directions cannot drift apart; any
    // other text, a different letter case included, gives no value.
    for (const RecordResult r : {RecordResult::Succeeded, RecordResult::Failed, RecordResult::Stopped})
        if (recordResultName(r) == name)
            return r;
    return std::nullopt;
}

QString recordResultText(RecordResult result)
{
    switch (result) {
    case RecordResult::Succeeded:
        return Tr::tr("成功");
    case RecordResult::Failed:
        return Tr::tr("失败");
    case RecordResult::Stopped:
        return Tr::tr("已停止");
    }
    return {};
}

QString operatorName()
{
    // The first non-empty variable wins, in this order: with USER empty and LOGNAME "ops" the
    // result is "ops".
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"})
        if (const QString name = qEnvironmentVariable(variable); !name.isEmpty())
            return name;
    // Started without a login's variables (a service, a kiosk session): the account the program runs as.
    // The home folder's name is no account name ("home" when HOME is /home).
    if (const QString name = systemAccountName(); !name.isEmpty())
        return name;
    // Last resort when neither the variables nor the system name the account: the home folder's
    // last component.
    return QDir::home().dirName();
}

DownloadRecord makeDownloadRecord(const DownloadFacts &facts, const QDateTime &now)
{
    DownloadRecord r;
    // A random UUID without braces, made once per record, so the same record written again carries
    // the same id.
    r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.time = now.toUTC();
    // Converting the local time to a fixed offset from UTC writes that offset into the text, e.g.
    // ending in +08:00 on a station eight hours east of UTC.
    r.localTime = now.toLocalTime().toOffsetFromUtc(now.toLocalTime().offsetFromUtc()).toString(Qt::ISODateWithMs);
    r.port = facts.port;
    r.device = facts.device;
    r.project = facts.projectPath;
    // The record keeps only this proof of the bytes and their command count; the bytes, secrets
    // included, are not copied into it.
    r.proof = recordproof::make(facts.bytesSent, facts.commandsSent);
    r.batchValues = facts.batchValues;
    r.result = facts.result;
    // The command and the answer are the device's GBK bytes; they are stored as text.
    r.failedCommand = optionalText(facts.failedCommand);
    r.answer = optionalText(facts.lastAnswer);
    r.operatorName = operatorName();
    r.version = QString::fromLatin1(CloudcfgVersion);
    return r;
}

QString shownDevice(const DownloadRecord &record)
{
    return record.device ? *record.device : QCoreApplication::translate("DownloadRecord", UnknownDevice);
}

QString shownDigest(const DownloadRecord &record)
{
    // A new record shows its proof's digest; an older record has no proof and shows its plain
    // SHA-256 instead.
    return record.proof.isEmpty() ? record.sha256 : recordproof::digestHex(record.proof);
}

QString batchValuesText(const DownloadRecord &record)
{
    QStringList parts;
    // Pairs keep their order: ("SSID","lab") then ("PORT","502") gives "SSID=lab; PORT=502".
    for (const auto &[key, value] : record.batchValues)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QStringLiteral("; "));
}

QJsonObject recordJson(const DownloadRecord &record)
{
    // The scripts' form leaves out the id, local time and batch values; absent texts and an empty
    // proof become null.
    return QJsonObject{
        {QStringLiteral("time"), record.time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("port"), record.port},
        {QStringLiteral("device"), optionalJson(record.device)},
        {QStringLiteral("project"), record.project},
        // Only older records have it: null in a new one, whose bytes the proof covers.
        {QStringLiteral("sha256"), record.sha256.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(record.sha256)},
        {QStringLiteral("proof"), record.proof.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(record.proof)},
        {QStringLiteral("result"), recordResultName(record.result)},
        {QStringLiteral("failed_command"), optionalJson(record.failedCommand)},
        {QStringLiteral("answer"), optionalJson(record.answer)},
        {QStringLiteral("operator"), record.operatorName},
        {QStringLiteral("version"), record.version},
    };
}

QJsonObject recordQueueJson(const DownloadRecord &record)
{
    QJsonObject o = recordJson(record);
    o.insert(QStringLiteral("id"), record.id);
    o.insert(QStringLiteral("local_time"), record.localTime);
    QJsonArray values;
    for (const auto &[key, value] : record.batchValues)
        values.append(QJsonArray{key, value});
    o.insert(QStringLiteral("batch_values"), values);
    return o;
}

std::optional<DownloadRecord> recordFromQueueJson(const QJsonObject &o)
{
    DownloadRecord r;
    r.id = o.value(QStringLiteral("id")).toString();
    r.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    const std::optional<RecordResult> result = recordResultFromName(o.value(QStringLiteral("result")).toString());
    // A record without an id, a readable time or a known result word is rejected whole; any other
    // missing field just reads as empty.
    if (r.id.isEmpty() || !r.time.isValid() || !result)
        return std::nullopt;
    r.time = r.time.toUTC();
    r.result = *result;
    r.localTime = o.value(QStringLiteral("local_time")).toString();
    r.port = o.value(QStringLiteral("port")).toString();
    r.device = optionalFromJson(o.value(QStringLiteral("device")));
    r.project = o.value(QStringLiteral("project")).toString();
    r.sha256 = o.value(QStringLiteral("sha256")).toString();
    r.proof = o.value(QStringLiteral("proof")).toString();
    for (const QJsonValue &pair : o.value(QStringLiteral("batch_values")).toArray())
        r.batchValues.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    r.failedCommand = optionalFromJson(o.value(QStringLiteral("failed_command")));
    r.answer = optionalFromJson(o.value(QStringLiteral("answer")));
    r.operatorName = o.value(QStringLiteral("operator")).toString();
    r.version = o.value(QStringLiteral("version")).toString();
    return r;
}

QStringList recordCsvHeader()
{
    // The order here must match recordCsvRow's: the seventh caption, "values", sits over
    // batchValuesText.
    return {QStringLiteral("time"),   QStringLiteral("local_time"), QStringLiteral("port"),
            QStringLiteral("device"), QStringLiteral("project"),    QStringLiteral("sha256"),
            QStringLiteral("values"), QStringLiteral("result"),     QStringLiteral("failed_command"),
            QStringLiteral("answer"), QStringLiteral("operator"),   QStringLiteral("version"),
            QStringLiteral("proof")};
}

QStringList recordCsvRow(const DownloadRecord &r)
{
    // Absent optional texts become empty strings, so in the CSV an absent answer and an empty one
    // look the same.
    return {r.time.toUTC().toString(Qt::ISODateWithMs),
            r.localTime,
            r.port,
            r.device.value_or(QString()),
            r.project,
            r.sha256,
            batchValuesText(r),
            recordResultName(r.result),
            r.failedCommand.value_or(QString()),
            r.answer.value_or(QString()),
            r.operatorName,
            r.version,
            r.proof};
}
