#include "PseudoTerminal.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    if (!m_linkPath.isEmpty())
        ::unlink(m_linkPath.constData());
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PseudoTerminal::open()
{
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "cloudcfg-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return false;
    }
    // Raw mode: no echo, no line editing, no CR/LF translation; bytes pass unchanged both ways. The slave
    // stays open here, so the terminal survives a client that closes and reopens the port.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_devicePath = ::ttyname(m_slave);
    return true;
}

bool PseudoTerminal::makeLink(const QString &path)
{
    const QByteArray linkPath = QFile::encodeName(path);
    struct stat st {};
    // Only a symbolic link of our own kind is replaced; any other file is left alone.
    if (::lstat(linkPath.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "cloudcfg-sim: %s exists and is not a symbolic link\n", linkPath.constData());
            return false;
        }
        ::unlink(linkPath.constData());
    }
    if (::symlink(m_devicePath.constData(), linkPath.constData()) != 0) {
        std::fprintf(stderr, "cloudcfg-sim: cannot make the link %s: %s\n", linkPath.constData(), std::strerror(errno));
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

ByteLog::~ByteLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ByteLog::open(const QString &path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd >= 0)
        return true;
    std::fprintf(stderr, "cloudcfg-sim: cannot write the log %s: %s\n", qPrintable(path), std::strerror(errno));
    return false;
}

void ByteLog::append(const char *bytes, qint64 count)
{
    if (m_fd < 0)
        return;
    for (qint64 done = 0; done < count;) {
        const ssize_t w = ::write(m_fd, bytes + done, size_t(count - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += w;
    }
}
