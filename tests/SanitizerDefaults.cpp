// Linked into every test. Under LeakSanitizer, leaks inside system libraries that our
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
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
