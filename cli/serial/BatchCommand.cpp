// download to many ports at once: the batch engine of the core, a live line per port on standard error,
// a summary table on standard output and an optional report file.
#include "Cli.h"
#include "CtrlC.h"

#include "AtomicFile.h"
#include "BatchDownload.h"
#include "Csv.h"
#include "DownloadRecorder.h"
#include "Gbk.h"
#include "PortList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// These names stand for the C runtime's terminal test and its stream-to-descriptor call, which
// Windows spells with a leading underscore. runBatchDownload uses them once, to choose between the
// redrawn progress view and the view that prints one line per change.
#define CLOUDCFG_ISATTY _isatty
#define CLOUDCFG_FILENO _fileno
#else
#include <unistd.h>
#define CLOUDCFG_ISATTY isatty
#define CLOUDCFG_FILENO fileno
#endif

namespace cli {

namespace {

// The texts of this file are translated under the context "BatchCommand".
struct Tr {
    // Gives the free functions and classes below a static Tr::tr, so they can translate text
    // without being QObjects.
    Q_DECLARE_TR_FUNCTIONS(BatchCommand)
};

// Columns a character takes on a terminal: East Asian wide and full-width characters take two.
int displayWidth(const QString &text)
{
    // The count works per UTF-16 unit. A character outside the Basic Multilingual Plane is two
    // surrogate units, which fall in no wide range, so it counts 2. For example "串口" is 2+2 = 4
    // columns and "COM3" is 4.
    int width = 0;
    for (const QChar c : text) {
        const char16_t v = c.unicode();
        const bool wide = (v >= 0x1100 && v <= 0x115F) || (v >= 0x2E80 && v <= 0xA4CF) ||
                          (v >= 0xAC00 && v <= 0xD7A3) || (v >= 0xF900 && v <= 0xFAFF) ||
                          (v >= 0xFE30 && v <= 0xFE4F) || (v >= 0xFF00 && v <= 0xFF60) || (v >= 0xFFE0 && v <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

QString padded(const QString &text, int width)
{
    // Pads by display columns, not by QChar count. For example, padded("串口", 6) adds 2 spaces.
    // Text already as wide as width, or wider, comes back unchanged because the count is clamped
    // at 0.
    return text + QString(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
}

// The live view of the rows on standard error: redrawn in place on a terminal, else one line per change.
class ProgressView {
public:
    // Escapes each port once and keeps the widest port's width so the terminal rows line up. The
    // statuses start default-constructed, one per target, at the same index as the targets. The
    // clock starts here, so the 100 ms throttle counts from construction.
    ProgressView(const QList<BatchTarget> &targets, bool terminal) : m_terminal(terminal)
    {
        for (const BatchTarget &t : targets) {
            m_ports << escapeField(t.port);
            m_width = std::max(m_width, displayWidth(m_ports.last()));
        }
        m_status.resize(targets.size());
        m_clock.start();
    }

    // Called through the status callback that BatchDownload is given, possibly from several
    // threads at once, so everything under the lock (status, drawing, printing) is serialised. The
    // row must be a valid index into the targets the view was built from.
    void update(int row, const BatchRowStatus &status)
    {
        QMutexLocker lock(&m_mutex);
        // The old status is copied before it is overwritten so the non-terminal view can tell
        // whether anything it prints has changed.
        const BatchRowStatus before = m_status[row];
        m_status[row] = status;
        if (!m_terminal) {
            // Without a terminal, a line is printed only when the step or the state changes.
            // Repeated reports of the same step therefore add no lines.
            if (before.step != status.step || before.state != status.state)
                printErr(lineOf(row));
            return;
        }
        // Running and Waiting are the only states not treated as ended. Any other state forces a
        // draw at once, so a row's final state is never held back by the throttle.
        const bool ended = status.state != BatchState::Running && status.state != BatchState::Waiting;
        // Redraws at most about once per 100 ms. m_drawnAt starts at 0, so updates at 30 and 80 ms
        // draw nothing, one at 140 ms draws, and the next draw needs 240 ms or an ended row.
        if (ended || m_clock.elapsed() - m_drawnAt >= 100)
            draw();
    }

    // The last redraw after the batch ends shows any updates the throttle skipped. Without a
    // terminal, every change was already printed, so nothing is needed.
    void finish()
    {
        QMutexLocker lock(&m_mutex);
        if (m_terminal)
            draw();
    }

private:
    QString lineOf(int row) const
    {
        // Without a terminal the line reads like "COM3: 2/5 …". On a terminal the port is padded
        // to the widest port, the step count is right-justified in 7 columns and a 24-column bar
        // follows.
        const BatchRowStatus &s = m_status.at(row);
        const QString steps = QStringLiteral("%1/%2").arg(s.step).arg(s.steps);
        if (!m_terminal)
            return QStringLiteral("%1: %2 %3").arg(m_ports.at(row), steps, batchStateText(s.state));
        constexpr int BarWidth = 24;
        // Integer division truncates, so the bar is full only when step equals steps. For example,
        // step 3 of 8 gives 3*24/8 = 9 '#' and 15 '.'. With steps at 0, the division is skipped
        // and the bar is all dots.
        const int filled = s.steps > 0 ? s.step * BarWidth / s.steps : 0;
        const QString bar = QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
        return QStringLiteral("%1  %2 [%3] %4")
            .arg(padded(m_ports.at(row), m_width), steps.rightJustified(7), bar, batchStateText(s.state));
    }

    void draw()
    {
        // The caller holds m_mutex.
        QString text;
        if (m_drawn)
            text += QStringLiteral("\x1b[%1A").arg(m_status.size()); // back to the first row's line
        // Each row starts with a carriage return and an erase-to-end-of-line sequence, so a row
        // shorter than the one it overwrites leaves no leftover characters. Each row ends with
        // '\n', which is why moving up m_status.size() lines returns to the first row.
        for (int row = 0; row < m_status.size(); ++row)
            text += QStringLiteral("\r\x1b[K") + lineOf(row) + QLatin1Char('\n');
        const QByteArray bytes = text.toUtf8();
        // Writes UTF-8 bytes straight to stderr and flushes, so the block appears at once instead
        // of waiting in the stream's buffer.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        m_drawn = true;
        m_drawnAt = m_clock.elapsed();
    }

    // Guards m_status and all output, because update is called from the batch's threads and finish
    // from the main thread.
    QMutex m_mutex;
    bool m_terminal;
    QStringList m_ports;
    int m_width = 0;
    QList<BatchRowStatus> m_status;
    QElapsedTimer m_clock;
    // The clock time of the last draw, used by the 100 ms throttle in update.
    qint64 m_drawnAt = 0;
    // False until the first draw. Before that there is no earlier block on screen to move the
    // cursor up over.
    bool m_drawn = false;
};

QString replyText(const BatchResult &r)
{
    // An empty reply shows the "no answer" text only when a command failed. A row with neither a
    // command nor a reply gets an empty cell.
    if (r.reply.isEmpty())
        return r.command.isEmpty() ? QString() : Tr::tr("（无回答）");
    return escapeField(gbk::decode(r.reply));
}

QString seconds(const BatchResult &r)
{
    // One decimal from milliseconds. For example, 2345 ms gives "2.3".
    return QString::number(double(r.elapsedMs) / 1000.0, 'f', 1);
}

// The result word a report stores: fixed English words a script can test.
QString resultWord(BatchState state)
{
    switch (state) {
    case BatchState::Succeeded:
        return QStringLiteral("succeeded");
    case BatchState::Stopped:
        return QStringLiteral("stopped");
    // Every state other than Succeeded and Stopped, including Running and Waiting, is reported as
    // "failed", so a report holds only three words.
    default:
        return QStringLiteral("failed");
    }
}

QString summaryTable(const QList<BatchResult> &results)
{
    // The header row takes part in the width count below, so a column is at least as wide as its
    // translated title.
    QList<QStringList> rows{{Tr::tr("串口"), Tr::tr("设备标识"), Tr::tr("结果"), Tr::tr("用时（秒）"), Tr::tr("说明"),
                             Tr::tr("失败的命令"), Tr::tr("设备最后的回答")}};
    for (const BatchResult &r : results)
        rows << QStringList{escapeField(r.port), escapeField(r.identity), batchStateText(r.state),
                            seconds(r),          escapeField(r.message),  escapeField(gbk::decode(r.command)),
                            replyText(r)};
    // Widths are per column in display columns, taken over every row, header included.
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList &row : rows)
        for (int i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(row.at(i)));
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i)
            line += (i + 1 < row.size() ? padded(row.at(i), widths.at(i) + 2) : row.at(i));
        // Trailing spaces are removed, such as those from empty cells at the end of a row.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    // Everything that is not Succeeded, stopped or failed, counts as "not succeeded". For example,
    // 5 rows with 3 successes print 5, 3 and 2.
    int succeeded = 0;
    for (const BatchResult &r : results)
        succeeded += r.state == BatchState::Succeeded ? 1 : 0;
    text += Tr::tr("%1 个串口：%2 个成功，%3 个未成功\n")
                .arg(results.size())
                .arg(succeeded)
                .arg(results.size() - succeeded);
    return text;
}

QString writeReport(const QString &path, const QList<BatchResult> &results)
{
    // The extension, in any case, picks the format. Any other path is written as JSON.
    // runBatchDownload has already refused a report path ending in anything other than .csv or
    // .json.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        QList<QStringList> rows{{QStringLiteral("port"), QStringLiteral("identity"), QStringLiteral("result"),
                                 QStringLiteral("seconds"), QStringLiteral("message"), QStringLiteral("command"),
                                 QStringLiteral("reply")}};
        // The CSV holds raw text for scripts: no escapeField, and the result as a fixed English
        // word.
        for (const BatchResult &r : results)
            rows << QStringList{r.port,
                                r.identity,
                                resultWord(r.state),
                                seconds(r),
                                r.message,
                                gbk::decode(r.command),
                                gbk::decode(r.reply)};
        return csv::writeFile(path, rows);
    }
    // Unlike the CSV, the JSON gives seconds as a number rather than one-decimal text, and adds
    // commandsConfirmed.
    QJsonArray ports;
    for (const BatchResult &r : results) {
        QJsonObject o;
        o.insert(QStringLiteral("port"), r.port);
        o.insert(QStringLiteral("identity"), r.identity);
        o.insert(QStringLiteral("result"), resultWord(r.state));
        o.insert(QStringLiteral("seconds"), double(r.elapsedMs) / 1000.0);
        o.insert(QStringLiteral("message"), r.message);
        o.insert(QStringLiteral("command"), gbk::decode(r.command));
        o.insert(QStringLiteral("reply"), gbk::decode(r.reply));
        o.insert(QStringLiteral("commandsConfirmed"), r.commandsSent);
        ports.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("ports"), ports);
    // The caller treats an empty string as success and any other text as the error to print.
    return atomicfile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented)).message;
}

