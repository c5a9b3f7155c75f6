// Linked into the test only in the ASan build (see CMakeLists.txt).
//
// Qt 5's offscreen platform never frees the screen it creates, so every run would end in a
// leak report from Qt's own start-up. Full stacks let the suppression name exactly that
// start-up path and nothing of ours. The sanitizer runtime looks the hooks up dynamically, so
// they must stay visible although the tree hides symbols by default.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
