#pragma once
// cloudcfg-cli: the program's core without windows. Each command is a function taking the arguments that
// follow its name and returning the exit status.
#include "CommandLine.h"
#include "DownloadRecord.h"
#include "Model.h"
#include "SerialLine.h"
#include "SettingsFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct ReadJob;
struct ReadRound;
class TrafficLog;

namespace cli {

// Exit status of the tool.
enum Exit : int {
    Done = 0,
    DeviceFailed = 1, // the device refused or did not answer
    Unusable = 2,     // wrong usage, a file that cannot be read or is damaged, a port that cannot be opened
};

// Standard output takes results: bytes exactly as given. False when they could not be written.
bool writeOut(const QByteArray &bytes);
// A text on standard output, UTF-8.
bool printOut(const QString &text);
// One message line on standard error, UTF-8.
void printErr(const QString &line);

// Prints the usage problem and a pointer to --help; returns Unusable.
int usageError(const QString &command, const QString &problem);

// A project file as the program holds it right after Open.
struct OpenedProject {
    TProjectSettings stored; // the settings as read from the file
    VariableTable table;
    TProjectSettings shown; // the settings as the window holds them once the file is opened (openedSettings)
};
// Reads path; on failure prints the reader's message and returns null.
std::unique_ptr<OpenedProject> openProject(const QString &path);
// The start of every command that reads a project file: line.parse(args), then the file named by the first
// positional argument is opened into project. Returns GoOn or the exit status, as parse() does.
int parseWithProject(CommandLine &line, const QStringList &args, std::unique_ptr<OpenedProject> &project);

// The serial line --serial's text names on port ("9600,N,8,1"); nothing when it is bad, with the problem
// printed: a text that is not four fields as wrong usage, a bad field as the port names it.
std::optional<SerialLine> serialOptionLine(const CommandLine &line, const QString &port, const QString &text);

// Control characters and backslashes of a text written as escapes (celltext::escapedField), so a text keeps
// to one field of a tab-separated line and cannot act on the terminal.
QString escapeField(const QString &text);

// Reads job's variables from the PLC once, running the event loop until the round ends, then closes the
// port. Frames go to log when it is given.
ReadRound readOnce(const ReadJob &job, TrafficLog *log);

int runShow(const QStringList &args);
int runCommands(const QStringList &args);
int runExport(const QStringList &args);
int runExportVariables(const QStringList &args);
int runImportVariables(const QStringList &args);
int runPorts(const QStringList &args);
int runDownload(const QStringList &args);
// The options every command that talks to the PLC takes: the port on the PLC's line and the traffic log of
// its frames.
struct PlcLineOptions {
    QCommandLineOption port;
    LogOptions logging;
    PlcLineOptions();
};

// The options of download.
struct DownloadOptions {
    QCommandLineOption port, portsFrom, devices, report, enterConfig, reboot, strict, revealSecrets, recordDb;
    LogOptions logging;
    DownloadOptions();
};
// download with several ports, --ports-from, --devices or --report (parsed by runDownload).
int runBatchDownload(const CommandLine &line, const DownloadOptions &o, const OpenedProject &project);
int runNew(const QStringList &args);
int runRecords(const QStringList &args);
int runReport(const QStringList &args);
int runSet(const QStringList &args);
int runEnterConfig(const QStringList &args);
int runAt(const QStringList &args);
int runReboot(const QStringList &args);
int runInfo(const QStringList &args);
int runSignal(const QStringList &args);
int runLint(const QStringList &args);
int runMap(const QStringList &args);
int runTemplate(const QStringList &args);
int runStation(const QStringList &args);

// Before a download: prints the problems of the variable table on standard error. Returns GoOn, or Unusable
// when strict and the table has errors (then nothing may be sent).
int checkTableBeforeDownload(const VariableTable &table, bool strict);
int runRead(const QStringList &args);
int runScan(const QStringList &args);
int runWrite(const QStringList &args);
int runPeek(const QStringList &args);

} // namespace cli
