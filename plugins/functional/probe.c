/* A library whose answers come from the environment, for the loader's acceptance tests:
 * VELMORA_PROBE_MINOR (version 1.minor), VELMORA_PROBE_NAME_UNITS and VELMORA_PROBE_KEY_UNITS
 * (lengths of a display name and key made of 'a'; "null" gives a null string). The key defaults
 * to "velmora.probe". */
#include <stdlib.h>
#include <string.h>

#include "common.h"

/* The strings handed out stay the library's own (the host copies them); they are freed when the
 * host unloads the library, which otherwise loses them with the library's data. */
static char16_t* made[2];

__attribute__((destructor)) static void release_made(void) {
    free(made[0]);
    free(made[1]);
    made[0] = made[1] = 0;
}

static const char16_t* text(const char* variable, const char16_t* fallback, int slot) {
    const char* v = getenv(variable);
    if (!v) return fallback;
    if (strcmp(v, "null") == 0) return 0;
    const long n = atol(v);
    free(made[slot]);
    made[slot] = (char16_t*)malloc(sizeof(char16_t) * (size_t)(n + 1));
    for (long i = 0; i < n; ++i) made[slot][i] = u'a';
    made[slot][n] = 0;
    return made[slot];
}

VF_EXPORT void vfm_getVersion(int* major, int* minor) {
    const char* m = getenv("VELMORA_PROBE_MINOR");
    *major = 1;
    *minor = m ? atoi(m) : 0;
}

VF_EXPORT void vfm_getName(const char16_t** name, const char16_t** key) {
    *name = text("VELMORA_PROBE_NAME_UNITS", u"プローブ", 0);
    *key = text("VELMORA_PROBE_KEY_UNITS", u"velmora.probe", 1);
}

VF_EXPORT void vfm_link(void* host) {
    (void)host;
}

VF_EXPORT unsigned char vfm_setup(void** settings, int* size, int index, int left, int top,
                                  int width, int height) {
    (void)settings, (void)size, (void)index, (void)left, (void)top, (void)width, (void)height;
    return 0;
}
