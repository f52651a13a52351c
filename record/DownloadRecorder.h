#pragma once
// The one call every download path makes when a download ends: the record of what it produced goes into
// the provisioning record. A record that cannot be written never changes how the download ended; it is
// kept in the local queue and written with the next record (or listing) that reaches its database.
#include "BatchDownload.h"
#include "DownloadPlan.h"
#include "DownloadRecord.h"
#include "Provisioning.h"

#include <QString>

// What a download that ran its plan produced: the commands sent (each once, up to and including the one
// that failed) for the hash, the result, the failed command and the device's answer with the secrets masked.
// The port, the device, the project and the batch values are the caller's to add.
DownloadFacts downloadFacts(const DownloadPlan &plan, const DownloadOutcome &outcome);
// What a download produced that ended before its plan, when the device did not confirm configuration mode.
DownloadFacts enterConfigFailedFacts(const QByteArray &lastAnswer);

// What a provisioning run of plan produced, the device's identity included.
DownloadFacts provisioningFacts(const DownloadPlan &plan, const ProvisioningOutcome &outcome);

// What one row of a batch produced, with its sheet values; nothing when its port never opened (nothing
// was sent then).
std::optional<DownloadFacts> batchRowFacts(const BatchTarget &target, const BatchResult &result,
                                           const QString &projectPath);

struct RecordingOutcome {
    bool written = false; // in the database now
    bool kept = false;    // in the local queue instead
    QString message;      // for the user when it was not written; empty when it was
};

// Records facts in the record at locationText (empty: the configured one), then writes the records kept
// for it. The local queue is locked only when records are kept there or this one cannot be written.
RecordingOutcome recordDownload(const DownloadFacts &facts, const QString &locationText = {});

// Writes the records kept for the location into it; the message when that failed (empty otherwise).
QString writeKeptRecords(const QString &locationText = {});

// Whether a record's proof (or an older record's SHA-256) covers the commands a download of the project
// (settings as the window holds them, the record's devices sheet values applied) sends: all of them, or
// those up to the one it failed at.
enum class ProofCheck {
    Matches,        // the device received exactly these bytes
    Differs,        // other bytes: the project (or a secret) has changed since, or the record is not this project's
    NothingToCheck, // the record keeps no proof, or the project cannot be downloaded as it is
};
ProofCheck checkRecordProof(const DownloadRecord &record, const TProjectSettings &settings, const VariableTable &table);
// The check as a word for the user.
QString proofCheckText(ProofCheck check);
