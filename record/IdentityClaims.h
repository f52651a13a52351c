#pragma once
// Which identity rows of a production station's sheet have been given to which unit, kept in the record
// database beside the records, so a station that is restarted, or several stations on one database, never
// hand one identity to two units. An identity is claimed in a transaction before anything is downloaded;
// the identity itself (the client ID, the device ID) is the table's key, so it is given once whatever
// sheet, project or station asks for it.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class RecordStore;

// A row a unit could be given: its number in the sheet and the identity it gives.
struct ClaimCandidate {
    int row = 0;
    QString identity;
};

// Who asks: the station (its host), the slot (as the station was given it), the port and the device's answer.
struct ClaimRequest {
    QString station;
    QString slot;
    QString port;
    std::optional<QString> device;
};

enum class ClaimState { InFlight, Passed, Failed };

struct ClaimedRow {
    int row = 0;
    QString identity;
    std::optional<QString> device;
    QString slot;
    QString port;
    bool ownAgain = false; // the device had this row before (a unit that failed and came back)
};

class IdentityClaims {
public:
    // store must be open; the claims use its connection, on its thread.
    explicit IdentityClaims(RecordStore &store);

    // Makes the claims table when it is missing. False with *error.
    bool prepare(QString *error);

    // The unit's row: the one the device already holds among candidates when it answered the identity
    // question, else the first candidate nobody holds. Nothing when none is left (*error empty) or the
    // database failed (*error says why).
    std::optional<ClaimedRow> claim(const QList<ClaimCandidate> &candidates, const ClaimRequest &request,
                                    QString *error);
    // How the unit with identity ended.
    bool settle(const QString &identity, ClaimState state, QString *error);
    // The claims a station left in flight on its ports (it was ended mid-run): marked failed and returned.
    std::optional<QList<ClaimedRow>>
    abandonInFlight(const QString &station, const std::function<bool(const QString &port)> &ownPort, QString *error);
    // How many of candidates nobody holds; -1 with *error.
    int unclaimed(const QList<ClaimCandidate> &candidates, QString *error);

private:
    std::optional<ClaimedRow> ownRow(const QList<ClaimCandidate> &candidates, const ClaimRequest &request,
                                     QString *error);
    std::optional<QStringList> claimedIdentities(QString *error);
    QString failure(const QString &detail) const;

    RecordStore &m_store;
};

// A state as the claims table stores it.
QString claimStateName(ClaimState state);
