// The bar menu.
//
// Layout: a window with one cell of frame all round. Inside it, Heading1 and Heading2
// are centred on the first rows (an empty heading takes no row), then one blank row,
// then the topics, Columns to a row in topic order. Every topic has a cell of Margin
// blanks, the topic padded to the longest topic, and Margin blanks; the lit topic's
// whole cell is the bar. The inside is as wide as the widest of the topic rows and the
// headings with a blank each side. Left and Top place the window's corner; 0 centres it.
// The frame and headings are in BorderFg, the rest in TextFg, all on TextBg.
//
// With inWindow the menu opens a window that is closed on return, so the screen under
// it shows again; without, it draws straight onto the screen and stays drawn.
#include "screenkit/bar_menu.h"

#include <algorithm>
#include <vector>

#include "screenkit/hit_test.h"
#include "screenkit/kit.h"

namespace screenkit {

namespace {

constexpr std::size_t kMaxTopicLength = 40;
constexpr int kMaxInsideWidth = kScreenColumns - 2;
constexpr uint8_t kHotKeyFirstCapital = 4;

int TopicCountOf(const BarMenu& menu) {
  return std::clamp<int>(menu.TopicCount, 0, static_cast<int>(menu.Topics.size()));
}

std::string_view TopicText(const BarMenu& menu, int topic) {
  std::string_view text = menu.Topics[topic - 1];
  return text.substr(0, std::min(text.size(), kMaxTopicLength));
}

}  // namespace

MenuLayout LayOutBarMenu(const BarMenu& menu) {
  const int count = TopicCountOf(menu);
  std::size_t longestTopic = 0;
  for (int topic = 1; topic <= count; ++topic)
    longestTopic = std::max(longestTopic, TopicText(menu, topic).size());
  const int headingRows = !menu.Heading1.empty() + !menu.Heading2.empty();
  const int headingWidth =
      headingRows == 0 ? 0
                       : static_cast<int>(std::max(menu.Heading1.size(), menu.Heading2.size())) + 2;

  MenuLayout layout{};
  layout.Topics = count;
  layout.Columns = std::max<int>(menu.Columns, 1);
  layout.CellWidth = static_cast<int>(longestTopic) + 2 * menu.Margin;
  const int topicRows = (count + layout.Columns - 1) / layout.Columns;
  const int topicsWidth = layout.Columns * layout.CellWidth;
  layout.InsideWidth = std::min(std::max({topicsWidth, headingWidth, 1}), kMaxInsideWidth);
  const int width = layout.InsideWidth + 2;
  const int height = headingRows + (headingRows > 0) + topicRows + 2;
  layout.X1 = menu.Left != 0 ? menu.Left : (kScreenColumns - width) / 2 + 1;
  layout.Y1 = menu.Top != 0 ? menu.Top : std::max((kScreenRows - height) / 2 + 1, 1);
  layout.X2 = layout.X1 + width - 1;
  layout.Y2 = layout.Y1 + height - 1;
  layout.TopicX = layout.X1 + 1 + std::max(layout.InsideWidth - topicsWidth, 0) / 2;
  layout.TopicY = layout.Y1 + 1 + headingRows + (headingRows > 0);
  return layout;
}

namespace {

// The topic's cell, which its bar fills.
HitArea TopicCell(const MenuLayout& layout, int topic) {
  const int x = layout.TopicX + (topic - 1) % layout.Columns * layout.CellWidth;
  const int y = layout.TopicY + (topic - 1) / layout.Columns;
  return {x, y, x + layout.CellWidth - 1, y};
}

void DrawTopic(Kit& kit, const BarMenu& menu, const MenuLayout& layout, int topic, bool lit) {
  const HitArea cell = TopicCell(layout, topic);
  const int fg = lit ? menu.BarFg : menu.TextFg;
  const int bg = lit ? menu.BarBg : menu.TextBg;
  kit.FillArea(cell.X1, cell.Y1, cell.X2, cell.Y2, fg, bg, ' ');
  kit.WriteAt(cell.X1 + menu.Margin, cell.Y1, fg, bg, TopicText(menu, topic));
}

void DrawInside(Kit& kit, const BarMenu& menu, const MenuLayout& layout, int lit) {
  kit.FillArea(layout.X1 + 1, layout.Y1 + 1, layout.X2 - 1, layout.Y2 - 1, menu.TextFg, menu.TextBg,
               ' ');
  int y = layout.Y1 + 1;
  for (const std::string& heading : {menu.Heading1, menu.Heading2}) {
    if (heading.empty()) continue;
    const int x =
        layout.X1 + 1 + std::max(layout.InsideWidth - static_cast<int>(heading.size()), 0) / 2;
    kit.WriteAt(x, y++, menu.BorderFg, menu.TextBg, heading);
  }
  for (int topic = 1; topic <= TopicCountOf(menu); ++topic)
    DrawTopic(kit, menu, layout, topic, topic == lit);
}

uint8_t UpperCase(uint8_t code) {
  return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}

uint8_t HotKeyOf(std::string_view topic) {
  for (char c : topic)
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c);
  return 0;
}

// The first topic with that hot key from the lit one on, wrapping; 0 when there is none.
int TopicWithHotKey(const BarMenu& menu, int lit, uint8_t letter) {
  // A typed character above ASCII (code 0) is no letter, even for a topic without one.
  if (menu.HotKeyStyle != kHotKeyFirstCapital || letter == 0) return 0;
  const int count = TopicCountOf(menu);
  for (int step = 0; step < count; ++step) {
    const int topic = (lit - 1 + step) % count + 1;
    if (HotKeyOf(TopicText(menu, topic)) == letter) return topic;
  }
  return 0;
}

struct MenuMove {
  int Lit;
  bool Ends = false;
  int16_t Result = 0;
};

// A click picks the topic under it; elsewhere it does nothing.
MenuMove MoveByClick(const MenuLayout& layout, int lit, const KeyEvent& click) {
  std::vector<HitArea> cells;
  for (int topic = 1; topic <= layout.Topics; ++topic) cells.push_back(TopicCell(layout, topic));
  const int hit = HitTest(cells, click.X, click.Y);
  return hit != 0 ? MenuMove{hit, true} : MenuMove{lit};
}

MenuMove MoveByKey(const BarMenu& menu, const MenuLayout& layout, int lit, const KeyEvent& event) {
  const uint8_t code = event.Code;
  if (code == key::kLeftButton && event.IsClick()) return MoveByClick(layout, lit, event);
  const int count = TopicCountOf(menu);
  switch (code) {
    case key::kUp:
    case key::kLeft:
      return {lit == 1 ? count : lit - 1};
    case key::kDown:
    case key::kRight:
    case key::kSpace:
      return {lit == count ? 1 : lit + 1};
    case key::kMouseUp:
      return {std::max(lit - 1, 1)};
    case key::kMouseDown:
      return {std::min(lit + 1, count)};
    case key::kHome:
      return {1};
    case key::kEnd:
      return {count};
    case key::kEnter:
    case key::kLeftButton:
      return {lit, true};
    case key::kEsc:
    case key::kRightButton:
      return {count, menu.EscLeaves == 1, 1};
  }
  const int hot = TopicWithHotKey(menu, lit, UpperCase(code));
  if (hot != 0) return {hot, true};
  return {lit};
}

}  // namespace

void InitBarMenu(BarMenu& menu) {
  menu = BarMenu{};
}

MenuPick PickTopic(Kit& kit, const BarMenu& menu, const MenuLayout& layout, int16_t choice) {
  int lit = choice >= 1 && choice <= layout.Topics ? choice : 1;
  DrawInside(kit, menu, layout, lit);
  MenuMove move{lit};
  while (!move.Ends) {
    move = MoveByKey(menu, layout, lit, kit.GetKey());
    if (move.Lit == lit) continue;
    DrawTopic(kit, menu, layout, lit, false);
    DrawTopic(kit, menu, layout, move.Lit, true);
    lit = move.Lit;
  }
  return {static_cast<int16_t>(lit), move.Result};
}

}  // namespace screenkit
