/*
 * Two real-time waits: PlainWaiter simply blocks the calling thread, while EventLoopWaiter runs
 * nested event loops with its flags until the time is up. EventLoopWaiter falls back to a plain
 * sleep when there is no application object, or when a loop will not start.
 */
#include "Waiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

void PlainWaiter::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void EventLoopWaiter::sleep(int ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The time left is measured against one clock, so a loop that ends early is followed by
    // another for only what remains.
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(left));
        // An application that is quitting refuses new loops (-1); the wait is then kept by sleeping.
        if (loop.exec(m_flags) != 0) {
            const qint64 rest = ms - clock.elapsed();
            if (rest > 0)
                QThread::msleep(ulong(rest));
            return;
        }
    }
}
