// Linked into every test and, in a sanitizer build, into the programs that tests start
// (velor, velor-demo, velor-cli and the tests' own child programs), so that a child reports
// by the same rules as its test. Under LeakSanitizer, leaks inside system libraries that our
// code cannot free are not counted: fontconfig keeps its configuration for the life of
// the process. Without the sanitizer this function is never called.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Under ThreadSanitizer, Qt is not built with the sanitizer: its own locks (the event
// queue's futex mutex, the thread pool's queue that image conversion uses) are
// invisible, so the memory Qt moves, allocates and frees under them looks like races.
// The same holds for GLib, on which Qt's event loops run (a thread's loop wakes through
// an event file that GLib writes and closes under its own locks).
// Only what Qt Core, Qt Gui and GLib do through the sanitizer's interceptors is left out;
// every access of our own code stays checked, so a report that touches it fails the test.
// Qt's implicitly shared data (a QString handed to another thread) is counted with
// atomics that are checked where our code releases a reference but not inside Qt, so
// when Qt itself drops the last reference and frees the data, the earlier release on the
// other thread looks like a race with the free. A race on the string object itself (its
// pointer read and written from two threads) is still reported: it is not inside the
// reference count's release.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:QArrayData::deref\n";
}
