#pragma once
// How the window's device commands wait: the window keeps repainting (a progress bar visibly moves),
// timers tick and the port keeps receiving, but clicks and keys are held back until the command ends.
// DeviceBusyScope marks the window busy meanwhile, so it cannot be closed and no second device command
// starts inside the first.
#include "Waiters.h"

class GuiWaiter : public EventLoopWaiter {
public:
    GuiWaiter() : EventLoopWaiter(QEventLoop::ExcludeUserInputEvents) {}
};

// A wait that processes every message, user input included (the restart's short wait).
class GuiWaiterAllEvents : public EventLoopWaiter {
public:
    GuiWaiterAllEvents() : EventLoopWaiter(QEventLoop::AllEvents) {}
};

// Sets the busy flag for its lifetime; entered() is false when the flag was already set (a command is
// running), and the caller then does nothing.
class DeviceBusyScope {
public:
    explicit DeviceBusyScope(bool &busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
    ~DeviceBusyScope()
    {
        if (m_entered)
            m_busy = false;
    }
    DeviceBusyScope(const DeviceBusyScope &) = delete;
    DeviceBusyScope &operator=(const DeviceBusyScope &) = delete;
    bool entered() const { return m_entered; }

private:
    bool &m_busy;
    bool m_entered;
};
