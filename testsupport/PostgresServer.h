#pragma once
// A throwaway PostgreSQL server for the tests: a cluster made by initdb in a temporary folder, started with
// pg_ctl on a socket in that folder only (no TCP), and removed at the end. Run as root (CI), the cluster
// belongs to the "postgres" user the Debian package makes, since initdb refuses root.
#include <QString>
#include <QTemporaryDir>

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Where initdb is; empty when PostgreSQL is not installed.
    static QString binFolder();

    // Makes the cluster and the database "records" and starts the server. False with *error.
    bool start(QString *error);
    // Stops the server at once, as a server that goes away; start() again brings it back with its data.
    bool stop(QString *error = nullptr);
    bool restart(QString *error);

    // postgresql://cloudcfg@/records?host=FOLDER&port=PORT
    QString url() const;

private:
    bool run(const QString &program, const QStringList &args, QString *error);

    QTemporaryDir m_dir;
    bool m_made = false;
    bool m_running = false;
};
