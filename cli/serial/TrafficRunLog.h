#pragma once
// The traffic log of a command that talks to a device (AT or Modbus): --log LOG is checked before anything
// is sent and written with every record at the end through the checked writer (a full disk keeps the old
// file and says so), -v prints each record on standard error as it is made.
#include "AtomicFile.h"
#include "Cli.h"
#include "TrafficLog.h"

namespace cli {

class TrafficRunLog {
public:
    bool start(const CommandLine &line, const LogOptions &options)
    {
        const bool verbose = line.isSet(options.verbose);
        if (line.isSet(options.log)) {
            m_path = line.value(options.log);
            if (const atomicfile::Outcome checked = atomicfile::checkWritable(m_path); !checked.ok()) {
                printErr(QStringLiteral("cannot write the log %1: %2").arg(m_path, checked.message));
                return false;
            }
        }
        m_used = !m_path.isEmpty() || verbose;
        m_log.setSink([this, verbose](const TrafficRecord &r) {
            const QString line = trafficLineForScripts(r);
            if (verbose)
                printErr(line);
            if (!m_path.isEmpty())
                m_lines += line.toUtf8() + '\n';
        });
        return true;
    }
    TrafficLog *log() { return m_used ? &m_log : nullptr; }
    bool finish()
    {
        m_log.flush();
        if (m_path.isEmpty())
            return true;
        if (const atomicfile::Outcome written = atomicfile::write(m_path, m_lines); !written.ok()) {
            printErr(QStringLiteral("cannot write the log %1: %2").arg(m_path, written.message));
            return false;
        }
        return true;
    }

private:
    TrafficLog m_log;
    QString m_path; // of --log; empty without it
    QByteArray m_lines;
    bool m_used = false;
};

} // namespace cli
