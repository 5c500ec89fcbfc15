// Leak checking in the sanitizer build: fontconfig keeps its caches for the
// life of the process (the test programs' QApplication is never destroyed),
// and those blocks are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
