// Stops every open of one file by another process until the test lets it through
// (a fanotify permission gate), so that a test can look at what that process holds at
// the moment it opens the file. Needs root; a test skips when Ready() is false.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <string>

class OpenGate {
 public:
  explicit OpenGate(const std::string& path)
      : fd_(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC)) {
    if (fd_ >= 0 && fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path.c_str()) != 0)
      Close();
  }
  ~OpenGate() { Close(); }  // lets any open still waiting through
  OpenGate(const OpenGate&) = delete;
  OpenGate& operator=(const OpenGate&) = delete;

  bool Ready() const { return fd_ >= 0; }
  static const char* SkipReason() { return "needs root and fanotify permission events"; }

  // Waits up to timeoutMs for the next open; true while it is held at the gate.
  bool NextOpen(int timeoutMs) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) != 1) return false;
    return read(fd_, &event_, sizeof event_) >= static_cast<ssize_t>(FAN_EVENT_METADATA_LEN);
  }
  // Lets the open held at the gate go on.
  void Allow() {
    fanotify_response response{event_.fd, FAN_ALLOW};
    (void)!write(fd_, &response, sizeof response);
    if (event_.fd >= 0) close(event_.fd);
    event_.fd = -1;
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_;
  fanotify_event_metadata event_{};
};
