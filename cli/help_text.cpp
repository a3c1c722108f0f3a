/*
 * Lays out --help as text. HelpSection puts each row's name at the left, and Wrapped breaks the
 * description into indented lines that start at the shared column.
 */
#include "cli/help_text.h"

#include <sstream>

namespace cli {

namespace {

constexpr std::size_t kNameIndent = 2;
constexpr std::size_t kDescriptionColumn = 30;

}  // namespace

std::string Wrapped(const std::string& text, std::size_t width, std::size_t indent) {
  std::istringstream words(text);
  std::string lines, line, word;
  while (words >> word) {
    // A word too long for the width gets a line of its own uncut, as an empty line is not written
    // out first.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      lines += std::string(indent, ' ') + line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines += std::string(indent, ' ') + line + '\n';
  return lines;
}

std::string HelpSection(const std::string& heading, const std::vector<HelpRow>& rows) {
  std::string text = heading + ":\n";
  for (const HelpRow& row : rows) {
    std::string name = std::string(kNameIndent, ' ') + row.Name;
    // A name too long for its column puts the description on the lines below.
    if (name.size() + 2 > kDescriptionColumn) {
      text += name + '\n';
      name.clear();
    }
    std::string description = Wrapped(row.Description, kHelpWidth, kDescriptionColumn);
    // Each wrapped line starts with 30 spaces, and the name takes the place of the first ones.
    if (!name.empty() && !description.empty()) description.replace(0, name.size(), name);
    text += description.empty() ? name + '\n' : description;
  }
  return text;
}

}  // namespace cli
