// OpenGate for any account. The programs a test starts while the gate lives (through
// StartedProgram) run under a seccomp filter that hands each of their opens to a watcher
// process (user notification). The watcher lets every open go on at once but those of
// the gated file or folder: it makes that open itself, as the program asked for it, and
// holds it until the test lets it through; the program then gets that descriptor. So, as
// under fanotify, a held program has the file its name led to when it was held. Opens
// with O_PATH, which fanotify does not see either, go on.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/descriptor_message.h"

namespace seccomp_gate {

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr std::uint32_t kArch = AUDIT_ARCH_ARM;
#else
constexpr std::uint32_t kArch = 0;  // no gate of this kind here
#endif

// Puts this process under the filter; the listener's descriptor, or -1.
inline int WatchOpens() {
  std::vector<std::uint32_t> calls{SYS_openat, SYS_openat2};
#ifdef SYS_open
  calls.push_back(SYS_open);
#endif
  std::vector<sock_filter> code{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
                                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (std::size_t i = 0; i < calls.size(); ++i)
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i],
                            static_cast<std::uint8_t>(calls.size() - i), 0));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// An open one program asked for, as the watcher read it from the program.
struct AskedOpen {
  int Base = -1;  // what a relative name starts from, or -1 when unknown
  std::string Name;
  open_how How{};
  bool IsOpenat2 = false;
};

// The name at address in process's memory, up to its NUL.
inline bool ReadName(int memory, std::uint64_t address, std::string& name) {
  char chunk[256];
  while (name.size() < 4096) {
    const ssize_t got = pread(memory, chunk, sizeof chunk, static_cast<off_t>(address));
    if (got <= 0) return false;
    const char* end = std::find(chunk, chunk + got, '\0');
    name.append(chunk, static_cast<std::size_t>(end - chunk));
    if (end != chunk + got) return true;
    address += static_cast<std::uint64_t>(got);
  }
  return false;
}

inline bool ReadAsked(const seccomp_notif& call, AskedOpen& asked) {
  const std::string process = "/proc/" + std::to_string(call.pid);
  const int memory = open((process + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) return false;
  const __u64* a = call.data.args;
  const bool isOpen = static_cast<long>(call.data.nr) != SYS_openat &&
                      static_cast<long>(call.data.nr) != SYS_openat2;
  asked.IsOpenat2 = static_cast<long>(call.data.nr) == SYS_openat2;
  bool read = ReadName(memory, isOpen ? a[0] : a[1], asked.Name);
  if (asked.IsOpenat2) {
    const std::size_t size = std::min<std::size_t>(a[3], sizeof asked.How);
    read = read &&
           pread(memory, &asked.How, size, static_cast<off_t>(a[2])) == static_cast<ssize_t>(size);
  } else {
    asked.How.flags = isOpen ? a[1] : a[2];
    asked.How.mode = isOpen ? a[2] : a[3];
  }
  close(memory);
  const int folder = isOpen ? AT_FDCWD : static_cast<int>(a[0]);
  const std::string base =
      folder == AT_FDCWD ? process + "/cwd" : process + "/fd/" + std::to_string(folder);
  asked.Base = open(base.c_str(), O_PATH | O_CLOEXEC);
  return read && asked.Base >= 0;
}

// An open held at the gate, made by the watcher: its descriptor, or the errno it failed with.
struct HeldOpen {
  int Listener;
  std::uint64_t Id;
  int Fd;
  int Error;
  bool CloseOnExec;
};

class Watcher {
 public:
  Watcher(int talk, int spawns, const struct stat& gated)
      : talk_(talk), spawns_(spawns), gated_(gated) {}

  [[noreturn]] void Run() {
    while (talk_ >= 0 || spawns_ >= 0 || !listeners_.empty()) {
      std::vector<pollfd> ready;
      for (int fd : listeners_) ready.push_back({fd, POLLIN, 0});
      ready.push_back({talk_, POLLIN, 0});  // a negative fd is left out by poll
      ready.push_back({spawns_, POLLIN, 0});
      if (poll(ready.data(), ready.size(), -1) < 0) continue;
      if (ready[ready.size() - 2].revents != 0) Answer();
      if (ready.back().revents != 0) TakeListener();
      for (std::size_t i = 0; i + 2 < ready.size(); ++i)
        if ((ready[i].revents & POLLIN) != 0)
          Decide(ready[i].fd);
        else if (ready[i].revents != 0)
          Drop(ready[i].fd);
    }
    _exit(0);
  }

 private:
  // The test lets the open held last through, or, at its end, every one.
  void Answer() {
    char allow = 0;
    if (read(talk_, &allow, 1) == 1) {
      if (!held_.empty()) LetThrough();
      return;
    }
    close(talk_);
    talk_ = -1;
    while (!held_.empty()) LetThrough();
  }

  void TakeListener() {
    const int listener = DescriptorMessage().Receive(spawns_);
    if (listener >= 0) {
      listeners_.push_back(listener);
      return;
    }
    close(spawns_);
    spawns_ = -1;
  }

  // Every program under this listener has ended.
  void Drop(int listener) {
    for (auto it = held_.begin(); it != held_.end();)
      if (it->Listener == listener) {
        if (it->Fd >= 0) close(it->Fd);
        it = held_.erase(it);
      } else {
        ++it;
      }
    close(listener);
    listeners_.erase(std::find(listeners_.begin(), listeners_.end(), listener));
  }

  void Decide(int listener) {
    seccomp_notif call{};
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) return;
    AskedOpen asked;
    const bool read = ReadAsked(call, asked);
    struct stat found {};
    const int follow = (asked.How.flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
    const bool gated = read && talk_ >= 0 && (asked.How.flags & O_PATH) == 0 &&
                       fstatat(asked.Base, asked.Name.c_str(), &found, follow) == 0 &&
                       found.st_dev == gated_.st_dev && found.st_ino == gated_.st_ino &&
                       ioctl(listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &call.id) == 0;
    if (gated) {
      Hold(listener, call, asked);
    } else {
      seccomp_notif_resp goOn{call.id, 0, 0, SECCOMP_USER_NOTIF_FLAG_CONTINUE};
      ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &goOn);
    }
    if (asked.Base >= 0) close(asked.Base);
  }

  void Hold(int listener, const seccomp_notif& call, const AskedOpen& asked) {
    const bool closeOnExec = (asked.How.flags & O_CLOEXEC) != 0;
    open_how how = asked.How;
    how.flags |= O_CLOEXEC;
    const int fd = asked.IsOpenat2
                       ? static_cast<int>(
                             syscall(SYS_openat2, asked.Base, asked.Name.c_str(), &how, sizeof how))
                       : openat(asked.Base, asked.Name.c_str(), static_cast<int>(how.flags),
                                static_cast<mode_t>(how.mode));
    held_.push_back({listener, call.id, fd, fd < 0 ? errno : 0, closeOnExec});
    const pid_t opener = static_cast<pid_t>(call.pid);
    (void)!write(talk_, &opener, sizeof opener);
  }

  void LetThrough() {
    const HeldOpen held = held_.back();
    held_.pop_back();
    if (held.Fd >= 0) {
      seccomp_notif_addfd given{held.Id, SECCOMP_ADDFD_FLAG_SEND, static_cast<__u32>(held.Fd), 0,
                                held.CloseOnExec ? static_cast<__u32>(O_CLOEXEC) : 0u};
      ioctl(held.Listener, SECCOMP_IOCTL_NOTIF_ADDFD, &given);
      close(held.Fd);
    } else {
      seccomp_notif_resp failed{held.Id, 0, -held.Error, 0};
      ioctl(held.Listener, SECCOMP_IOCTL_NOTIF_SEND, &failed);
    }
  }

  int talk_;
  int spawns_;
  struct stat gated_;
  std::vector<int> listeners_;
  std::vector<HeldOpen> held_;
};

