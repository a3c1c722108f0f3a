/*
 * Paints back to front, later fills overwriting earlier ones: the body covers the shadow except in
 * column 16 and row 16, and the two corners lie outside both.
 */
#include "manager/panel.h"

using screenkit::Kit;

namespace manager {

void DrawPanel(Kit& kit) {
  const std::string corner(1, static_cast<char>(kBackground));
  kit.FillArea(16, 7, 59, 16, pc::kDarkGrey, pc::kBlack, kBackground);
  kit.FillArea(17, 6, 60, 15, pc::kWhite, pc::kBlue, 32);
  kit.WriteAt(16, 6, pc::kWhite, pc::kBlue, corner);
  kit.WriteAt(60, 16, pc::kWhite, pc::kBlue, corner);
  kit.FillArea(17, 6, 60, 6, pc::kWhite, pc::kBlue, cp437::kUpperHalfBlock);
  kit.FillArea(17, 9, 60, 9, pc::kWhite, pc::kBlue, cp437::kHorizontalLine);
}

}  // namespace manager
