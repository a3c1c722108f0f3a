/*
 * Checks the name, runs the build and sums it up on err. The exit code comes from the build alone:
 * a cut body or a near miss brings a summary but can still return 0.
 */
#include "menuset/build_by_name.h"

#include <sstream>

#include "menuset/build_summary.h"
#include "menuset/builder_run.h"
#include "menuset/error_line.h"

namespace menuset {

int BuildByName(const ModeArguments& args, std::ostream& out, std::ostream& err) {
  if (auto problem = NameProblem(args.Name)) {
    ErrorLine(err) << *problem << '\n';
    return 1;
  }
  BuildResult result =
      BuildMenuSet(args.Name, {args.Quiet, dos::DeadlineAfter(args.Wait)}, {out, err});
  // A set refused before any entry was tried has said why in its one line.
  if (result.Files == FilesMade::Refused) return result.ExitCode();
  const std::vector<std::string> nearMisses = NearMissNames(".");
  if (!args.Quiet || NeedsAttention(args.Name, result, nearMisses)) {
    // The lines of out go first, so the summary follows them on a shared terminal.
    out.flush();
    std::istringstream summary(BuildSummary(args.Name, result, nearMisses));
    for (std::string line; std::getline(summary, line);) ErrorLine(err) << line << '\n';
  }
  return result.ExitCode();
}

}  // namespace menuset
