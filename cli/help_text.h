// The layout of --help, the same for both programs: rows of a name and what it does,
// the descriptions in a column, every line within 80 columns.
#pragma once

#include <string>
#include <vector>

namespace cli {

inline constexpr std::size_t kHelpWidth = 80;

struct HelpRow {
  std::string Name;         // "--file PATH", "langfiler --list"
  std::string Description;  // wrapped at the column's width
};

// "Heading:" and one row a line or more, the descriptions at one column.
std::string HelpSection(const std::string& heading, const std::vector<HelpRow>& rows);

// The text cut into lines of at most width characters at spaces, each ended by a line end.
std::string Wrapped(const std::string& text, std::size_t width, std::size_t indent = 0);

}  // namespace cli
