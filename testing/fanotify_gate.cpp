// Opens a fanotify permission gate on one file and hands its descriptor over a Unix
// socket, for OpenGate. A program of its own, built for the machine that runs the tests,
// because qemu-user, which runs a cross build's tests, has no fanotify calls; reading
// the events and answering them are plain reads and writes, which it passes through.
//   fanotify_gate PATH SOCKET_FD
#include <fcntl.h>
#include <sys/fanotify.h>

#include <cstdio>
#include <cstdlib>

#include "testing/descriptor_message.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fanotify_gate PATH SOCKET_FD\n");
    return 2;
  }
  const int gate = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
  if (gate < 0 ||
      fanotify_mark(gate, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, argv[1]) != 0) {
    std::perror("fanotify_gate");
    return 1;
  }
  return DescriptorMessage().Send(std::atoi(argv[2]), gate) ? 0 : 1;
}
