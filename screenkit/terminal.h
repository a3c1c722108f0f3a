// What the kit needs of the machine: show the screen and wait for a key, and sound a tone.
#pragma once

#include <cstdint>

#include "screenkit/cell_screen.h"
#include "screenkit/key_event.h"

namespace screenkit {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen (what changed since the last call), then waits for the next key
  // or mouse event. A terminal that goes away ends the program here.
  virtual KeyEvent ReadKey(const CellScreen& screen) = 0;
  // Shows the screen without waiting: for work that makes the user wait.
  virtual void Show(const CellScreen& screen) = 0;
  virtual void Tone(int hertz, int milliseconds) = 0;
};

}  // namespace screenkit
