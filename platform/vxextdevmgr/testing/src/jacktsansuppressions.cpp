// libjack is not built with ThreadSanitizer, and its lock-free ring buffers (RtMidi's JACK
// output queue) order their threads with fences TSan cannot see: reports from inside them are
// noise. Nothing of ours is suppressed.

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:jack_ringbuffer_\n";
}
#endif
