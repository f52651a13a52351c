#pragma once
// One download as the provisioning record keeps it: who sent what to which device, when, and how it ended.
// Secrets never enter a record: a salted, slow proof covers the exact bytes sent (RecordProof.h), the texts
// are stored masked.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

enum class RecordResult { Succeeded, Failed, Stopped };

// "succeeded", "failed", "stopped": the words the record stores and scripts read.
QString recordResultName(RecordResult result);
std::optional<RecordResult> recordResultFromName(const QString &name);
// The result as a word for the user ("成功", ...).
QString recordResultText(RecordResult result);

// What a download produced, as the download path hands it over.
struct DownloadFacts {
    QString port;
    std::optional<QString> device; // the answer to "AT+MINFO", nothing when the device gave none
    QString projectPath;           // the project file, empty for a project never saved
    QByteArray bytesSent;          // the download's commands as sent, secrets included (only hashed)
    int commandsSent = 0;          // how many of the plan's commands bytesSent holds
    RecordResult result = RecordResult::Failed;
    QByteArray failedCommand;                   // masked, without CR LF; empty when none failed
    QByteArray lastAnswer;                      // the device's last answer to it, masked
    QList<QPair<QString, QString>> batchValues; // a devices sheet row's values for this port (KEY, VALUE)
};

struct DownloadRecord {
    QString id;        // unique, made with the record, so a record written twice is kept once
    QDateTime time;    // UTC
    QString localTime; // the same moment on the station's clock, ISO 8601 with its offset
    QString port;
    std::optional<QString> device;
    QString project;
    QString sha256; // records of older versions: the plain SHA-256 of the bytes sent (lower-case hex); else empty
    QString proof;  // the proof of the bytes sent (recordproof::make); empty in older records
    QList<QPair<QString, QString>> batchValues;
    RecordResult result = RecordResult::Failed;
    std::optional<QString> failedCommand;
    std::optional<QString> answer;
    QString operatorName;
    QString version;
};

// The record of a download that ended now, made by this operator and this program.
DownloadRecord makeDownloadRecord(const DownloadFacts &facts, const QDateTime &now = QDateTime::currentDateTime());

// The login name of whoever runs the program.
QString operatorName();

// The device as a user reads it: its answer, or "未知".
QString shownDevice(const DownloadRecord &record);
// The hash that stands for the bytes sent in a list (hex): the proof's, or an older record's SHA-256.
QString shownDigest(const DownloadRecord &record);
// The batch values as one text, "KEY=VALUE; KEY=VALUE".
QString batchValuesText(const DownloadRecord &record);

// The record as scripts read it (the fields of "cloudcfg-cli records --json"), and the full record as
// the local queue keeps it.
QJsonObject recordJson(const DownloadRecord &record);
QJsonObject recordQueueJson(const DownloadRecord &record);
std::optional<DownloadRecord> recordFromQueueJson(const QJsonObject &object);

// The column captions and one row of texts of a record, as the CSV export and the window's table show them.
QStringList recordCsvHeader();
QStringList recordCsvRow(const DownloadRecord &record);
