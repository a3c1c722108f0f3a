// Another process that holds a lock on a file until told to let go, for the tests of
// exclusive opens.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// FlockCommand runs util-linux flock(1), as a sysop's script would.
enum class LockKind { FlockCommand, Flock, Ofd, Posix };

// For the names of tests run under each kind.
inline std::string LockKindName(const ::testing::TestParamInfo<LockKind>& info) {
  static const char* const kNames[] = {"FlockCommand", "Flock", "Ofd", "Posix"};
  return kNames[static_cast<int>(info.param)];
}

class LockHolder {
 public:
  LockHolder(const std::string& path, LockKind kind) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      close(ready[0]);
      if (kind == LockKind::FlockCommand) {
        dup2(ready[1], STDOUT_FILENO);
        execlp("flock", "flock", "-n", "-o", path.c_str(), "sh", "-c", "echo y; exec sleep 600",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      int fd = open(path.c_str(), O_RDWR);
      bool locked = fd >= 0 && Lock(fd, kind);
      char answer = locked ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    locked_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Locked() const { return locked_; }
  // Ends the holder; its locks go with it.
  void Release() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static bool Lock(int fd, LockKind kind) {
    if (kind == LockKind::Flock) return flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, kind == LockKind::Ofd ? F_OFD_SETLK : F_SETLK, &lock) == 0;
  }

  pid_t pid_ = -1;
  bool locked_ = false;
};
