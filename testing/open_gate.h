// Stops every open of one file or folder by another process until the test lets it through
// (a fanotify permission gate), so that a test can look at what that process holds at
// the moment it opens the file. As root the gate is fanotify's, made by the
// fanotify_gate program (FANOTIFY_GATE), which also runs where the tests run under
// qemu-user; where fanotify is refused (any other account) it holds the programs the test starts
// while it lives (testing/seccomp_gate.h). A test skips when Ready() is false.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/descriptor_message.h"
#include "testing/seccomp_gate.h"

extern char** environ;

class OpenGate {
 public:
  explicit OpenGate(const std::string& path) : fd_(Receive(path)) {
    if (fd_ < 0) watcher_.emplace(path);
  }
  ~OpenGate() { Close(); }  // lets any open still waiting through
  OpenGate(const OpenGate&) = delete;
  OpenGate& operator=(const OpenGate&) = delete;

  bool Ready() const { return fd_ >= 0 || (watcher_ && watcher_->Ready()); }
  static const char* SkipReason() {
    return "needs fanotify permission events (root) or seccomp user notification";
  }

  // Waits up to timeoutMs for the next open; true while it is held at the gate. Opens
  // held before it stay held.
  bool NextOpen(int timeoutMs) {
    if (watcher_) return watcher_->NextOpen(timeoutMs);
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) != 1) return false;
    fanotify_event_metadata event{};
    if (read(fd_, &event, sizeof event) < static_cast<ssize_t>(FAN_EVENT_METADATA_LEN))
      return false;
    held_.push_back(event);
    return true;
  }
  // The process whose open is held last at the gate.
  pid_t Opener() const {
    if (watcher_) return watcher_->Opener();
    return held_.empty() ? -1 : held_.back().pid;
  }
  // Lets the open held last at the gate go on.
  void Allow() {
    if (watcher_) return watcher_->Allow();
    if (held_.empty()) return;
    fanotify_response response{held_.back().fd, FAN_ALLOW};
    (void)!write(fd_, &response, sizeof response);
    if (held_.back().fd >= 0) close(held_.back().fd);
    held_.pop_back();
  }

 private:
  // The gate's descriptor from fanotify_gate, or -1.
  static int Receive(const std::string& path) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    std::string program = FANOTIFY_GATE;
    std::string socket = std::to_string(pair[1]);
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), socket.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) == 0;
    close(pair[1]);
    int gate = -1;
    if (spawned) {
      gate = DescriptorMessage().Receive(pair[0]);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    close(pair[0]);
    return gate;
  }

  void Close() {
    while (!held_.empty()) Allow();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_;
  std::vector<fanotify_event_metadata> held_;
  std::optional<SeccompGate> watcher_;
};
