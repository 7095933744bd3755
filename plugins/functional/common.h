/* Small helpers shared by the sample functional plug-ins. */
#ifndef VELMORA_SAMPLE_COMMON_H
#define VELMORA_SAMPLE_COMMON_H

#include <dlfcn.h>
#include <math.h>
#include <uchar.h>

#include "velmora_functional.h"

/* Resolves a host function by name from the module handle handed to the link entry. */
static inline void* vfHost(void* host, const char* name) {
    return host ? dlsym(host, name) : 0;
}

static inline float vfClamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

static inline double vfDot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/* The host's own local lighting: diffuse and Blinn specular of every light plus the ambient
 * term, weighted by the opacity as the host does. */
static inline void vfLocalLighting(VfBrdf* r, const float* diffuse) {
    const double alpha = r->values[1];
    const double shininess = r->values[0] < 1.0 ? 1.0 : r->values[0];
    for (int i = 0; i < r->lightCount; ++i) {
        const double* l = r->lightDirections + 3 * i;
        const float* c = r->lightColors + 3 * i;
        const double nl = vfDot(r->normal, l);
        if (nl <= 0) continue;
        double h[3] = {l[0] - r->rayDirection[0], l[1] - r->rayDirection[1],
                       l[2] - r->rayDirection[2]};
        const double hl = sqrt(vfDot(h, h));
        const double s = hl > 0 ? vfDot(r->normal, h) / hl : 0;
        const double spec = s > 0 ? pow(s, shininess) : 0;
        for (int k = 0; k < 3; ++k)
            r->color[k] += (float)(c[k] * (alpha * nl * diffuse[k] + spec * r->specular[k]));
    }
    for (int k = 0; k < 3; ++k) r->color[k] += (float)(r->ambientLight[k] * alpha * r->ambient[k]);
}

#endif
