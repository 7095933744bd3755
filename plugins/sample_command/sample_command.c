#include <stdio.h>
#include <stdlib.h>

/* The command plug-in entry point: no arguments, result ignored by the host. */
__attribute__((visibility("default"))) void nfc_execute(void) {
    const char* log = getenv("VELMORA_SAMPLE_PLUGIN_LOG");
    if (!log) return;
    FILE* f = fopen(log, "a");
    if (!f) return;
    fputs("nfc_execute\n", f);
    fclose(f);
}
