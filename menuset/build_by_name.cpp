#include "menuset/build_by_name.h"

#include <cstdio>

#include "menuset/build_summary.h"
#include "menuset/builder_run.h"

namespace menuset {

int BuildByName(const ModeArguments& args) {
  if (auto problem = NameProblem(args.Name)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  BuildResult result = BuildMenuSet(args.Name, {args.Quiet, args.Wait});
  std::fflush(stdout);
  std::fputs(BuildSummary(args.Name, result, NearMissNames(".")).c_str(), stderr);
  result.OutputLost = OutputLost();
  return result.ExitCode();
}

}  // namespace menuset
