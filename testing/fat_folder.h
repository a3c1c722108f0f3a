// A small FAT file system mounted for one test: a FAT stick or partition, where files
// carried over from DOS may live, keeps no Unix owners or modes. The kernel's vfat is
// used where it has one, else fusefat (which also mounts in a user namespace of the
// test's own, testing/root_namespace.h); a test skips when Mounted() is false.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/root_namespace.h"

class FatFolder {
 public:
  FatFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "langfiler-fat-XXXXXX").string();
    if (!ActAsRoot() || mkdtemp(pattern.data()) == nullptr) return;
    base_ = pattern;
    const std::string image = (base_ / "fat.img").string();
    const std::string path = Path().string();
    std::filesystem::create_directory(Path());
    // mkfs.vfat is in /usr/sbin, which an account's own PATH often leaves out.
    if (!Run("truncate -s 4M " + image + " && PATH=\"$PATH:/usr/sbin:/sbin\" mkfs.vfat " + image))
      return;
    if (Run("mount -o loop " + image + " " + path)) {
      unmount_ = "umount " + path;
    } else if (Run("fusefat -o rw+ " + image + " " + path)) {
      unmount_ = "fusermount -u " + path;
    }
  }
  ~FatFolder() {
    if (Mounted()) Run(unmount_);
    std::error_code ignored;
    if (!base_.empty()) std::filesystem::remove_all(base_, ignored);
  }
  FatFolder(const FatFolder&) = delete;
  FatFolder& operator=(const FatFolder&) = delete;

  bool Mounted() const { return !unmount_.empty(); }
  std::filesystem::path Path() const { return base_ / "mounted"; }
  static const char* SkipReason() {
    return "needs root or a test process of its own (ctest), dosfstools and the kernel's vfat or "
           "fusefat";
  }

 private:
  static bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }

  std::filesystem::path base_;
  std::string unmount_;
};
