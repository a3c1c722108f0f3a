// A Terminal for the fuzz targets: keys from a script (the fuzz data or a fixed one),
// then a cycle of ending keys that every screen leaves on. Tones do nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "screenkit/key_codes.h"
#include "screenkit/terminal.h"

// Keys taken from a script before the ending keys begin.
inline constexpr std::size_t kMaxScriptKeys = 4096;
// A screen that has not ended after this many ending keys never will.
inline constexpr int kMaxEndingKeys = 64;

class FuzzTerminal : public screenkit::Terminal {
 public:
  // Starts a new script; the ending keys are sent in turn, over and over.
  void Script(const uint8_t* keys, std::size_t count, std::vector<uint8_t> endingKeys) {
    keys_.assign(keys, keys + std::min(count, kMaxScriptKeys));
    next_ = 0;
    ending_ = std::move(endingKeys);
    endingSent_ = 0;
  }
  void Script(const std::vector<uint8_t>& keys, std::vector<uint8_t> endingKeys) {
    Script(keys.data(), keys.size(), std::move(endingKeys));
  }

  // A script's 0 starts an event that is no key code: 0 then a byte above 127 is that
  // character typed (0 0 one that code page 437 lacks); 0, x, y a left click at the
  // cell x % 80 + 1, y % 25 + 1.
  screenkit::KeyEvent ReadKey(const screenkit::CellScreen& screen) override {
    Require(screenkit::CellScreen::Contains(screen.Cursor.X, screen.Cursor.Y),
            "cursor off the screen");
    if (next_ < keys_.size()) {
      const uint8_t code = keys_[next_++];
      if (code != 0) return screenkit::KeyEvent::Key(code);
      const uint8_t kind = Take();
      if (kind == 0 || kind >= 128) return screenkit::KeyEvent::Character(kind);
      return screenkit::KeyEvent::Click(screenkit::key::kLeftButton,
                                        kind % screenkit::kScreenColumns + 1,
                                        Take() % screenkit::kScreenRows + 1);
    }
    Require(endingSent_ < kMaxEndingKeys, "the screen does not end on its ending keys");
    return screenkit::KeyEvent::Key(ending_[endingSent_++ % ending_.size()]);
  }
  void Show(const screenkit::CellScreen&) override {}
  void Tone(int, int) override {}

 private:
  uint8_t Take() { return next_ < keys_.size() ? keys_[next_++] : 0; }

  std::vector<uint8_t> keys_;
  std::size_t next_ = 0;
  std::vector<uint8_t> ending_;
  int endingSent_ = 0;
};
