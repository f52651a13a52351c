#pragma once
// Runs the built cloudcfg-cli as a process and collects what it wrote and how it ended.
#include "TestFiles.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <ostream>

struct CliRun {
    bool finished = false; // ended by itself within the time limit, not by a crash
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString errText() const { return QString::fromUtf8(err); }
    QString outText() const { return QString::fromUtf8(out); }
};

inline std::ostream &operator<<(std::ostream &os, const CliRun &run)
{
    return os << "exit " << run.exitCode << (run.finished ? "" : " (did not finish)") << "\nstdout:\n"
              << run.out.toStdString() << "\nstderr:\n"
              << run.err.toStdString();
}

inline QString cliProgram()
{
    return QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-cli");
}

using testfiles::dataFile;

inline CliRun runCli(const QStringList &args)
{
    CliRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(cliProgram(), args);
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
