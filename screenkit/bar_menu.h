// A framed menu of topics with a lit bar.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/pc_colours.h"
#include "screenkit/frame.h"

namespace screenkit {

struct BarMenu {
  std::string Heading1;
  std::string Heading2;
  std::array<std::string, 30> Topics;  // up to 40 characters each
  int16_t TopicCount = 0;
  uint8_t Columns = 1;      // topics a row
  uint8_t HotKeyStyle = 4;  // 4: a topic's first capital is its hot key
  uint8_t Left = 0;         // window corner; 0 centres
  uint8_t Top = 0;
  uint8_t FrameStyle = frame::kSingleLine;  // as OpenWindow's frame
  uint8_t BarFg = pc::kWhite;               // lit topic
  uint8_t BarBg = pc::kLightGrey;
  uint8_t TextFg = pc::kLightGrey;  // the other topics
  uint8_t TextBg = pc::kBlue;
  uint8_t BorderFg = pc::kWhite;
  uint8_t Margin = 1;     // blanks beside the topics
  uint8_t EscLeaves = 0;  // 1: Esc and the right button end the menu with Result 1
};

void InitBarMenu(BarMenu& menu);

// Where a menu's window and topics lie on the screen.
struct MenuLayout {
  int Topics;  // how many of the topics are shown
  int X1, Y1, X2, Y2;
  int InsideWidth;
  int TopicX, TopicY;  // the first topic cell's corner
  int CellWidth;
  int Columns;
};

MenuLayout LayOutBarMenu(const BarMenu& menu);

struct MenuPick {
  int16_t Choice;  // the topic lit at the end
  int16_t Result;  // 1 when Esc or the right button left the menu, else 0
};

class Kit;

// Draws the inside of the menu's drawn window, lights choice (else the first topic)
// and moves the bar by keys until a topic is picked or the menu is left. Kit's
// ShowBarMenu is the way in.
MenuPick PickTopic(Kit& kit, const BarMenu& menu, const MenuLayout& layout, int16_t choice);

}  // namespace screenkit
