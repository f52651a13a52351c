#pragma once
// Lets the event loop run until a condition holds: the window's device commands answer through it.
#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until cond holds or ms pass; returns cond().
template <typename Cond> bool waitUntil(Cond cond, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}
