#include "manager/panel.h"

void DrawPanel(Kit& kit) {
  const std::string corner(1, static_cast<char>(kBackground));
  kit.FillArea(16, 7, 59, 16, 8, 0, kBackground);
  kit.FillArea(17, 6, 60, 15, 15, 1, 32);
  kit.WriteAt(16, 6, 15, 1, corner);
  kit.WriteAt(60, 16, 15, 1, corner);
  kit.FillArea(17, 6, 60, 6, 15, 1, 223);
  kit.FillArea(17, 9, 60, 9, 15, 1, 196);
}
