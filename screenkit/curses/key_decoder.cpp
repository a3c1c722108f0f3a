#include "screenkit/curses/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "platform/cp437.h"
#include "screenkit/key_codes.h"

namespace screenkit::curses {

namespace {

constexpr char kEsc = 27;
// A lone Esc must answer quickly; once a sequence has clearly begun, a slow link
// gets longer to deliver the rest.
constexpr std::chrono::milliseconds kEscDelay{50};
constexpr std::chrono::milliseconds kRestDelay{200};

// PC scan codes of one key alone and with Shift, Ctrl or Alt; 0 where the PC has
// no code the key codes keep.
struct Scans {
  int Plain = 0, Shift = 0, Ctrl = 0, Alt = 0;
};

constexpr Scans kHome{71, 71, 119, 0}, kUp{72, 72, 0, 0}, kPgUp{73, 73, 132, 0},
    kLeft{75, 75, 115, 0}, kRight{77, 77, 116, 0}, kEnd{79, 79, 117, 0}, kDown{80, 80, 0, 0},
    kPgDn{81, 81, 118, 0}, kIns{82, 82, 0, 0}, kDel{83, 83, 0, 0};

constexpr Scans FunctionKey(int n) {
  if (n == 11) return {133, 135, 137, 139};
  if (n == 12) return {134, 136, 138, 140};
  return {58 + n, 83 + n, 93 + n, 103 + n};
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int ScanWith(const Scans& key, int modifier) {
  int bits = modifier > 0 ? modifier - 1 : 0;
  if (bits & 2) return key.Alt;
  if (bits & 4) return key.Ctrl;
  if (bits & 1) return key.Shift;
  return key.Plain;
}

// CSI n ~ as xterm, screen, tmux and the Linux console number the keys; the Linux
// console's Shift-F3..F10 are 25-34.
Scans TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
    case 24:
      return FunctionKey(n - 12);
    case 25:
    case 26:
      return {FunctionKey(n - 22).Shift, 0, 0, 0};
    case 28:
    case 29:
      return {FunctionKey(n - 23).Shift, 0, 0, 0};
    case 31:
    case 32:
    case 33:
    case 34:
      return {FunctionKey(n - 24).Shift, 0, 0, 0};
    default:
      return {};
  }
}

// The final letter of CSI 1;m X and SS3 X.
Scans LetterKey(char c) {
  switch (c) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(c - 'P' + 1);
    default:
      return {};
  }
}

// The PC scan code of Alt with a letter, digit, '-' or '='; 0 for other keys.
int AltScan(char c) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890-="};
  constexpr int kFirst[] = {16, 30, 44, 120};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int row = 0; row < 4; ++row)
    if (auto at = kRows[row].find(c); at != std::string_view::npos)
      return kFirst[row] + static_cast<int>(at);
  return 0;
}

// The numeric keypad in application mode, SS3 j..y and friends.
char KeypadCharacter(char c) {
  if (c >= 'j' && c <= 'y') return "*+,-./0123456789"[c - 'j'];
  if (c == 'M') return '\r';
  if (c == 'X') return '=';
  return 0;
}

// Up to count numbers separated by ';', each 1 when missing ("5;5" -> 5, 5);
// false when a parameter is not a plain number.
bool ParseParams(std::string_view text, int* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = 1;
  for (int i = 0; i < count && !text.empty(); ++i) {
    std::string_view part = text.substr(0, text.find(';'));
    if (!part.empty()) {
      auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), values[i]);
      if (ec != std::errc() || ptr != part.data() + part.size()) return false;
    }
    text.remove_prefix(std::min(text.size(), part.size() + 1));
  }
  return true;
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, std::vector<KeySequence> known, bool mouseMotion)
    : utf8_(utf8), known_(std::move(known)), mouseMotion_(mouseMotion) {}

void KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  while (!held_.empty()) {
    std::size_t used = DecodeOne(false);
    if (used == 0) return;
    held_.erase(0, used);
  }
}

void KeyDecoder::Timeout() {
  while (!held_.empty()) held_.erase(0, DecodeOne(true));
}

std::chrono::milliseconds KeyDecoder::Delay() const {
  if (held_.empty()) return std::chrono::milliseconds(0);
  if (held_[0] == kEsc && held_.size() <= 2) return kEscDelay;
  return kRestDelay;
}

KeyEvent KeyDecoder::NextKey() {
  KeyEvent event = keys_.front();
  keys_.pop_front();
  return event;
}

void KeyDecoder::Emit(uint8_t code) {
  if (code != 0) keys_.push_back(KeyEvent::Key(code));
}

void KeyDecoder::EmitCharacter(char32_t ch) {
  if (ch == '\r' || ch == '\n')
    Emit(key::kEnter);
  else if (ch == 8 || ch == 127)
    Emit(key::kBackspace);
  else if (ch < 128)
    Emit(static_cast<uint8_t>(ch));  // NUL is skipped by Emit
  else  // typed or pasted text: ä is a letter, not the right button's code 132
    keys_.push_back(KeyEvent::Character(cp437::FromUnicode(ch)));
}

// Each Decode* returns the bytes it used, or 0 to wait for more (never when timedOut).
std::size_t KeyDecoder::DecodeOne(bool timedOut) {
  auto lead = static_cast<uint8_t>(held_[0]);
  if (lead == kEsc) return DecodeEscape(timedOut);
  if (lead < 128 || !utf8_) {
    EmitCharacter(lead);
    return 1;
  }
  return DecodeUtf8(timedOut);
}

