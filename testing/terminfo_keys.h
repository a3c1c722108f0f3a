// What a terminal of a given type sends for a key, from that type's terminfo entry.
#pragma once

#include <string>

// The string capability cap (e.g. "kf2", or an extended one such as "kPRV5") of
// terminal type term; empty when it has none.
std::string TerminfoString(const std::string& term, const char* cap);
