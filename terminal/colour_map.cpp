#include "terminal/colour_map.h"

#include <array>

namespace terminal {

namespace {

// Rough brightness of the PC colours, to tell a light background from a dark one.
constexpr int kLightness[16] = {0, 1, 3, 4, 2, 3, 4, 6, 3, 5, 7, 8, 6, 7, 9, 10};
constexpr int kLightGrey = kLightness[7];

constexpr uint32_t kVga[16] = {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa,
                               0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff,
                               0xff5555, 0xff55ff, 0xffff55, 0xffffff};

constexpr int Red(uint32_t rgb) {
  return int(rgb >> 16) & 255;
}
constexpr int Green(uint32_t rgb) {
  return int(rgb >> 8) & 255;
}
constexpr int Blue(uint32_t rgb) {
  return int(rgb) & 255;
}

// Entries 16-231 are the cube of six levels a channel, 232-255 a ramp of greys.
constexpr uint32_t EntryRgb(int entry) {
  if (entry >= 232) {
    uint32_t grey = uint32_t(8 + 10 * (entry - 232));
    return grey << 16 | grey << 8 | grey;
  }
  constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  int cube = entry - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

constexpr int Distance(uint32_t a, uint32_t b) {
  int r = Red(a) - Red(b), g = Green(a) - Green(b), bl = Blue(a) - Blue(b);
  return r * r + g * g + bl * bl;
}

// The nearest entry 16-255 by squared distance in RGB; VGA light grey gets a grey
// of the ramp (#a8a8a8), not the cube's lighter #afafaf.
constexpr int Nearest(uint32_t rgb) {
  int best = 16;
  for (int entry = 17; entry < 256; ++entry)
    if (Distance(EntryRgb(entry), rgb) < Distance(EntryRgb(best), rgb)) best = entry;
  return best;
}

constexpr std::array<int, 16> NearestOfVga() {
  std::array<int, 16> entries{};
  for (int pc = 0; pc < 16; ++pc) entries[pc] = Nearest(kVga[pc]);
  return entries;
}

constexpr std::array<int, 16> kPaletteOfPc = NearestOfVga();

// The nearest of a terminal's eight colours to PC colour 0-15, bright ones taking
// their dark half: the colour itself, but for brown, which such a terminal has not:
// its colour 3 is a yellow far lighter than brown, whose nearer neighbour is red.
// Yellow (14) keeps that colour 3.
constexpr int kBrown = 6;
constexpr int kCursesRed = 1;
int EightColour(int pc) {
  return pc == kBrown ? kCursesRed : CursesColour(pc & 7);
}

}  // namespace

int CursesColour(int pcColour) {
  constexpr int kDark[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kDark[pcColour & 7] + (pcColour & 8);
}

uint32_t PaletteRgb(int entry) {
  return EntryRgb(entry);
}

ColourDepth DepthFor(int colours, bool direct, bool terminalPalette) {
  if (colours >= 256 && !terminalPalette)
    return direct ? ColourDepth::Direct : ColourDepth::Palette256;
  return colours >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
}

CellLook LookOf(uint8_t attr, ColourDepth depth) {
  int fg = attr & 15;
  int bg = attr >> 4;
  switch (depth) {
    case ColourDepth::Direct:
      return {int(kVga[fg]), int(kVga[bg])};
    case ColourDepth::Palette256:
      return {kPaletteOfPc[fg], kPaletteOfPc[bg]};
    case ColourDepth::Sixteen:
      return {CursesColour(fg), CursesColour(bg), false, false};
    case ColourDepth::Eight:
      return {EightColour(fg), EightColour(bg), fg >= 8, false};
    case ColourDepth::Mono:
      break;
  }
  // Like a monochrome adapter: a light background is reverse video, bright text is
  // bold. Everything but the input fields and the shadows stands on a colour, so
  // bright text on black is a field and is underlined to show its extent.
  const bool bright = fg >= 9;
  const bool field = bg == 0 && bright;
  return {7, 0, bright, kLightness[bg] >= kLightGrey, field};
}

}  // namespace terminal
