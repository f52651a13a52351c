#pragma once
// The provisioning record in a database through Qt SQL: a SQLite file in the user's data folder by default,
// or one PostgreSQL database that several stations share. The program creates the tables and upgrades them
// (the table schema_version says how far); every write is one transaction; every value goes in as a bound
// parameter.
//
// A store is used on the thread that made it (Qt SQL's rule); each store has a connection of its own.
#include "DownloadRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Where the records live, read from what the user gave: "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB"
// (also "postgres://"; "?host=/socket/folder&port=N" for a local socket), "sqlite:PATH" or a plain PATH of
// a SQLite file.
struct RecordLocation {
    QString driver; // "QSQLITE" or "QPSQL"
    QString database;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString error; // why the text names no usable location; empty when it does

    static RecordLocation parse(const QString &text);
    bool ok() const { return error.isEmpty(); }
    // The location as messages show it and the local queue keys it: the password left out.
    QString shown() const;
};

// The default: records.sqlite in the program's data folder (the platform's application data location of
// "cloudcfg", shared by the window and cloudcfg-cli), so a different HOME or XDG_DATA_HOME has its own record.
QString recordDataFolder();
QString defaultRecordLocation();
// The location set in the program's settings ("Record/Database"), else the default.
QString configuredRecordLocation();
void setConfiguredRecordLocation(const QString &location);

struct RecordFilter {
    QDateTime since; // records at or after it; invalid: all
    QString port;    // exactly this port; empty: all
    QString device;  // within the device's answer or the batch values, case-insensitive; empty: all
    QString project; // exactly this project path; empty: all
    int limit = 0;   // list at most this many, the newest; 0: all
};

class RecordStore {
public:
    // The schema this program writes; older ones are upgraded when opened.
    static constexpr int SchemaVersion = 3;

    explicit RecordStore(const QString &locationText);
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    const RecordLocation &location() const { return m_location; }
    // The Qt SQL connection of this store, for the parts of the record that keep tables of their own.
    QString connectionName() const { return m_connection; }

    // Connects and brings the schema up to date. False with *error (in the program's words) when the
    // database cannot be reached, is damaged or was made by a newer program.
    bool open(QString *error);
    // Adds the records in one transaction: all or none. A record already there (same id) is kept once.
    bool add(const QList<DownloadRecord> &records, QString *error);
    // The records that pass filter, newest first; nothing with *error when they cannot be read.
    std::optional<QList<DownloadRecord>> list(const RecordFilter &filter, QString *error);
    // How many records pass filter (its limit aside); nothing with *error when they cannot be counted.
    std::optional<int> count(const RecordFilter &filter, QString *error);
    // The schema version the database holds (0 when it has none), -1 when it cannot be read.
    int schemaVersion();

private:
    bool upgrade(QString *error);
    QString failure(const QString &what, const QString &detail) const;

    RecordLocation m_location;
    QString m_connection;
};