std::size_t KeyDecoder::DecodeUtf8(bool timedOut) {
  auto lead = static_cast<uint8_t>(held_[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead >= 0xF8) return 1;  // a stray continuation byte
  char32_t ch = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == held_.size()) return timedOut ? held_.size() : 0;
    auto next = static_cast<uint8_t>(held_[i]);
    if ((next & 0xC0) != 0x80) return i;  // cut short: drop what came
    ch = (ch << 6) | (next & 0x3F);
  }
  EmitCharacter(ch);
  return length;
}

std::size_t KeyDecoder::DecodeEscape(bool timedOut) {
  for (const KeySequence& known : known_)
    if (held_.starts_with(known.Bytes)) {
      Emit(known.Code);
      return known.Bytes.size();
    }
  if (!timedOut)
    for (const KeySequence& known : known_)
      if (known.Bytes.starts_with(held_)) return 0;
  if (held_.size() == 1) {
    if (!timedOut) return 0;
    Emit(key::kEsc);
    return 1;
  }
  char second = held_[1];
  if (second == '[') return DecodeCsi(timedOut);
  if (second == 'O') return DecodeSs3(timedOut);
  const uint8_t alt = key::FromScanCode(AltScan(second));
  if (alt == 0) {
    Emit(key::kEsc);  // Esc, then a key of its own: Esc and Enter typed close together
    return 1;
  }
  Emit(alt);
  return 2;
}

std::size_t KeyDecoder::DecodeCsi(bool timedOut) {
  std::size_t size = held_.size();
  auto waitOrDrop = [&] { return timedOut ? size : 0; };
  if (size < 3) {  // Esc and '[' typed, and nothing more
    if (!timedOut) return 0;
    Emit(key::kEsc);
    return 1;
  }
  if (held_[2] == 'M') {  // X10 mouse: button, column, row, each + 32
    if (size < 6) return waitOrDrop();
    int button = static_cast<uint8_t>(held_[3]) - 32;
    Mouse(button, static_cast<uint8_t>(held_[4]) - 32, static_cast<uint8_t>(held_[5]) - 32,
          (button & 3) != 3);
    return 6;
  }
  if (held_[2] == '[') {  // the Linux console's F1-F5
    if (size < 4) return waitOrDrop();
    char c = held_[3];
    if (c >= 'A' && c <= 'E') Emit(key::FromScanCode(FunctionKey(c - 'A' + 1).Plain));
    return 4;
  }
  std::size_t i = 2;
  while (i < size && held_[i] >= 0x30 && held_[i] <= 0x3F) ++i;
  while (i < size && held_[i] >= 0x20 && held_[i] <= 0x2F) ++i;
  if (i == size) return waitOrDrop();
  char final = held_[i];
  if (final < 0x40 || final > 0x7E) return i;  // broken off; the byte at i starts anew
  std::string_view params = std::string_view(held_).substr(2, i - 2);
  if (params.starts_with('<') && (final == 'M' || final == 'm')) {
    int values[3];  // button, column, row
    if (ParseParams(params.substr(1), values, 3))
      Mouse(values[0], values[1], values[2], final == 'M');
  } else {
    DecodeCsiKey(params, final);
  }
  return i + 1;
}

void KeyDecoder::DecodeCsiKey(std::string_view params, char final) {
  int values[2];  // key number, modifier
  if (!ParseParams(params, values, 2)) return;
  int first = values[0], modifier = values[1];
  if (final == '~') {
    Emit(key::FromScanCode(ScanWith(TildeKey(first), modifier)));
  } else if (final == 'Z') {
    Emit(key::FromScanCode(15));
  } else if (first == 1) {  // CSI 1;m X; other numbers are reports, not keys
    Emit(key::FromScanCode(ScanWith(LetterKey(final), modifier)));
  }
}

std::size_t KeyDecoder::DecodeSs3(bool timedOut) {
  std::size_t size = held_.size();
  if (size < 3) {
    if (!timedOut) return 0;
    Emit(key::FromScanCode(AltScan('O')));
    return 2;
  }
  std::size_t i = 2;
  int modifier = 0;
  while (i < size && held_[i] >= '0' && held_[i] <= '9')
    modifier = modifier * 10 + held_[i++] - '0';
  if (i == size) return timedOut ? size : 0;
  char final = held_[i];
  if (char c = KeypadCharacter(final))
    EmitCharacter(static_cast<unsigned char>(c));
  else
    Emit(key::FromScanCode(ScanWith(LetterKey(final), modifier)));
  return i + 1;
}

// Any-event tracking reports every change of cell; the PC mouse gave a key per step.
// Movement counts only when asked for: a pointer passing over the window must not act.
void KeyDecoder::Mouse(int button, int x, int y, bool press) {
  bool moved = mouseSeen_ && (x != mouseX_ || y != mouseY_);
  int dy = y - mouseY_, dx = x - mouseX_;
  mouseSeen_ = true;
  mouseX_ = x;
  mouseY_ = y;
  if (button & 64) {  // wheel
    if (press && (button & 3) < 2) Emit((button & 3) == 0 ? key::kMouseUp : key::kMouseDown);
    return;
  }
  if (button & 32) {
    if (!moved || !mouseMotion_) return;
    if (dy != 0) Emit(dy < 0 ? key::kMouseUp : key::kMouseDown);
    if (dx != 0) Emit(dx < 0 ? key::kMouseLeft : key::kMouseRight);
    return;
  }
  if (!press) return;
  if ((button & 3) == 0) keys_.push_back(KeyEvent::Click(key::kLeftButton, x, y));
  if ((button & 3) == 2) keys_.push_back(KeyEvent::Click(key::kRightButton, x, y));
}

}  // namespace screenkit::curses
