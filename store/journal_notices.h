// What finishing an exchange journal has to tell the user, on standard error: at
// once, or, while a full screen holds the terminal, as soon as it has given it back.
#pragma once

#include <string>

void TellOfJournal(const std::string& line);

// Holds the lines back while it lives; made before the terminal is taken, so that it
// ends after the terminal is restored.
class JournalNoticesHeld {
 public:
  JournalNoticesHeld();
  ~JournalNoticesHeld();
  JournalNoticesHeld(const JournalNoticesHeld&) = delete;
  JournalNoticesHeld& operator=(const JournalNoticesHeld&) = delete;
};
