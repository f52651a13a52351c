/*
 * Keeps the identity_claims table on the record store's connection and hands identity rows out to
 * units. claim opens a write transaction, first looks for a row the answering device already holds
 * among the candidates and takes it back as in flight, and otherwise inserts the first candidate
 * that no row of the table names; the table's key decides between stations racing for one
 * identity. settle records how a unit ended, abandonInFlight turns a station's leftover in-flight
 * claims on its own ports into failed ones, and unclaimed counts what is still free. prepare must
 * have made the table before the others run.
 */
#include "IdentityClaims.h"

#include "RecordStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The texts of this file are translated under the context "IdentityClaims".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(IdentityClaims)
};

// The stamp written to claimed_at and updated_at: UTC, ISO text with milliseconds.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// A write transaction: SQLite takes its write lock at the start, so two stations' claims queue behind its
// busy wait instead of one failing when it turns from reading to writing.
bool beginWrite(QSqlDatabase &db)
{
    // A closed connection cannot begin anything; the caller then reports the database's last
    // error.
    if (!db.isOpen())
        return false;
    // Other drivers fall back to an ordinary transaction.
    if (db.driverName() != QLatin1String("QSQLITE"))
        return db.transaction();
    QSqlQuery q(db);
    return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

// A null string QVariant, so the device column gets SQL NULL rather than empty text when the
// device gave no answer.
QVariant nullableText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

// The texts stored in the state column; a value outside the three enumerators gives an empty
// string.
QString claimStateName(ClaimState state)
{
    switch (state) {
    case ClaimState::InFlight:
        return QStringLiteral("in-flight");
    case ClaimState::Passed:
        return QStringLiteral("passed");
    case ClaimState::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

IdentityClaims::IdentityClaims(RecordStore &store) : m_store(store) {}

// Every message of this class names the database as shown() gives it (without the password) and
// the trimmed driver detail.
QString IdentityClaims::failure(const QString &detail) const
{
    return Tr::tr("标识分配表 %1 无法使用：%2").arg(m_store.location().shown(), detail.trimmed());
}

// Runs the CREATE up to three times back to back and stops at the first success; after three
// refusals the last error is reported. IF NOT EXISTS makes a call on an existing table change
// nothing.
bool IdentityClaims::prepare(QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_store.connectionName(), false));
    const QString create = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS identity_claims (identity TEXT PRIMARY KEY, sheet_row INTEGER NOT NULL, "
        "device TEXT, station TEXT NOT NULL, slot TEXT NOT NULL, port TEXT NOT NULL, state TEXT NOT NULL, "
        "claimed_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
    // Two stations that make the table at once: the second may be refused while the first commits.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (q.exec(create))
            return true;
    *error = failure(q.lastError().text());
    return false;
}

// Every identity in the table, whatever its state, so a passed or failed identity stays taken for
// other devices. Nothing with *error when the query fails.
std::optional<QStringList> IdentityClaims::claimedIdentities(QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_store.connectionName(), false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT identity FROM identity_claims"))) {
        *error = failure(q.lastError().text());
        return std::nullopt;
    }
    QStringList all;
    while (q.next())
        all << q.value(0).toString();
    return all;
}

// Finds the table rows whose device is the request's and takes the first whose identity is also a
// candidate, setting it back to in flight under the asking station, slot and port, with ownAgain
// true. Nothing with *error empty when the device holds none of the candidates, so claim goes on
// to a free row. Needs request.device set; it runs inside claim's transaction.
std::optional<ClaimedRow> IdentityClaims::ownRow(const QList<ClaimCandidate> &candidates, const ClaimRequest &request,
                                                 QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_store.connectionName(), false));
    q.prepare(QStringLiteral("SELECT identity FROM identity_claims WHERE device = ?"));
    q.addBindValue(*request.device);
    if (!q.exec()) {
        *error = failure(q.lastError().text());
        return std::nullopt;
    }
    while (q.next()) {
        const QString identity = q.value(0).toString();
        for (const ClaimCandidate &c : candidates) {
            if (c.identity != identity)
                continue;
            QSqlQuery update(QSqlDatabase::database(m_store.connectionName(), false));
            update.prepare(QStringLiteral("UPDATE identity_claims SET state = ?, station = ?, slot = ?, port = ?, "
                                          "updated_at = ? WHERE identity = ?"));
            for (const QString &v :
                 {claimStateName(ClaimState::InFlight), request.station, request.slot, request.port, now(), identity})
                update.addBindValue(v);
            if (!update.exec()) {
                *error = failure(update.lastError().text());
                return std::nullopt;
            }
            return ClaimedRow{c.row, identity, request.device, request.slot, request.port, true};
        }
    }
    return std::nullopt;
}

