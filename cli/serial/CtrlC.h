#pragma once
// Ctrl+C for the commands that talk to the PLC: the first press asks the command to stop after the request
// in flight (it polls pressed()), a second ends the program at once. Installed over whatever the process
// inherited, so a command started with SIGINT ignored (as a shell does for a background job) still stops.
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>

namespace cli {

// The status of a command that Ctrl+C ended: the shell's status of a program ended by SIGINT.
constexpr int StoppedByCtrlC = 130;

class CtrlC {
public:
    CtrlC()
    {
        flag().store(false);
        m_previous = std::signal(SIGINT, &CtrlC::onSignal);
    }
    ~CtrlC() { std::signal(SIGINT, m_previous == SIG_ERR ? SIG_DFL : m_previous); }
    CtrlC(const CtrlC &) = delete;
    CtrlC &operator=(const CtrlC &) = delete;

    static bool pressed() { return flag().load(); }

private:
    static std::atomic<bool> &flag()
    {
        static std::atomic<bool> pressedFlag{false};
        return pressedFlag;
    }
    static void onSignal(int)
    {
        flag().store(true);
        std::signal(SIGINT, SIG_DFL); // a second Ctrl+C ends the program at once
    }

    void (*m_previous)(int) = SIG_DFL;
};

// Ctrl+C for a command whose work runs in the event loop: onPress is called once, on the loop's thread, soon
// after the first press (the handler itself may do nothing but set a flag).
class CtrlCWatch {
public:
    explicit CtrlCWatch(std::function<void()> onPress) : m_onPress(std::move(onPress))
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            if (!CtrlC::pressed())
                return;
            m_poll.stop();
            m_onPress();
        });
        m_poll.start(PollMs);
    }

private:
    static constexpr int PollMs = 50;
    CtrlC m_ctrlC;
    std::function<void()> m_onPress;
    QTimer m_poll;
};

} // namespace cli
