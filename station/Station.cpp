/*
 * Runs a production station: a watcher thread calls tick() every list interval to match the slot
 * paths against the ports present, keeping one Slot per port and starting a thread for a slot that
 * can take a unit. A unit's thread opens its own record store, claims an identity row, provisions
 * the device, records the download, makes a label and settles the claim. With presence polling,
 * the slot's thread instead asks the identity question on a port that stays, and runs the unit
 * when it starts answering or a rerun is asked. m_mutex guards the slot map, the slots' fields and
 * the counters, and events go out with it released. stop() only sets a flag; the watcher ends once
 * no slot is busy, then emits Stopped and sets m_ended.
 */
#include "Station.h"

#include "DeviceIdentity.h"
#include "DownloadRecorder.h"
#include "Gbk.h"
#include "IdentityClaims.h"
#include "RecordStore.h"
#include "SerialLine.h"
#include "SerialPortDevice.h"
#include "SettingsFields.h"
#include "SlotWatch.h"
#include "Waiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSet>
#include <QSysInfo>
#include <QThread>

namespace {

// The texts of this file are translated under the context "Station".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Station)
};

// Also the watcher's sleep once a stop is asked, so it sees the busy units end within about 50 ms.
constexpr int StopCheckMs = 50;    // how soon a waiting thread sees a stop
// With 2, one missed answer is not a removal: silent goes 1, then 2, and only the second miss in a
// row flips the unit to gone.
constexpr int SilentPollsGone = 2; // presence: a unit that misses this many questions in a row was taken away

// Sleeps ms, waking early once stop is set.
void nap(int ms, const std::atomic<bool> &stop)
{
    // Sleeps in slices of at most 50 ms: ms = 120 sleeps 50, 50, 20; a stop is seen after at most
    // one slice.
    for (int slept = 0; slept < ms && !stop.load(); slept += StopCheckMs)
        QThread::msleep(std::min(StopCheckMs, ms - slept));
}

// What the record keeps of a station's unit beside the row's values: the station, the slot and the row.
QList<QPair<QString, QString>> stationValues(const QString &station, const QString &port, const StationRow *row)
{
    // Station and slot come first, then the row number, then the row's own columns.
    QList<QPair<QString, QString>> values{{QStringLiteral("station"), station}, {QStringLiteral("slot"), port}};
    if (!row)
        return values;
    values.append({QStringLiteral("row"), QString::number(row->row)});
    for (const SettingAssignment &v : row->values) {
        const SettingsField *field = settingsFieldByName(v.key);
        // A key that names a secret settings field is written masked; a key with no field, and
        // every device value below, is written as it is.
        values.append({v.key, field && field->secret ? QString::fromLatin1(MaskedSecretText) : v.value});
    }
    for (const SettingAssignment &v : row->deviceValues)
        values.append({v.key, v.value});
    return values;
}

// Linear search; the first row with the identity wins, since a duplicate identity is only reported
// as a problem and the row is still kept.
const StationRow *rowByIdentity(const StationRows &rows, const QString &identity)
{
    for (const StationRow &row : rows.rows)
        if (row.identity == identity)
            return &row;
    return nullptr;
}

// Keeps the input order and pairs each row number with its identity for IdentityClaims.
QList<ClaimCandidate> candidatesOf(const QList<const StationRow *> &rows)
{
    QList<ClaimCandidate> candidates;
    for (const StationRow *row : rows)
        candidates.append({row->row, row->identity});
    return candidates;
}

} // namespace

