// A second account that can write the board's folder while the sysop runs the programs
// as root: the tests plant links, FIFOs and names as it, in a child process that has
// given up root for its uid. Needs root, the machine's or that of a user namespace of the
// test's own that maps the uid (testing/root_namespace.h); a test skips when Available()
// is false.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/root_namespace.h"

class BoardAccount {
 public:
  // No entry in the user database is needed: to the kernel an account is its uid.
  static constexpr uid_t kUid = 47011;
  static constexpr gid_t kGid = 47011;

  static bool Available() { return ActAsRoot() && AccountExists(kUid); }
  static const char* SkipReason() {
    return "needs root, or a test process of its own (ctest), newuidmap and a subordinate "
           "uid range, to act as a second account";
  }

  // Gives the folder to the board account, as a board's folder is.
  static void Owns(const std::filesystem::path& folder) {
    (void)!chown(folder.c_str(), kUid, kGid);
  }

  // Runs step as the board account; true when it returned true.
  static bool Run(const std::function<bool()>& step) {
    pid_t child = fork();
    if (child == 0) {
      bool done = setgroups(0, nullptr) == 0 && setgid(kGid) == 0 && setuid(kUid) == 0 && step();
      _exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

  // A real program run as the board account, through util-linux's setpriv: the program
  // to start and the arguments to give it.
  static constexpr const char* kSetpriv = "/usr/bin/setpriv";
  static std::vector<std::string> SetprivArguments(const std::string& program,
                                                   const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--reuid=" + std::to_string(kUid),
                                 "--regid=" + std::to_string(kGid), "--clear-groups", program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }

  static bool PlantLink(const std::string& target, const std::string& at) {
    return Run([&] { return symlink(target.c_str(), at.c_str()) == 0; });
  }
  static bool PlantFifo(const std::string& at) {
    return Run([&] { return mkfifo(at.c_str(), 0666) == 0; });
  }
};

// Root's own files that the board account must never reach: stand-ins for /etc/passwd
// (readable by all) and /etc/shadow (root's only), in a folder of root's.
class ProtectedFiles {
 public:
  static constexpr const char* kPasswd = "root:x:0:0:root:/root:/bin/bash\nPROTECTED-PASSWD\n";
  static constexpr const char* kShadow = "root:$6$secret$PROTECTED-SHADOW:19000:0:99999:7:::\n";

  ProtectedFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "protected-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    chmod(folder_.c_str(), 0755);
    Write(Passwd(), kPasswd, 0644);
    Write(Shadow(), kShadow, 0600);
  }
  ~ProtectedFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ProtectedFiles(const ProtectedFiles&) = delete;
  ProtectedFiles& operator=(const ProtectedFiles&) = delete;

  // Root's folder itself, a stand-in for /etc/cron.d.
  std::string Folder() const { return folder_.string(); }
  std::string Passwd() const { return (folder_ / "passwd").string(); }
  std::string Shadow() const { return (folder_ / "shadow").string(); }

  // Both files hold what they held, with the owner and permissions they had.
  bool Unchanged() const {
    return Holds(Passwd(), kPasswd, 0644) && Holds(Shadow(), kShadow, 0600);
  }
  // True when text shows a byte sequence of either file that is theirs alone.
  static bool Leaked(const std::string& text) {
    return text.find("PROTECTED-") != std::string::npos;
  }

 private:
  static void Write(const std::string& path, const std::string& bytes, mode_t mode) {
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    chmod(path.c_str(), mode);
  }
  static bool Holds(const std::string& path, const std::string& bytes, mode_t mode) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != 0 ||
        (info.st_mode & 07777) != mode)
      return false;
    std::string held(static_cast<std::size_t>(info.st_size), '\0');
    FILE* in = std::fopen(path.c_str(), "rb");
    const bool read = in != nullptr && std::fread(held.data(), 1, held.size(), in) == held.size();
    if (in != nullptr) std::fclose(in);
    return read && held == bytes;
  }

  std::filesystem::path folder_;
};

// While it lives, any account may make a hard link to any file, as on a machine with
// fs.protected_hardlinks=0; the setting is put back after. Tests that run at once take
// turns, so that each puts back what the machine had. Where the setting is the machine's
// root's alone (in a user namespace), root plants the links instead.
class AnyoneMayHardLink {
 public:
  AnyoneMayHardLink()
      : turn_(open((std::filesystem::temp_directory_path() / "langfiler-hardlinks.lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (turn_ < 0 || flock(turn_, LOCK_EX) != 0) return;
    std::ifstream(kSetting) >> was_;
    set_ = !was_.empty() && static_cast<bool>(std::ofstream(kSetting) << "0\n");
  }
  ~AnyoneMayHardLink() {
    if (set_) std::ofstream(kSetting) << was_ << "\n";
    if (turn_ >= 0) close(turn_);
  }
  AnyoneMayHardLink(const AnyoneMayHardLink&) = delete;
  AnyoneMayHardLink& operator=(const AnyoneMayHardLink&) = delete;

  // Runs step, which makes hard links, as the board account where any account may link,
  // else as root, who may link any file: the same names of the same files either way.
  bool Plant(const std::function<bool()>& step) const {
    return set_ ? BoardAccount::Run(step) : step();
  }

 private:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_hardlinks";
  int turn_;
  std::string was_;
  bool set_ = false;
};