std::optional<ClaimedRow> IdentityClaims::claim(const QList<ClaimCandidate> &candidates, const ClaimRequest &request,
                                                QString *error)
{
    // Cleared first because end chooses between commit and rollback by whether *error is empty.
    error->clear();
    QSqlDatabase db = QSqlDatabase::database(m_store.connectionName(), false);
    if (!beginWrite(db)) {
        *error = failure(db.lastError().text());
        return std::nullopt;
    }
    // Every path after the begin goes through end: an error rolls back and gives nothing;
    // otherwise the transaction commits and row comes back, including nothing when no candidate
    // was free.
    auto end = [&](std::optional<ClaimedRow> row) -> std::optional<ClaimedRow> {
        if (!error->isEmpty()) {
            db.rollback();
            return std::nullopt;
        }
        if (!db.commit()) {
            *error = failure(db.lastError().text());
            db.rollback();
            return std::nullopt;
        }
        return row;
    };
    if (request.device) {
        std::optional<ClaimedRow> own = ownRow(candidates, request, error);
        // A device that holds a row, or a database failure, ends here; no match falls through to
        // the free rows.
        if (own || !error->isEmpty())
            return end(own);
    }
    const std::optional<QStringList> taken = claimedIdentities(error);
    if (!taken)
        return end(std::nullopt);
    // Example: candidates rows 3, 4 and 5 with identities A, B and C, and the table already
    // holding A and B: A and B are skipped and C is inserted for row 5.
    const QSet<QString> held(taken->begin(), taken->end());
    QSqlQuery q(db);
    for (const ClaimCandidate &c : candidates) {
        if (held.contains(c.identity))
            continue;
        // Another station may take the same row meanwhile: the key lets one insert through, the other
        // changes nothing and tries the next row.
        q.prepare(QStringLiteral("INSERT INTO identity_claims (identity, sheet_row, device, station, slot, port, "
                                 "state, claimed_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (identity) DO NOTHING"));
        const QString at = now();
        for (const QVariant &v : {QVariant(c.identity), QVariant(c.row), nullableText(request.device),
                                  QVariant(request.station), QVariant(request.slot), QVariant(request.port),
                                  QVariant(claimStateName(ClaimState::InFlight)), QVariant(at), QVariant(at)})
            q.addBindValue(v);
        if (!q.exec()) {
            *error = failure(q.lastError().text());
            return end(std::nullopt);
        }
        // One affected row means this insert won the key; zero is the DO NOTHING case.
        if (q.numRowsAffected() == 1)
            return end(ClaimedRow{c.row, c.identity, request.device, request.slot, request.port, false});
    }
    // Every candidate was held: committed, nothing returned, *error empty.
    return end(std::nullopt);
}

// Runs without a transaction of its own; an identity that is not in the table changes no row and
// still returns true.
bool IdentityClaims::settle(const QString &identity, ClaimState state, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_store.connectionName(), false));
    q.prepare(QStringLiteral("UPDATE identity_claims SET state = ?, updated_at = ? WHERE identity = ?"));
    for (const QString &v : {claimStateName(state), now(), identity})
        q.addBindValue(v);
    if (q.exec())
        return true;
    *error = failure(q.lastError().text());
    return false;
}

// Reads first, then updates, all in one write transaction: ownPort picks which of the station's
// in-flight rows are its own, and only those become failed. A read, update or commit error rolls
// everything back and gives nothing; with no such rows the result is an empty list after the
// commit.
std::optional<QList<ClaimedRow>>
IdentityClaims::abandonInFlight(const QString &station, const std::function<bool(const QString &port)> &ownPort,
                                QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_store.connectionName(), false);
    if (!beginWrite(db)) {
        *error = failure(db.lastError().text());
        return std::nullopt;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT identity, sheet_row, device, slot, port FROM identity_claims "
                             "WHERE state = ? AND station = ?"));
    q.addBindValue(claimStateName(ClaimState::InFlight));
    q.addBindValue(station);
    QList<ClaimedRow> left;
    if (q.exec()) {
        while (q.next())
            if (ownPort(q.value(4).toString()))
                left.append({q.value(1).toInt(), q.value(0).toString(),
                             q.value(2).isNull() ? std::nullopt : std::optional<QString>(q.value(2).toString()),
                             q.value(3).toString(), q.value(4).toString(), false});
    }
    // An exec that failed leaves the query inactive; its error then stops the updates below.
    QString detail = q.isActive() ? QString() : q.lastError().text();
    q.finish(); // the reading is done before the rows change
    for (const ClaimedRow &row : left) {
        if (!detail.isEmpty())
            break;
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE identity_claims SET state = ?, updated_at = ? WHERE identity = ?"));
        for (const QString &v : {claimStateName(ClaimState::Failed), now(), row.identity})
            update.addBindValue(v);
        if (!update.exec())
            detail = update.lastError().text();
    }
    // Commits only when every update went through.
    if (detail.isEmpty() && !db.commit())
        detail = db.lastError().text();
    if (!detail.isEmpty()) {
        *error = failure(detail);
        db.rollback();
        return std::nullopt;
    }
    return left;
}

int IdentityClaims::unclaimed(const QList<ClaimCandidate> &candidates, QString *error)
{
    const std::optional<QStringList> taken = claimedIdentities(error);
    if (!taken)
        return -1;
    // A row is free only when the table does not name its identity at all, whatever state the
    // claim is in.
    const QSet<QString> held(taken->begin(), taken->end());
    return int(std::count_if(candidates.begin(), candidates.end(),
                             [&](const ClaimCandidate &c) { return !held.contains(c.identity); }));
}
