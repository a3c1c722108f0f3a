/*
 * Prints journal lines on standard error, or queues them in g_lines while a JournalNoticesHeld
 * lives and prints them in order when it ends.
 */
#include "store/journal_notices.h"

#include <iostream>
#include <vector>

namespace {

bool g_held = false;
std::vector<std::string> g_lines;

}  // namespace

void TellOfJournal(const std::string& line) {
  if (g_held)
    g_lines.push_back(line);
  else
    std::cerr << line << '\n' << std::flush;
}

JournalNoticesHeld::JournalNoticesHeld() {
  g_held = true;
}

JournalNoticesHeld::~JournalNoticesHeld() {
  // Cleared before the loop, since TellOfJournal would otherwise push each line back onto the
  // vector being walked.
  g_held = false;
  for (const std::string& line : g_lines) TellOfJournal(line);
  g_lines.clear();
}
