#pragma once
// The traffic log of a command that talks Modbus: --log LOG writes every record at the end (the file is
// checked first), -v prints each on standard error as it is made.
#include "Cli.h"
#include "TrafficLog.h"

#include <QSaveFile>

#include <memory>

namespace cli {

class TrafficRunLog {
public:
    // False, with the message printed, when the log file cannot be written.
    bool start(const Arguments &a)
    {
        const bool verbose = a.has(QStringLiteral("verbose"));
        if (a.hasValue(QStringLiteral("log"))) {
            m_file = std::make_unique<QSaveFile>(a.value(QStringLiteral("log")));
            if (!m_file->open(QIODevice::WriteOnly)) {
                printErr(QStringLiteral("cannot write the log %1: %2").arg(m_file->fileName(), m_file->errorString()));
                return false;
            }
        }
        m_used = m_file || verbose;
        m_log.setSink([this, verbose](const TrafficRecord &r) {
            const QString line = trafficLineForScripts(r);
            if (verbose)
                printErr(line);
            if (m_file)
                m_lines += line.toUtf8() + '\n';
        });
        return true;
    }
    TrafficLog *log() { return m_used ? &m_log : nullptr; }
    bool finish()
    {
        if (!m_file)
            return true;
        m_file->write(m_lines);
        if (!m_file->commit()) {
            printErr(QStringLiteral("cannot write the log %1: %2").arg(m_file->fileName(), m_file->errorString()));
            return false;
        }
        return true;
    }

private:
    TrafficLog m_log;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_lines;
    bool m_used = false;
};

} // namespace cli
