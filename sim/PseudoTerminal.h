#pragma once
// The simulator's side of a pseudo-terminal in raw mode, and the files around it (the byte log, the link to
// the device). The only place of the project that uses POSIX calls. Each failing step prints why on
// standard error and returns false.
#include <QByteArray>
#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Opens the terminal: raw, the simulator's end non-blocking.
    bool open();
    // Makes a symbolic link path to the device (replacing only a symbolic link); removed again on destruction.
    bool makeLink(const QString &path);

    QByteArray devicePath() const { return m_devicePath; }
    // The simulator's end: read what a client sends, write the replies.
    int fd() const { return m_master; }

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_devicePath;
    QByteArray m_linkPath;
};

// The file every received byte is appended to, exactly; writes go straight to the file.
class ByteLog {
public:
    ByteLog() = default;
    ~ByteLog();
    ByteLog(const ByteLog &) = delete;
    ByteLog &operator=(const ByteLog &) = delete;

    bool open(const QString &path);
    // Nothing when no log is open.
    void append(const char *bytes, qint64 count);

private:
    int m_fd = -1;
};
