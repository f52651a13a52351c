#pragma once
// Real-time ways of waiting for the AT exchange.
#include "SerialIo.h"

#include <QEventLoop>

// A plain sleep of the calling thread (the command-line tool; nothing else runs meanwhile).
class PlainWaiter : public Waiter {
public:
    void sleep(int ms) override;
};

// Waits while running the thread's event loop, so a window keeps repainting, timers tick and the serial
// port keeps receiving. With the default flags user input is held back until the wait is over (the
// window takes no clicks or keys meanwhile); QEventLoop::AllEvents lets everything through. Without an
// application object it sleeps plainly.
class EventLoopWaiter : public Waiter {
public:
    explicit EventLoopWaiter(QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents) : m_flags(flags)
    {
    }
    void sleep(int ms) override;

private:
    QEventLoop::ProcessEventsFlags m_flags;
};