QString stationEventName(StationEventKind kind)
{
    switch (kind) {
    case StationEventKind::Plugged:
        return QStringLiteral("plugged");
    case StationEventKind::Started:
        return QStringLiteral("started");
    case StationEventKind::Passed:
        return QStringLiteral("passed");
    case StationEventKind::Failed:
        return QStringLiteral("failed");
    case StationEventKind::Removed:
        return QStringLiteral("removed");
    case StationEventKind::Stopped:
        return QStringLiteral("stopped");
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

// Every field except the atomic removed flag is changed under m_mutex; tick() sets removed, and a
// unit's thread reads it without the lock.
struct Station::Slot {
    QString slot;
    QString port;
    SlotState state = SlotState::Waiting;
    bool paused = false;
    bool busy = false;        // a unit runs on it, or its presence poll does
    bool rerunWanted = false; // presence: run the unit there again
    std::atomic<bool> removed{false};
    int row = 0;
    QString identity;
    QElapsedTimer clock; // since the unit was plugged in
    qint64 elapsedMs = 0;
    QString message;
    // Owned by the slot and kept after its run ends; startUnit joins it before replacing it, and
    // tick() joins it before erasing the slot.
    std::unique_ptr<QThread> thread;
};

Station::Station(StationRows rows, StationOptions options, Listener listener)
    : m_rows(std::move(rows)), m_options(std::move(options)), m_listener(std::move(listener))
{
    // The name under which the claims are made and the records are written.
    if (m_options.station.isEmpty())
        m_options.station = QSysInfo::machineHostName();
    // The question plan takes the first row's plan and every row's secrets; with no rows it keeps
    // a default plan and gets the empty secret list.
    if (!m_rows.rows.isEmpty())
        m_questionPlan = m_rows.rows.first().plan;
    m_questionPlan.secrets = m_rows.secrets;
}

Station::~Station()
{
    stop();
    wait();
}

QString Station::recordLocation() const
{
    return m_options.recordDb.trimmed().isEmpty() ? configuredRecordLocation() : m_options.recordDb;
}

bool Station::start(QString *error)
{
    if (!prepare(error))
        return false;
    run();
    return true;
}

bool Station::prepare(QString *error)
{
    // Set first, so summary() counts elapsed time from here; before prepare the time is invalid
    // and the elapsed time reads 0.
    m_started = QDateTime::currentDateTimeUtc();
    {
        // The store and the claims live only in this block; each unit opens its own.
        RecordStore store(recordLocation());
        IdentityClaims claims(store);
        // The store must open before the claims are prepared; the || stops at the first failure
        // and leaves *error set by it.
        if (!store.open(error) || !claims.prepare(error))
            return false;
        // Its own errors are dropped, so a failure in abandoning does not fail prepare().
        abandonHalfDone(claims);
        QList<const StationRow *> all;
        for (const StationRow &row : m_rows.rows)
            all.append(&row);
        // Stored without a check; planFor later refreshes it only when the count is not negative.
        m_rowsLeft = claims.unclaimed(candidatesOf(all), error);
    }
    return true;
}

void Station::run()
{
    // run() does not look at m_stop, but tick() starts no unit once it is set, so a stop asked
    // before run() still holds.
    m_watcher.reset(QThread::create([this] { watch(); }));
    m_watcher->start();
}

// A unit that was half done when the station was ended keeps its row (it may come back for it) and shows
// as failed in the record.
void Station::abandonHalfDone(IdentityClaims &claims)
{
    QString error;
    // Tells abandonInFlight whether a port belongs to one of this station's slots, by the same
    // slotHolds rule that tick() matches ports with.
    const auto ownPort = [this](const QString &port) {
        return std::any_of(m_options.slotPaths.begin(), m_options.slotPaths.end(),
                           [&](const QString &slot) { return slotHolds(slot, port); });
    };
    const std::optional<QList<ClaimedRow>> left = claims.abandonInFlight(m_options.station, ownPort, &error);
    // When abandonInFlight fails, nothing is recorded and its error is dropped.
    for (const ClaimedRow &claim : left.value_or(QList<ClaimedRow>())) {
        DownloadFacts facts;
        facts.port = claim.port;
        facts.device = claim.device;
        facts.projectPath = m_options.projectPath;
        facts.result = RecordResult::Failed;
        // A claim whose identity no row has any longer gets only the station and slot values.
        facts.batchValues = stationValues(m_options.station, claim.port, rowByIdentity(m_rows, claim.identity));
        recordDownload(facts, m_options.recordDb);
    }
}

void Station::stop(const QString &why)
{
    QMutexLocker lock(&m_mutex);
    // The first reason is kept: a later stop(), such as the destructor's empty one, does not
    // overwrite what planFor or runUnit said.
    if (m_stopReason.isEmpty())
        m_stopReason = why;
    m_stop = true;
}

void Station::wait()
{
    // The watcher ends only when no slot is busy, so what is left to join are threads at or past
    // their last step; each clears busy under m_mutex before ending, so joining them here under
    // the lock does not deadlock.
    if (m_watcher)
        m_watcher->wait();
    QMutexLocker lock(&m_mutex);
    for (auto &[port, slot] : m_slots)
        if (slot->thread)
            slot->thread->wait();
}

void Station::emitEvent(StationEvent event)
{
    // No caller holds m_mutex when it calls this, so a listener may call summary() or
    // slotStatus(); m_listenerMutex alone keeps the callbacks one at a time.
    event.time = QDateTime::currentDateTimeUtc();
    QMutexLocker lock(&m_listenerMutex);
    if (m_listener)
        m_listener(event);
}

void Station::watch()
{
    for (;;) {
        tick();
        bool busy = false;
        {
            QMutexLocker lock(&m_mutex);
            for (const auto &[port, slot] : m_slots)
                busy = busy || slot->busy;
        }
        // After a stop the loop keeps ticking until the running units end, so removals are still
        // reported and slots erased meanwhile.
        if (m_stop && !busy)
            break;
        // For example 500 ms between listings normally, 50 ms while waiting for units to end.
        QThread::msleep(m_stop ? StopCheckMs : m_options.listIntervalMs);
    }
    StationEvent stopped;
    stopped.kind = StationEventKind::Stopped;
    {
        QMutexLocker lock(&m_mutex);
        stopped.message = m_stopReason;
    }
    emitEvent(stopped);
    // Set after the Stopped event, so stopped() turns true only once the listener has had it.
    m_ended = true;
}

void Station::tick()
{
    // Listed before taking m_mutex: the listing touches the file system and the port list.
    const QList<SlotPort> ports = presentSlotPorts(m_options.slotPaths);
    QList<StationEvent> events;
    QList<std::shared_ptr<Slot>> toStart;
    {
        QMutexLocker lock(&m_mutex);
        QSet<QString> present;
        for (const SlotPort &p : ports) {
            present.insert(p.port);
            auto found = m_slots.find(p.port);
            // A new port gets a Slot with its clock started; in presence mode no Plugged is
            // emitted here, because presenceLoop emits it when the unit answers.
            if (found == m_slots.end()) {
                auto slot = std::make_shared<Slot>();
                slot->slot = p.slot;
                slot->port = p.port;
                slot->clock.start();
                found = m_slots.emplace(p.port, slot).first;
                if (!m_options.presence) {
                    StationEvent plugged;
                    plugged.kind = StationEventKind::Plugged;
                    plugged.slot = p.port;
                    events.append(plugged);
                }
            }
            const std::shared_ptr<Slot> &slot = found->second;
            // In presence mode the state does not matter: an idle slot without a thread gets its
            // polling thread. Otherwise only a Waiting slot is started, so a slot that passed or
            // failed stays as it is until unplugged or rerun.
            const bool waiting = slot->state == SlotState::Waiting || m_options.presence;
            // The thread check keeps a slot that has run from starting again: its thread object
            // stays until the slot is erased.
            if (!slot->busy && !slot->paused && !m_stop && waiting && !slot->thread)
                toStart.append(slot);
        }
        for (auto it = m_slots.begin(); it != m_slots.end();) {
            const std::shared_ptr<Slot> &slot = it->second;
            if (present.contains(it->first)) {
                ++it;
                continue;
            }
            // Lets a running unit, or the presence loop, see that its port went.
            slot->removed = true;
            // A busy slot stays in the map, marked removed; a later tick erases it once it is idle
            // and still absent.
            if (slot->busy) { // its unit ends first, then the slot goes
                ++it;
                continue;
            }
            // The thread is at its end (busy was cleared), so this join returns promptly.
            if (slot->thread)
                slot->thread->wait();
            if (!m_options.presence) {
                StationEvent removed;
                removed.kind = StationEventKind::Removed;
                removed.slot = slot->port;
                events.append(removed);
            }
            it = m_slots.erase(it);
        }
    }
    // Events and starts come after the lock is released; startUnit takes m_mutex itself.
    for (const StationEvent &event : events)
        emitEvent(event);
    for (const std::shared_ptr<Slot> &slot : toStart)
        startUnit(slot);
}

void Station::startUnit(const std::shared_ptr<Slot> &slot)
{
    QMutexLocker lock(&m_mutex);
    // Checked again under the lock, because tick() and rerun() can both get here for the same
    // slot.
    if (slot->busy)
        return;
    slot->busy = true;
    // Joined before reset(): destroying a QThread that is still running is not allowed.
    if (slot->thread)
        slot->thread->wait(); // the last unit's thread, already at its end
    // The thread holds the slot only while it runs: the slot owns the thread, so a lasting hold would be a cycle.
    const std::weak_ptr<Slot> weak = slot;
    if (m_options.presence)
        slot->thread.reset(QThread::create([this, weak] {
            // When the slot was dropped before the thread ran, the thread ends at once.
            if (const std::shared_ptr<Slot> held = weak.lock())
                presenceLoop(held);
        }));
    else
        slot->thread.reset(QThread::create([this, weak] {
            const std::shared_ptr<Slot> held = weak.lock();
            if (!held)
                return;
            runUnit(held, nullptr);
            // busy is cleared only after finishUnit, so tick() does not erase or join the slot
            // while the unit still reports.
            QMutexLocker done(&m_mutex);
            held->busy = false;
        }));
    slot->thread->start();
}

// A fixed adapter's port stays: the unit is there while it answers the identity question.
void Station::presenceLoop(const std::shared_ptr<Slot> &slot)
{
    SerialPortDevice device;
    // Kept open across polls and handed to runUnit, so the download uses the port the identity was
    // asked on.
    device.setUse(PortUse::Station);
    PlainWaiter wait;
    bool there = false;
    int silent = 0;
    while (!m_stop && !slot->removed) {
        QString error;
        const std::optional<SerialLine> line = plcSerialLine(slot->port, m_rows.serialWord, &error);
        // When no line can be built or the port will not open, the poll counts neither way: silent
        // and there stay as they were.
        if (line && (device.isOpen() || device.open(*line, &error))) {
            const bool answered = askDeviceIdentity(device, wait, m_rows.secrets).text.has_value();
            silent = answered ? 0 : silent + 1;
            StationEvent event;
            event.slot = slot->port;
            bool run = false;
            // Present becomes true on the first answer; it becomes false only after
            // SilentPollsGone misses, e.g. there = true, a miss gives silent = 1 (no change), a
            // second gives 2 and a Removed event.
            if (answered != there && (answered || silent >= SilentPollsGone)) {
                there = answered;
                event.kind = there ? StationEventKind::Plugged : StationEventKind::Removed;
                emitEvent(event);
                QMutexLocker lock(&m_mutex);
                // Restarted on both changes, so the tile's time counts from the plug or the
                // removal.
                slot->clock.restart();
                slot->state = SlotState::Waiting;
                // A paused slot still reports the plug, but its unit is not run.
                run = there && !slot->paused;
            }
            {
                QMutexLocker lock(&m_mutex);
                // The rerun request is cleared on every poll, so one asked while the unit is not
                // answering is dropped.
                run = (run || (there && slot->rerunWanted)) && !m_stop;
                slot->rerunWanted = false;
            }
            if (run)
                runUnit(slot, &device);
        }
        nap(m_options.presenceIntervalMs, m_stop);
    }
    // Only a unit seen present is reported gone; a unit that never answered gets no Removed event.
    if (there && slot->removed) { // the adapter itself went, and the unit with it
        StationEvent removed;
        removed.kind = StationEventKind::Removed;
        removed.slot = slot->port;
        emitEvent(removed);
    }
    QMutexLocker lock(&m_mutex);
    // Cleared last, so tick() can erase the slot and join this thread right after.
    slot->busy = false;
}

const StationRow *Station::planFor(Slot &slot, IdentityClaims &claims, const std::optional<QString> &device,
                                   QString *refusal)
{
    // Once the rows ran out or the database failed, every later unit is refused with the station's
    // stop reason.
    if (m_noIdentities) {
        QMutexLocker lock(&m_mutex);
        *refusal = m_stopReason;
        return nullptr;
    }
    // Without device columns every row fits, and the claim picks among them all.
    const QList<const StationRow *> fits = rowsForDevice(m_rows, device);
    QString error;
    const std::optional<ClaimedRow> claimed =
        fits.isEmpty() ? std::nullopt
                       : claims.claim(candidatesOf(fits), {m_options.station, slot.slot, slot.port, device}, &error);
    if (!claimed) {
        // A database error, or all identities given out, stops the whole station; with matching by
        // device only this unit is refused.
        if (!error.isEmpty()) {
            *refusal = error;
        } else if (m_rows.matchByDevice) {
            *refusal =
                fits.isEmpty() ? Tr::tr("设备表中没有这台设备的行") : Tr::tr("设备表中这台设备的行已分配给另一台设备");
            return nullptr; // only this unit is without a row
        } else {
            *refusal = Tr::tr("设备表中的标识已全部分配");
        }
        m_noIdentities = true;
        stop(*refusal);
        return nullptr;
    }
    QList<const StationRow *> all;
    for (const StationRow &row : m_rows.rows)
        all.append(&row);
    // Counted again after the claim so the summary's rows left stays current.
    const int left = claims.unclaimed(candidatesOf(all), &error);
    const StationRow *row = rowByIdentity(m_rows, claimed->identity);
    QMutexLocker lock(&m_mutex);
    // A negative count is ignored and the last known one kept.
    if (left >= 0)
        m_rowsLeft = left;
    slot.row = row->row;
    slot.identity = row->identity;
    return row;
}

void Station::runUnit(const std::shared_ptr<Slot> &slot, SerialPortDevice *opened)
{
    {
        QMutexLocker lock(&m_mutex);
        slot->state = SlotState::Running;
        // Reset per run, so a tile never shows the last unit's row during this one.
        slot->row = 0;
        slot->identity.clear();
        slot->message.clear();
    }
    StationEvent event;
    event.slot = slot->port;
    event.kind = StationEventKind::Started;
    emitEvent(event);

    RecordStore store(recordLocation());
    IdentityClaims claims(store);
    QString error;
    if (!store.open(&error) || !claims.prepare(&error)) {
        // A record database that cannot be used here stops the whole station, not only this unit.
        m_noIdentities = true;
        stop(error);
        event.message = error;
        return finishUnit(*slot, false, event);
    }
    SerialPortDevice own;
    own.setUse(PortUse::Station);
    // In presence mode the polling device, already open, is reused and left open; otherwise the
    // unit opens its own and closes it after.
    SerialPortDevice *device = opened ? opened : &own;
    if (!opened) {
        const std::optional<SerialLine> line = plcSerialLine(slot->port, m_rows.serialWord, &error);
        if (!line || !own.open(*line, &error)) {
            event.message = error;
            return finishUnit(*slot, false, event);
        }
    }
    const StationRow *row = nullptr;
    ProvisioningJob job;
    job.port = slot->port;
    job.plan = m_questionPlan;
    job.enterConfig = m_options.enterConfig;
    job.restart = m_options.reboot;
    // provision calls this with the identity answer; the claim made here sets row, which is read
    // after provision returns.
    job.planForDevice = [&](const std::optional<QString> &answer, QString *refusal) -> std::optional<DownloadPlan> {
        row = planFor(*slot, claims, answer, refusal);
        return row ? std::optional<DownloadPlan>(row->plan) : std::nullopt;
    };
    PlainWaiter wait;
    const ProvisioningOutcome outcome = provision(*device, wait, job);
    // Checked before closing the device, since after close() isOpen() would be false whatever
    // happened.
    const bool lost = slot->removed || !device->isOpen();
    if (!opened)
        own.close();
    event.device = outcome.device;
    if (row) {
        event.row = row->row;
        event.identity = row->identity;
    }
    // A refusal writes no download record and settles no claim.
    if (outcome.refused) {
        event.message = outcome.message;
        return finishUnit(*slot, false, event);
    }
    // Without a row, the facts are masked by the question plan, which holds every row's secrets.
    DownloadFacts facts = provisioningFacts(row ? row->plan : m_questionPlan, outcome);
    facts.port = slot->port;
    facts.projectPath = m_options.projectPath;
    facts.batchValues = stationValues(m_options.station, slot->port, row);
    event.failedCommand = gbk::decode(facts.failedCommand);
    event.answer = gbk::decode(facts.lastAnswer);
    // A unit taken away mid-run fails for that reason, whatever the exchange made of the silence.
    event.message = outcome.ok ? outcome.message.section(QLatin1Char('\n'), 0, 0)
                    : lost     ? Tr::tr("设备已拔出")
                               : outcome.message;
    const RecordingOutcome recorded = recordDownload(facts, m_options.recordDb);
    // A problem in recording is added on a new line and leaves PASS or FAIL as it was.
    if (!recorded.message.isEmpty())
        event.message += QLatin1Char('\n') + recorded.message;
    bool passed = outcome.ok;
    // A label is made only for a unit that passed with a row; a label error turns the PASS into a
    // FAIL and the claim is settled as failed.
    if (passed && m_options.label && row) {
        const QString labelError = m_options.label({row->row, row->identity, outcome.device, row->values,
                                                    row->deviceValues, slot->port, QDateTime::currentDateTime()});
        if (!labelError.isEmpty()) { // the unit is not done without its label; its row stays its own
            passed = false;
            event.message = labelError;
        }
    }
    // A failed settle only adds its error to the message; the result stands.
    if (row && !claims.settle(row->identity, passed ? ClaimState::Passed : ClaimState::Failed, &error))
        event.message += QLatin1Char('\n') + error;
    finishUnit(*slot, passed, event);
}

void Station::finishUnit(Slot &slot, bool passed, StationEvent event)
{
    event.kind = passed ? StationEventKind::Passed : StationEventKind::Failed;
    {
        QMutexLocker lock(&m_mutex);
        // Counts from the plug, or from the restart that rerun() or the presence loop made.
        event.seconds = double(slot.clock.elapsed()) / 1000.0;
        slot.elapsedMs = slot.clock.elapsed();
        slot.state = passed ? SlotState::Passed : SlotState::Failed;
        slot.message = event.message;
        ++(passed ? m_passed : m_failed);
    }
    emitEvent(event);
}

StationSummary Station::summary() const
{
    QMutexLocker lock(&m_mutex);
    StationSummary s;
    s.passed = m_passed;
    s.failed = m_failed;
    // For example 12 units in 1,800,000 ms give 12 × 3,600,000 / 1,800,000 = 24 units per hour.
    s.elapsedMs = m_started.isValid() ? m_started.msecsTo(QDateTime::currentDateTimeUtc()) : 0;
    s.unitsPerHour = s.elapsedMs > 0 ? (m_passed + m_failed) * 3600000.0 / double(s.elapsedMs) : 0;
    s.rowsLeft = m_rowsLeft;
    return s;
}

QList<SlotStatus> Station::slotStatus() const
{
    QMutexLocker lock(&m_mutex);
    QList<SlotStatus> all;
    for (const auto &[port, slot] : m_slots) {
        SlotStatus s;
        s.slot = slot->slot;
        s.port = port;
        s.state = slot->state;
        s.paused = slot->paused;
        s.row = slot->row;
        s.identity = slot->identity;
        // A running unit shows its live clock; a finished one the time frozen at its result.
        s.elapsedMs = slot->state == SlotState::Running ? slot->clock.elapsed() : slot->elapsedMs;
        s.message = slot->message;
        all.append(s);
    }
    return all;
}

void Station::setPaused(const QString &port, bool paused)
{
    QMutexLocker lock(&m_mutex);
    // An unknown port is ignored; the pause lives with the Slot, so a port that is unplugged and
    // plugged again comes back unpaused.
    if (auto found = m_slots.find(port); found != m_slots.end())
        found->second->paused = paused;
}

bool Station::rerun(const QString &port)
{
    std::shared_ptr<Slot> slot;
    {
        QMutexLocker lock(&m_mutex);
        auto found = m_slots.find(port);
        // Only a slot whose unit failed, and only while the station is not stopping.
        if (found == m_slots.end() || found->second->state != SlotState::Failed || m_stop)
            return false;
        slot = found->second;
        if (m_options.presence) {
            // The presence loop runs it on its next poll, if the unit is answering then.
            slot->rerunWanted = true;
            return true;
        }
        // Still busy means its last thread has not ended yet, so the rerun is refused.
        if (slot->busy)
            return false;
        // Restarted so the rerun's seconds count from now.
        slot->clock.restart();
    }
    startUnit(slot);
    return true;
}
