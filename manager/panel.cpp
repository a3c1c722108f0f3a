#include "manager/panel.h"

void DrawPanel(Kit& kit) {
  const std::string corner(1, static_cast<char>(kBackground));
  kit.FillArea(16, 7, 59, 16, pc::DarkGrey, pc::Black, kBackground);
  kit.FillArea(17, 6, 60, 15, pc::White, pc::Blue, 32);
  kit.WriteAt(16, 6, pc::White, pc::Blue, corner);
  kit.WriteAt(60, 16, pc::White, pc::Blue, corner);
  kit.FillArea(17, 6, 60, 6, pc::White, pc::Blue, cp437::UpperHalfBlock);
  kit.FillArea(17, 9, 60, 9, pc::White, pc::Blue, cp437::HorizontalLine);
}
