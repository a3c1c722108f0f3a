// Turns the bytes a terminal sends into key events: the one-byte key codes (ASCII
// characters, 128 + PC scan code for extended keys, mouse events) and typed characters
// above ASCII, which are never key codes. Knows the xterm, screen/tmux and Linux
// console sequences; a terminal's own (from terminfo) can be added.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "screenkit/key_event.h"

namespace screenkit::curses {

struct KeySequence {
  std::string Bytes;  // starts with ESC
  uint8_t Code;
};

class KeyDecoder {
 public:
  // utf8: input is UTF-8, else Latin-1. known: sequences that win over the built-in ones.
  // mouseMotion: pointer movement gives the movement codes, else nothing.
  explicit KeyDecoder(bool utf8 = true, std::vector<KeySequence> known = {},
                      bool mouseMotion = false);

  void Feed(std::string_view bytes);
  // Nothing more came within Delay(): a held Esc is the Esc key, a cut sequence is dropped.
  void Timeout();
  // How long to wait for the rest of a held sequence; zero when nothing is held.
  std::chrono::milliseconds Delay() const;

  bool HasKey() const { return !keys_.empty(); }
  // A click's place is the terminal's cell, counted from 1.
  KeyEvent NextKey();

 private:
  std::size_t DecodeOne(bool timedOut);
  std::size_t DecodeEscape(bool timedOut);
  std::size_t DecodeCsi(bool timedOut);
  std::size_t DecodeSs3(bool timedOut);
  std::size_t DecodeUtf8(bool timedOut);
  void DecodeCsiKey(std::string_view params, char final);
  void Mouse(int button, int x, int y, bool press);
  void EmitCharacter(char32_t ch);
  void Emit(uint8_t code);

  bool utf8_;
  std::vector<KeySequence> known_;
  bool mouseMotion_;
  std::string held_;
  std::deque<KeyEvent> keys_;
  bool mouseSeen_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
};

}  // namespace screenkit::curses
