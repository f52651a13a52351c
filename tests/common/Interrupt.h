#pragma once
// Sends Ctrl+C to a child process the way a terminal does, and only to that child.
//
// QProcess::processId() is 0 once the child has ended, and kill(0, SIGINT) would interrupt the whole
// process group: the test program, the test runner and whatever started them.
#include <QProcess>

#include <csignal>
#include <sys/types.h>

inline bool interruptProcess(QProcess &process)
{
    const qint64 pid = process.processId();
    if (process.state() != QProcess::Running || pid <= 0)
        return false;
    return ::kill(pid_t(pid), SIGINT) == 0;
}