// The ports of --ports-from: one a line, blank lines and lines starting with # skipped.
bool readPortsFile(const QString &path, QStringList *ports, QStringList *problems)
{
    // New ports are appended after any already in the list, so command-line ports come first.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems->append(Tr::tr("无法打开串口列表“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    bool ok = false;
    // csv::decode sets ok to false when the bytes are neither UTF-8 nor GBK text, as the message
    // below says.
    const QString text = csv::decode(file.readAll(), &ok);
    if (!ok) {
        problems->append(Tr::tr("串口列表“%1”既不是 UTF-8 也不是 GBK 文本").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Trimming also drops a '\r' left by a CRLF line end. For example, "  COM3 \r" becomes
        // "COM3".
        const QString port = line.trimmed();
        if (!port.isEmpty() && !port.startsWith(QLatin1Char('#')))
            ports->append(port);
    }
    return true;
}

// Ctrl+C during a batch: every port stops after its command in flight, and the summary and the report
// are still written. A second Ctrl+C ends the program at once (the handler gives the signal back).

// Waits for the batch to end; true when Ctrl+C stopped it.
bool waitStoppingOnCtrlC(BatchDownload &batch)
{
    // The CtrlC object lives only for this wait. It clears the pressed flag and installs the
    // handler, and its destructor puts the previous handler back.
    const CtrlC ctrlC;
    while (!batch.finished()) {
        // stop() is asked for once. Later polls see stopRequested() and skip it while the ports
        // finish their commands in flight.
        if (CtrlC::pressed() && !batch.stopRequested())
            batch.stop();
        // A 20 ms poll bounds how late a Ctrl+C is noticed without busy-spinning.
        QThread::msleep(20);
    }
    // Waits for the batch to finish completely before results() is read.
    batch.wait();
    // Read after the loop, so a press that came while the last ports were ending still counts as
    // interrupted.
    return CtrlC::pressed();
}

} // namespace

