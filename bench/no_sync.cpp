// Loaded with LD_PRELOAD, makes fsync and fdatasync return at once: what a run costs
// without its syncs, for the durability benchmark only. The names are libc's.
extern "C" {
// NOLINTNEXTLINE(readability-identifier-naming)
int fsync(int) {
  return 0;
}
// NOLINTNEXTLINE(readability-identifier-naming)
int fdatasync(int) {
  return 0;
}
}
