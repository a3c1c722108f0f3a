#include <algorithm>
#include <charconv>
#include <ostream>
#include <set>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "platform/escaped_text.h"
#include "store/locked_rewrite.h"

namespace {

bool ParsePosition(const std::string& value, Position& position) {
  const char* end = value.data() + value.size();
  auto [stop, failed] = std::from_chars(value.data(), end, position);
  return failed == std::errc() && stop == end && position >= 0;
}

}  // namespace

std::string CheckPosition(const std::string& value) {
  Position position = 0;
  return ParsePosition(value, position)
             ? ""
             : "--delete needs record positions from 0, not '" + Escaped(value) + "'";
}

int DeleteRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  FileContents contents;
  if (int code = rewrite.Begin(name, false, contents)) return ReportDosFailure(err, name, code);
  std::set<Position> positions;
  for (const std::string& value : invocation.Values) {
    Position position = 0;
    ParsePosition(value, position);
    if (static_cast<std::size_t>(position) >= contents.Records.size())
      return ReportFailure(err, name,
                           "no record at position " + value + " (the file has " +
                               std::to_string(contents.Records.size()) + ")");
    positions.insert(position);
  }
  // From the back, so the positions still to go keep their places.
  for (auto p = positions.rbegin(); p != positions.rend(); ++p)
    contents.Records.erase(contents.Records.begin() + *p);
  if (int code = rewrite.Commit(contents)) return ReportDosFailure(err, name, code);
  if (!invocation.Quiet) out << positions.size() << " records removed\n";
  return 0;
}
