#pragma once

#include <vector>

#include "render/NaRTMaterial.h"

class Na3DViewMaterial;

// The render-time values of one document material. The render driver makes one per document
// material when a render starts and stores it in the material's m_renderMaterial; parts reach it
// through that pointer while the render runs.
class Na3DVRTMaterial : public NaRTMaterial {
public:
    // Packed colours become floats (each byte times the float 1/255), shininess and alpha are
    // widened (alpha becomes the opacity), the rest is copied. The functional-material entries
    // the material's instances provide are noted from the installed plug-in host.
    explicit Na3DVRTMaterial(Na3DViewMaterial* source);

    // Makes one for every material and stores it in the material's m_renderMaterial.
    static void attachAll(const std::vector<Na3DViewMaterial*>& materials);
    // Deletes the render-time values of every material and clears the pointers.
    static void detachAll(const std::vector<Na3DViewMaterial*>& materials);

    Na3DViewMaterial* sourceMaterial;  // not owned
    // Bit e set when some functional material of the source provides entry e
    // (NaFunctionalEntry).
    unsigned entryMask = 0;
};
