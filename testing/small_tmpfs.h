// A small tmpfs mounted for one test, for real full-disk faults. Mounting needs root, the
// machine's or a namespace's of the test's own (testing/root_namespace.h); a test skips
// with a message when Mounted() is false.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/root_namespace.h"

class SmallTmpfs {
 public:
  explicit SmallTmpfs(int kilobytes) {
    if (!ActAsRoot()) return;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "langfiler-tmpfs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return path_; }
  static const char* SkipReason() {
    return "needs root, or a test process of its own (ctest) to be root of a user namespace, "
           "to mount a small tmpfs for a full disk";
  }

  // Takes every free page but sparePages with a filler file, so that the next writes
  // that need more than the spare pages fail with ENOSPC.
  void Fill(int sparePages = 0) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::filesystem::path spare = path_ / ".spare";
    std::ofstream(spare, std::ios::binary) << std::string(sparePages * page, 'S');
    std::FILE* filler = std::fopen((path_ / ".filler").c_str(), "wb");
    const std::string block(page, 'F');
    std::setvbuf(filler, nullptr, _IONBF, 0);
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
    std::filesystem::remove(spare);
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};
