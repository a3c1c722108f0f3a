/*
 * Removes the records at the given positions through a rewrite that copies all the others.
 * ParsePosition serves twice: in CheckPosition for the command line, and in DeleteRecords once the
 * file is open and its count known. The positions all refer to the file as it was before, so their
 * order does not matter.
 */
#include <charconv>
#include <ostream>
#include <set>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/locked_rewrite.h"

using store::LanguageObject;
using store::LockedRewrite;
using store::Position;

namespace manager::batch {

namespace {

bool ParsePosition(const std::string& value, Position& position) {
  const char* end = value.data() + value.size();
  auto [stop, failed] = std::from_chars(value.data(), end, position);
  // The whole text must be a number: "12x" stops at the x and is refused, "-1" parses but is below
  // 0, and a number too large sets the error.
  return failed == std::errc() && stop == end && position >= 0;
}

}  // namespace

std::string CheckPosition(const std::string& value) {
  Position position = 0;
  return cli::Refusal(ParsePosition(value, position), "--delete needs record positions from 0",
                      value);
}

int DeleteRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  if (int code = rewrite.Begin(name, false)) return ReportDosFailure(err, name, code);
  // A set, so a position given twice removes one record and counts once.
  std::set<int64_t> positions;
  for (const std::string& value : invocation.Values) {
    Position position = 0;
    // The result is not tested, as CheckPosition makes the same parse. A value that had not passed
    // it would leave 0 here, the first record.
    ParsePosition(value, position);
    // One position past the end stops the run before anything is copied. With 5 records, 4 is the
    // last one taken.
    if (position >= rewrite.Old().Count())
      return ReportFailure(err, name,
                           "no record at position " + value + " (the file has " +
                               std::to_string(rewrite.Old().Count()) + ")");
    positions.insert(position);
  }
  int code = rewrite.CopyOldRecords([&positions](int64_t position, const LanguageObject&) {
    return !positions.contains(position);
  });
  if (code == 0) code = rewrite.CopyOldPiece();
  if (code == 0) code = rewrite.Commit();
  if (!IsInPlace(code)) return ReportRewriteFailure(err, rewrite, name, code);
  if (!invocation.Quiet) out << Records(static_cast<int64_t>(positions.size())) << " removed\n";
  return RewriteEnding(err, name, rewrite);
}

}  // namespace manager::batch
