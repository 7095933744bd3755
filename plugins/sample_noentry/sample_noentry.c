/* Exports something, but not nfc_execute. */
__attribute__((visibility("default"))) int sample_noentry_version(void) {
    return 1;
}
