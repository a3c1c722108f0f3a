/*
 * Works out which states a power cut could leave behind from a recorded list of file changes. For
 * each chosen cut point it finds the name changes that may be lost, tries several sets of them,
 * and for each set finds the written data that may be lost as well. Names come first because under
 * the ordered rule a surviving rename can save the data of its file. Changes are referred to by
 * index throughout, and each state marks its losses in a vector as long as the number of changes
 * before the cut.
 */
#include "testing/crash/crash_rules.h"

#include <algorithm>
#include <set>

namespace crash {

namespace {

constexpr std::size_t kMostPoints = 60;
constexpr std::size_t kMostChoices = 12;

bool IsSync(ChangeKind kind) {
  return kind == ChangeKind::FileSync || kind == ChangeKind::FolderSync;
}

// At most count of the numbers 0..size-1, evenly spread, the last one kept.
std::vector<std::size_t> Spread(std::size_t size, std::size_t count) {
  std::vector<std::size_t> picked;
  if (size == 0) return picked;
  if (size <= count) {
    for (std::size_t i = 0; i < size; ++i) picked.push_back(i);
    return picked;
  }
  for (std::size_t i = 0; i < count; ++i) picked.push_back(i * (size - 1) / (count - 1));
  return picked;
}

// The ways some of the unsure changes may be lost, as sets of them.
std::vector<std::vector<std::size_t>> LossChoices(const std::vector<std::size_t>& unsure,
                                                  bool prefixesOnly) {
  // The first choice is the empty set, in which nothing is lost. With unsure changes 4, 7 and 9
  // the loop adds {4, 7, 9}, {7, 9} and {9}: each keeps a first part and loses the rest.
  std::vector<std::vector<std::size_t>> choices{{}};
  for (std::size_t kept : Spread(unsure.size(), kMostChoices))
    choices.emplace_back(unsure.begin() + static_cast<std::ptrdiff_t>(kept), unsure.end());
  // Losing one change while a later one survives would break the order of the journal, so the
  // single losses below are left out for ordered names.
  if (prefixesOnly) return choices;
  // These add {4}, {7} and {9} to the example. With just one unsure change the loop above has
  // already made that set.
  for (std::size_t single : Spread(unsure.size(), kMostChoices))
    if (unsure.size() > 1) choices.push_back({unsure[single]});
  return choices;
}

// Looks only at syncs before the cut. Name changes are matched by the path of their folder,
// anything else by inode, so a file's sync still counts for its data after the file was renamed.
bool SyncedLater(const std::vector<Change>& changes, std::size_t at, std::size_t count) {
  for (std::size_t s = at + 1; s < count; ++s) {
    const Change& later = changes[s];
    if (!IsNameChange(changes[at].Kind) && later.Kind == ChangeKind::FileSync &&
        later.Inode == changes[at].Inode)
      return true;
    if (IsNameChange(changes[at].Kind) && later.Kind == ChangeKind::FolderSync &&
        later.Path == FolderOf(changes[at]))
      return true;
  }
  return false;
}

// The written bytes that may be lost when the name changes in lost are.
std::vector<std::size_t> UnsureData(const std::vector<Change>& changes, std::size_t count,
                                    const std::vector<bool>& lost, Rule rule) {
  std::vector<std::size_t> unsure;
  for (std::size_t i = 0; i < count; ++i) {
    const Change& change = changes[i];
    const bool data = change.Kind == ChangeKind::Data ||
                      (rule == Rule::FolderSync && change.Kind == ChangeKind::Truncate);
    if (!data || SyncedLater(changes, i, count)) continue;
    bool flushed = false;
    // A rename over another file saves the data written before it only if the rename itself
    // survives. For a write at 0 and such a rename at 1, the write is certain while lost[1] is
    // false and unsure once it is true. This is why the caller must settle the names first.
    for (std::size_t r = i + 1; r < count && rule == Rule::Ordered && !flushed; ++r)
      flushed = changes[r].Kind == ChangeKind::Rename && changes[r].Replaces && !lost[r] &&
                changes[r].Inode == change.Inode;
    if (!flushed) unsure.push_back(i);
  }
  return unsure;
}

std::vector<std::size_t> UnsureNames(const std::vector<Change>& changes, std::size_t count,
                                     Rule rule) {
  std::vector<std::size_t> unsure;
  // One past the last sync of either kind before the cut. For create, write, file sync, rename the
  // barrier is 3, so the ordered rule doubts only the rename; the folder rule doubts the create
  // too, as no folder was synced.
  std::size_t barrier = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (IsSync(changes[i].Kind)) barrier = i + 1;
  for (std::size_t i = 0; i < count; ++i) {
    const ChangeKind kind = changes[i].Kind;
    if (rule == Rule::Ordered && i >= barrier &&
        (IsNameChange(kind) || kind == ChangeKind::Truncate))
      unsure.push_back(i);
    if (rule == Rule::FolderSync && IsNameChange(kind) && !SyncedLater(changes, i, count))
      unsure.push_back(i);
  }
  return unsure;
}

std::vector<std::size_t> CutPoints(const std::vector<Change>& changes, std::size_t acknowledgedAt) {
  // A point k means that the first k changes were made. The start, the end and the moment of
  // acknowledgement are wanted whatever kind of change precedes them; the last is clamped to the
  // length of the run.
  std::set<std::size_t> must{0, changes.size(), std::min(acknowledgedAt, changes.size())};
  std::vector<std::size_t> others;
  for (std::size_t k = 1; k < changes.size(); ++k) {
    const ChangeKind kind = changes[k - 1].Kind;
    if (kind == ChangeKind::Output) continue;
    // Cuts right after a data write are optional and only fill the room the others leave.
    if (kind == ChangeKind::Data)
      others.push_back(k);
    else
      must.insert(k);
  }
  std::vector<std::size_t> points(must.begin(), must.end());
  if (points.size() > kMostPoints) {
    std::vector<std::size_t> spread;
    for (std::size_t i : Spread(points.size(), kMostPoints)) spread.push_back(points[i]);
    spread.push_back(changes.size());
    points = spread;
  }
  const std::size_t room = kMostPoints > points.size() ? kMostPoints - points.size() : 0;
  for (std::size_t i : Spread(others.size(), room)) points.push_back(others[i]);
  std::sort(points.begin(), points.end());
  // unique drops only neighbouring duplicates, so the sort has to come first.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

std::string Describe(const std::vector<Change>& changes, std::size_t count,
                     const std::vector<bool>& lost) {
  std::string text =
      "cut after change " + std::to_string(count) + " of " + std::to_string(changes.size());
  if (count > 0) text += " (" + changes[count - 1].Call + ")";
  std::size_t shown = 0, total = 0;
  std::string losses;
  for (std::size_t i = 0; i < count; ++i) {
    if (!lost[i]) continue;
    // total counts every loss but shown stops at 3, so five losses list three calls and then "and
    // 2 more".
    if (++total <= 3) losses += (shown++ ? "; " : "") + changes[i].Call;
  }
  if (total > 0) {
    text += ", lost: " + losses;
    if (total > shown) text += " and " + std::to_string(total - shown) + " more";
  }
  return text;
}

}  // namespace

const char* RuleName(Rule rule) {
  return rule == Rule::Ordered ? "ordered" : "folder sync";
}

std::vector<CrashState> CrashStates(const FileHistory& history, Rule rule,
                                    std::size_t acknowledgedAt) {
  const std::vector<Change>& changes = history.Changes();
  std::vector<CrashState> states;
  auto add = [&](std::size_t count, const std::vector<std::size_t>& names,
                 const std::vector<std::size_t>& data) {
    std::vector<bool> lost(count, false);
    for (std::size_t i : names) lost[i] = true;
    for (std::size_t i : data) lost[i] = true;
    states.push_back({count, lost, Describe(changes, count, lost)});
  };
  for (std::size_t count : CutPoints(changes, acknowledgedAt)) {
    const std::vector<std::size_t> unsureNames = UnsureNames(changes, count, rule);
    for (const std::vector<std::size_t>& names : LossChoices(unsureNames, rule == Rule::Ordered)) {
      std::vector<bool> lost(count, false);
      for (std::size_t i : names) lost[i] = true;
      const std::vector<std::size_t> unsureData = UnsureData(changes, count, lost, rule);
      // The full range of data losses is tried only with all names kept. With names lost there are
      // just two states, all data kept and all unsure data lost, which keeps the choices from
      // multiplying.
      if (names.empty()) {
        for (const std::vector<std::size_t>& data : LossChoices(unsureData, false))
          add(count, names, data);
      } else {
        add(count, names, {});
        if (!unsureData.empty()) add(count, names, unsureData);
      }
    }
  }
  return states;
}

}  // namespace crash
