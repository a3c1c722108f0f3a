// A Terminal for in-process tests: keys come from a script, tones are recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "screenkit/key_codes.h"
#include "screenkit/terminal.h"

struct ToneEvent {
  int Hertz;
  int Milliseconds;
  bool operator==(const ToneEvent&) const = default;
};

// Thrown when the code under test asks for more keys than the script holds, so a
// wrong loop fails the test instead of hanging it.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class ScriptedTerminal : public screenkit::Terminal {
 public:
  ScriptedTerminal() = default;
  ScriptedTerminal(std::initializer_list<uint8_t> keys) { Push(keys); }

  void Push(uint8_t code) { keys_.push_back(screenkit::KeyEvent::Key(code)); }
  void Push(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes) Push(code);
  }
  void Push(screenkit::KeyEvent event) { keys_.push_back(event); }
  // Each character of text as its key code.
  void Type(std::string_view text) {
    for (char c : text) Push(static_cast<uint8_t>(c));
  }
  // The left button pressed over a screen cell.
  void Click(int x, int y) { Push(screenkit::KeyEvent::Click(screenkit::key::kLeftButton, x, y)); }
  std::size_t KeysLeft() const { return keys_.size(); }

  screenkit::KeyEvent ReadKey(const screenkit::CellScreen& screen) override {
    ++reads_;
    lastShown_ = screen;
    if (keys_.empty()) throw KeyScriptExhausted();
    screenkit::KeyEvent event = keys_.front();
    keys_.pop_front();
    return event;
  }
  void Show(const screenkit::CellScreen& screen) override { lastShown_ = screen; }
  void Tone(int hertz, int milliseconds) override { tones_.push_back({hertz, milliseconds}); }

  const std::vector<ToneEvent>& Tones() const { return tones_; }
  // The screen as it was last shown, at a key wait or without one.
  const screenkit::CellScreen& LastShown() const { return lastShown_; }
  int Reads() const { return reads_; }

 private:
  std::deque<screenkit::KeyEvent> keys_;
  std::vector<ToneEvent> tones_;
  screenkit::CellScreen lastShown_;
  int reads_ = 0;
};