int runBatchDownload(const CommandLine &line, const DownloadOptions &o, const OpenedProject &project)
{
    // The traffic of many ports at once has no single log: refuse rather than accept and drop the option.
    if (line.isSet(o.logging.log) || line.isSet(o.logging.verbose))
        return line.usageError(QStringLiteral("--log and -v need a single --port (a batch reports with --report)"));
    QStringList problems;
    // Only the pairs j < i are compared, so each pair is checked once. portIdentity catches two
    // spellings of one port as well as the same text given twice.
    QStringList ports = line.values(o.port);
    // The same port given twice on the command line is wrong usage, told as such.
    for (int i = 0; i < ports.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (portIdentity(ports.at(i)) == portIdentity(ports.at(j)))
                return line.usageError(
                    ports.at(i) == ports.at(j)
                        ? QStringLiteral("--port %1 given twice").arg(ports.at(i))
                        : QStringLiteral("--port %1 and --port %2 are the same port").arg(ports.at(j), ports.at(i)));
    // The return value is not needed: a failure to read the file leaves its message in problems,
    // which stops the run below.
    if (line.isSet(o.portsFrom))
        readPortsFile(line.value(o.portsFrom), &ports, &problems);
    const QString reportPath = line.value(o.report);
    if (!reportPath.isEmpty() && !reportPath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !reportPath.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return line.usageError(QStringLiteral("--report takes a .csv or a .json file"));
    // The report's folder and writability are checked before any byte is sent, so a batch cannot
    // run and then fail to save its report.
    if (!reportPath.isEmpty() && !QFileInfo(QFileInfo(reportPath).absolutePath()).isDir())
        problems << Tr::tr("报告“%1”所在的文件夹不存在").arg(QDir::toNativeSeparators(reportPath));
    else if (!reportPath.isEmpty() && !atomicfile::checkWritable(reportPath).ok())
        problems << atomicfile::checkWritable(reportPath).message;

    std::optional<DevicesSheet> sheet;
    if (line.isSet(o.devices)) {
        sheet = readDevicesSheet(line.value(o.devices), project.shown);
        problems += sheet->problems;
    }
    // A usage error is given only when nothing named a port and nothing else went wrong. For
    // example, a --ports-from file holding only comments gets the usage error, while an unreadable
    // one shows its own problem.
    if (ports.isEmpty() && !sheet && problems.isEmpty())
        return line.usageError(QStringLiteral("--port, --ports-from or --devices is required"));
    // A sheet with problems names no ports to go on with; its own problems are the ones to fix first.
    QList<BatchTarget> targets;
    // prepareBatch runs only when any sheet given is ok and there is a sheet or at least one port.
    // A failed sheet, or an unreadable list with no other ports, skips it.
    if ((!sheet || sheet->ok()) && (sheet || !ports.isEmpty()))
        targets = prepareBatch(project.shown, project.table, ports, sheet ? &*sheet : nullptr, &problems);
    if (!problems.isEmpty()) {
        // Each distinct text is printed once. Any problem from any step above means nothing is
        // sent.
        problems.removeDuplicates();
        for (const QString &problem : problems)
            printErr(escapeField(problem));
        printErr(Tr::tr("没有发送任何命令。"));
        return Unusable;
    }
    // Returns GoOn to go on. Otherwise its status ends the command; with --strict, that happens
    // for a table with errors.
    if (const int refused = checkTableBeforeDownload(project.table, line.isSet(o.strict)); refused != GoOn)
        return refused;

    BatchOptions options;
    options.enterConfig = line.isSet(o.enterConfig);
    options.reboot = line.isSet(o.reboot);
    options.revealSecrets = line.isSet(o.revealSecrets);
    // Each row is recorded as it ends, on its own thread; what could not be written is said at the end.
    QMutex recordMutex;
    QStringList recordProblems;
    // The first positional argument is the project file. Its absolute path is stored with each
    // record.
    const QString projectPath = QFileInfo(line.positional().at(0)).absoluteFilePath();
    options.rowEnded = [&](int row, const BatchResult &result) {
        // A row for which batchRowFacts returns nothing is not recorded.
        if (const std::optional<DownloadFacts> facts = batchRowFacts(targets.at(row), result, projectPath)) {
            const RecordingOutcome recorded = recordDownload(*facts, line.value(o.recordDb));
            QMutexLocker lock(&recordMutex);
            if (!recorded.written)
                recordProblems << recorded.message;
        }
    };
    // The row indexes of the callback, the view and targets are the same, since all three come
    // from the same list.
    ProgressView view(targets, CLOUDCFG_ISATTY(CLOUDCFG_FILENO(stderr)) != 0);
    BatchDownload batch(targets, options, [&view](int row, const BatchRowStatus &s) { view.update(row, s); });
    batch.start();
    const bool interrupted = waitStoppingOnCtrlC(batch);
    // Called after the wait, so the final redraw shows every row's end state.
    view.finish();
    if (interrupted)
        printErr(Tr::tr("已停止：每个串口在正在执行的命令结束后停止。"));
    for (const QString &problem : recordProblems)
        printErr(problem);

    const QList<BatchResult> results = batch.results();
    // The summary is printed before the report is written, so it appears even when the report
    // fails. A failed print is remembered for the status.
    const bool printed = printOut(summaryTable(results));
    if (!reportPath.isEmpty()) {
        // A report write failure outranks the other outcomes: it gives Unusable even after a
        // successful batch.
        if (const QString error = writeReport(reportPath, results); !error.isEmpty()) {
            printErr(error);
            return Unusable;
        }
    }
    if (!printed)
        return Unusable;
    // After Ctrl+C the status is 130 even if every port happened to finish.
    if (interrupted)
        return StoppedByCtrlC;
    return batch.allSucceeded() ? Done : DeviceFailed;
}

} // namespace cli
