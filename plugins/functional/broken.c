/* Libraries the loader must turn away (or accept without being able to attach them), built once
 * per define:
 * - BROKEN_NO_LINK: every entry point but vfm_link;
 * - BROKEN_VERSION: reports version 1.1;
 * - BROKEN_DUPLICATE: a second library under the key of the noise effect;
 * - BROKEN_NO_SETUP: accepted, listed, but without vfm_setup. */
#include "common.h"

VF_EXPORT void vfm_getVersion(int* major, int* minor) {
    *major = 1;
#ifdef BROKEN_VERSION
    *minor = 1;
#else
    *minor = 0;
#endif
}

VF_EXPORT void vfm_getName(const char16_t** name, const char16_t** key) {
#if defined(BROKEN_NO_LINK)
    *name = u"リンクなし";
    *key = u"velmora.broken.nolink";
#elif defined(BROKEN_VERSION)
    *name = u"版違い";
    *key = u"velmora.broken.version";
#elif defined(BROKEN_DUPLICATE)
    *name = u"重複ノイズ";
    *key = u"velmora.noise";
#else
    *name = u"設定なし";
    *key = u"velmora.broken.nosetup";
#endif
}

#ifndef BROKEN_NO_LINK
VF_EXPORT void vfm_link(void* host) {
    (void)host;
}
#endif

#ifndef BROKEN_NO_SETUP
VF_EXPORT unsigned char vfm_setup(void** settings, int* size, int index, int left, int top,
                                  int width, int height) {
    (void)settings, (void)size, (void)index, (void)left, (void)top, (void)width, (void)height;
    return 0;
}
#endif

VF_EXPORT void vfm_getCrossMaterial(void* record) {
    (void)record;
}