// True when this machine lets a process filter its own opens so.
inline bool Works() {
  if (kArch == 0) return false;
  const pid_t probe = fork();
  if (probe == 0) _exit(WatchOpens() >= 0 ? 0 : 1);
  int status = 0;
  return probe > 0 && waitpid(probe, &status, 0) == probe && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Starts the watcher away from this process (so that it is no child to wait for), with
// no descriptor of the test's but its two ends.
inline bool StartWatcher(int talk, int spawns, const struct stat& gated) {
  const pid_t starter = fork();
  if (starter == 0) {
    if (fork() != 0) _exit(0);
    const int quiet = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(quiet, fd);
    const unsigned low = static_cast<unsigned>(std::min(talk, spawns));
    const unsigned high = static_cast<unsigned>(std::max(talk, spawns));
    close_range(3, low - 1, 0);
    close_range(low + 1, high - 1, 0);
    close_range(high + 1, ~0u, 0);
    Watcher(talk, spawns, gated).Run();
  }
  int status = 0;
  return starter > 0 && waitpid(starter, &status, 0) == starter && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace seccomp_gate

class SeccompGate {
 public:
  explicit SeccompGate(const std::string& path) {
    struct stat gated {};
    int talk[2];
    int spawns[2];
    if (stat(path.c_str(), &gated) != 0 || !seccomp_gate::Works() ||
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, talk) != 0)
      return;
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, spawns) != 0) {
      close(talk[0]);
      close(talk[1]);
      return;
    }
    const bool started = seccomp_gate::StartWatcher(talk[1], spawns[1], gated);
    close(talk[1]);
    close(spawns[1]);
    talk_ = talk[0];
    Spawns() = spawns[0];
    if (!started) Close();
  }
  ~SeccompGate() { Close(); }  // the watcher lets any open still held through
  SeccompGate(const SeccompGate&) = delete;
  SeccompGate& operator=(const SeccompGate&) = delete;

  bool Ready() const { return talk_ >= 0; }

  bool NextOpen(int timeoutMs) {
    pollfd ready{talk_, POLLIN, 0};
    pid_t opener = -1;
    if (poll(&ready, 1, timeoutMs) != 1 ||
        read(talk_, &opener, sizeof opener) != static_cast<ssize_t>(sizeof opener))
      return false;
    held_.push_back(opener);
    return true;
  }
  pid_t Opener() const { return held_.empty() ? -1 : held_.back(); }
  void Allow() {
    if (held_.empty()) return;
    const char allow = 1;
    (void)!write(talk_, &allow, 1);
    held_.pop_back();
  }

  // In a program being started, just before its exec: puts it under the gate living now.
  static void WatchThisProgram() {
    if (Spawns() < 0) return;
    const int listener = seccomp_gate::WatchOpens();
    if (listener < 0) return;
    DescriptorMessage().Send(Spawns(), listener);
    close(listener);
  }

 private:
  static int& Spawns() {
    static int spawns = -1;
    return spawns;
  }
  void Close() {
    if (talk_ >= 0) close(talk_);
    if (Spawns() >= 0) close(Spawns());
    talk_ = -1;
    Spawns() = -1;
  }

  int talk_ = -1;
  std::vector<pid_t> held_;
};
