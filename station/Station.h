#pragma once
// The production station: it watches its slots (re-listed every 500 ms) and runs every unit plugged into one
// on a thread of its own: (configuration mode) -> identity question -> the unit's identity row, claimed in
// the record database before anything is downloaded -> the download of that row -> (restart) -> record ->
// label -> PASS or FAIL until the unit is taken away. The provisioning sequence is provision()'s, the record
// the one every download writes. With presence polling a fixed adapter's unit is there while it answers the
// identity question, asked every second.
//
// Events reach the listener on the station's threads, one at a time.
#include "Provisioning.h"
#include "StationRows.h"
#include "UnitLabel.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThread;
class SerialPortDevice;

enum class StationEventKind { Plugged, Started, Passed, Failed, Removed, Stopped };
// "plugged", "started", ...: the words of the command line's JSON events.
QString stationEventName(StationEventKind kind);

struct StationEvent {
    QDateTime time; // UTC
    QString slot;   // the unit's port (empty for the station's own "stopped")
    StationEventKind kind = StationEventKind::Plugged;
    int row = 0; // the sheet row given, 0 before one is
    QString identity;
    std::optional<QString> device; // the answer to the identity question
    QString failedCommand;         // secrets masked, without CR LF
    QString answer;                // the device's last answer to it, masked
    double seconds = 0;            // from plugged in to the result
    QString message;               // in the program's words
};

enum class SlotState { Waiting, Running, Passed, Failed };

// What a tile shows of a slot.
struct SlotStatus {
    QString slot; // as the station was given it
    QString port;
    SlotState state = SlotState::Waiting;
    bool paused = false;
    int row = 0;
    QString identity;
    qint64 elapsedMs = 0;
    QString message;
};

struct StationOptions {
    QStringList slotPaths;
    bool presence = false;    // poll fixed adapters with the identity question instead of watching ports come and go
    bool enterConfig = false; // "+++++" first
    bool reboot = false;      // "AT+REBOOT" after a good download
    QString recordDb;         // the record database; empty: the configured one
    QString projectPath;      // for the record
    QString station;          // the station's name in the claims (the host's, unless given)
    int listIntervalMs = 500;
    int presenceIntervalMs = 1000;
    // Makes the label of a unit that passed, on the unit's thread: why it could not, or empty when it was made.
    std::function<QString(const LabelFacts &facts)> label;
};

struct StationSummary {
    int passed = 0;
    int failed = 0;
    qint64 elapsedMs = 0;
    double unitsPerHour = 0;
    int rowsLeft = -1; // -1 while unknown
};

class Station {
public:
    using Listener = std::function<void(const StationEvent &event)>;

    Station(StationRows rows, StationOptions options, Listener listener);
    ~Station(); // stops and waits
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // Reaches the record database, marks the units a previous run of this station left half-done as failed
    // (in the claims and in the record), then starts watching. False with *error when the database cannot be
    // used. The same as prepare() and then run().
    bool start(QString *error);
    // The database part of start(); it may run on any thread, so a window keeps its own free while a
    // database answers slowly. False with *error when the database cannot be used.
    bool prepare(QString *error);
    // Starts watching the slots, after prepare() succeeded. A stop asked before holds: nothing is taken.
    void run();
    // Takes no new unit; the units in flight finish. why is said in the "stopped" event.
    void stop(const QString &why = {});
    // Waits until the station has stopped and every unit in flight has ended.
    void wait();
    bool stopped() const { return m_ended.load(); }

    StationSummary summary() const;
    QList<SlotStatus> slotStatus() const;
    // A paused slot takes no new unit.
    void setPaused(const QString &port, bool paused);
    // Runs the unit on port again when it failed and is still there.
    bool rerun(const QString &port);

private:
    struct Slot;
    void watch();
    void tick();
    void presenceLoop(const std::shared_ptr<Slot> &slot);
    void startUnit(const std::shared_ptr<Slot> &slot);
    void runUnit(const std::shared_ptr<Slot> &slot, SerialPortDevice *opened);
    const StationRow *planFor(Slot &slot, class IdentityClaims &claims, const std::optional<QString> &device,
                              QString *refusal);
    void finishUnit(Slot &slot, bool passed, StationEvent event);
    void abandonHalfDone(class IdentityClaims &claims);
    void emitEvent(StationEvent event);
    QString recordLocation() const;

    StationRows m_rows;
    StationOptions m_options;
    Listener m_listener;
    DownloadPlan m_questionPlan; // what masks the identity question's answer: every row's secrets
    mutable QMutex m_mutex;      // guards m_slots, the slots' states and the counters
    QMutex m_listenerMutex;
    std::map<QString, std::shared_ptr<Slot>> m_slots; // by port
    std::vector<std::unique_ptr<QThread>> m_finished; // threads of units that ended, joined at the end
    std::unique_ptr<QThread> m_watcher;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_noIdentities{false}; // the rows ran out or the database failed
    QString m_stopReason;
    int m_passed = 0;
    int m_failed = 0;
    int m_rowsLeft = -1;
    QDateTime m_started;
};
