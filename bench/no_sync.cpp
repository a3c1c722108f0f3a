// Loaded with LD_PRELOAD, makes fsync and fdatasync return at once: what a run costs
// without its syncs, for the durability benchmark only.
extern "C" int fsync(int) {
  return 0;
}
extern "C" int fdatasync(int) {
  return 0;
}
