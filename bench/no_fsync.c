/* For bench/save_storm.py only: fsync and fdatasync that return at once, preloaded into the
   editor to tell the cost of making a save durable from the rest of it. Never installed. */
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
