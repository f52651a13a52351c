#pragma once
// A simulated PLC that hears only its own line. A pseudo-terminal carries no line, but on Linux the
// simulator's end sees the baud rate and the stop bits the client set on its end (not the parity or the
// character size), which is enough to stay deaf to a master on the wrong speed.
#include <optional>

struct LineCheck {
    int baud = 9600;
    bool twoStopBits = false;
};

// Whether the client's end of the terminal whose simulator end is fd is set to check's line. True where the
// system does not tell.
bool clientLineMatches(int fd, const LineCheck &check);
