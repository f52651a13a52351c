#pragma once
// Ctrl+C for the commands that talk to the PLC: the first press asks the command to stop after the request
// in flight (it polls pressed()), a second ends the program at once. Installed over whatever the process
// inherited, so a command started with SIGINT ignored (as a shell does for a background job) still stops.
#include <atomic>
#include <csignal>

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

} // namespace cli
