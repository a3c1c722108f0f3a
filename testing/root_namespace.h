// Root's powers over the test's own files for a test run by any account. A process that is
// not root enters a user and mount namespace of its own, where its account is root, the
// account's subordinate uids and gids (/etc/subuid, /etc/subgid, mapped by newuidmap and
// newgidmap) are the other accounts, and it may mount a tmpfs or a FUSE file system.
// The machine's own root stays out of reach: its files show as the overflow uid.
// Once a process, and only while it has one thread: a test enters before it starts any.
// A whole binary's run skips such tests; ctest, or a filter naming one test, runs them.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace root_namespace {

// The first subordinate range of the account in file ("name:first:count"), as the
// mapping's "1 first count", or empty.
inline std::string SubordinateRange(const char* file, unsigned id) {
  const passwd* account = getpwuid(getuid());
  const std::string name = account != nullptr ? account->pw_name : "";
  std::ifstream lines(file);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string owner, first, count;
    if (std::getline(fields, owner, ':') && std::getline(fields, first, ':') &&
        std::getline(fields, count) && (owner == name || owner == std::to_string(id)))
      return "1 " + first + " " + count;
  }
  return "";
}

// Runs newuidmap or newgidmap on process, mapping 0 to id and 1 on to the range.
inline bool MapThrough(const char* tool, pid_t process, unsigned id, const std::string& range) {
  if (range.empty()) return false;
  std::istringstream words("0 " + std::to_string(id) + " 1 " + range);
  std::string a, b, c, d, e, f;
  words >> a >> b >> c >> d >> e >> f;
  const std::string pid = std::to_string(process);
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    execlp(tool, tool, pid.c_str(), a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(),
           f.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

inline bool WriteTo(const std::string& file, const std::string& text) {
  std::ofstream out(file);
  return static_cast<bool>(out << text) && static_cast<bool>(out.flush());
}

// Maps the parent's account and its subordinate ids from outside, once the parent has
// unshared; ends with 0 when both maps are written.
[[noreturn]] inline void MapperProcess(int go, pid_t parent, uid_t uid, gid_t gid) {
  char unshared = 0;
  const bool told = read(go, &unshared, 1) == 1 && unshared == 1;
  _exit(told && MapThrough("newuidmap", parent, uid, SubordinateRange("/etc/subuid", uid)) &&
                MapThrough("newgidmap", parent, gid, SubordinateRange("/etc/subgid", uid))
            ? 0
            : 1);
}

inline bool Enter() {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) return false;
  const pid_t parent = getpid();
  const pid_t mapper = fork();
  if (mapper == 0) {
    close(go[1]);
    MapperProcess(go[0], parent, uid, gid);
  }
  close(go[0]);
  const char unshared = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 1 : 0;
  (void)!write(go[1], &unshared, 1);
  close(go[1]);
  int status = 0;
  const bool mapped = mapper > 0 && waitpid(mapper, &status, 0) == mapper && WIFEXITED(status) &&
                      WEXITSTATUS(status) == 0;
  if (unshared == 0) return false;
  // Without newuidmap or a subordinate range: this account alone, as root.
  if (!mapped && !(WriteTo("/proc/self/setgroups", "deny") &&
                   WriteTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                   WriteTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
    return false;
  // Mounts made here are seen here alone.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 && geteuid() == 0;
}

}  // namespace root_namespace

// True when the process is root, the machine's or its own namespace's (entered now).
// Only a process that runs this one test enters (as ctest runs each), so that no later
// test of a whole binary's run finds itself in the namespace.
inline bool ActAsRoot() {
  static const bool kRoot =
      geteuid() == 0 ||
      (::testing::UnitTest::GetInstance()->test_to_run_count() == 1 && root_namespace::Enter());
  return kRoot;
}

// True when uid is an account of the process's user namespace.
inline bool AccountExists(unsigned uid) {
  std::ifstream map("/proc/self/uid_map");
  unsigned inside = 0, outside = 0, count = 0;
  while (map >> inside >> outside >> count)
    if (uid >= inside && uid - inside < count) return true;
  return false;
}
