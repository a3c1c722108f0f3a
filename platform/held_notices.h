// Lines for standard error that must not land on a full screen: while a terminal is
// taken they wait, and every way the program gives the terminal back tells them (its
// end, a run-time error, an ending signal, a lost terminal, a leave from the too-small
// screen), so no exit path loses one.
#pragma once

#include <string>

namespace dos {

// Written at once, or held while the terminal is taken.
void Tell(const std::string& line);

// The terminal is taken: lines wait from now on.
void HoldNotices();

// The terminal is given back: the waiting lines are written, and lines go out at once
// again.
void TellHeldNotices();

// The same from a signal handler: only write(2), nothing allocated or freed.
void TellHeldNoticesFromSignal();

}  // namespace dos
