#pragma once

#include "foundation/Na3DPoint.h"
#include "render/NaFunctionalMaterialHost.h"

class Na3DViewMaterial;
class NaRTMaterial;
struct NaRTLightLists;

// The functional-material protocol of a hit, shared by every part kind: which material governs
// the hit, whether its instances provide an entry, and the filling of one record, the calls of
// every instance in order on it and the copying back of its in/out fields.
//
// The box of a record's header is given as max x, y, z, min x, y, z (the order of the system's
// boxes); the header stores it as minimum then maximum.
namespace NaRTPluginCalls {

// The render-time values of a material: the ones the render driver attached, or defaults for a
// null material or one without them (a part made outside a render).
const NaRTMaterial& renderMaterial(const Na3DViewMaterial* material);

// Whether some functional material of `material` provides the entry (false for null, for
// NaRTObject::noMaterial() and while no plug-in host is installed).
bool provides(const Na3DViewMaterial* material, NaFunctionalEntry entry);

// vfm_getCrossMaterial: false when an instance set the discard flag (the crossing is rejected;
// the working values are then unchanged). Otherwise the shading normal and every material value
// but the reflection colour come back from the record.
bool crossMaterial(const Na3DViewMaterial* governing, const double* box, const Na3DPoint& hitPoint,
                   const Na3DPoint& origin, const Na3DPoint& direction, Na3DPoint& shadingNormal,
                   NaRTMaterial& material);

// vfm_getLightCrossParams: the shading normal, diffuse colour, opacity, refractive index and
// transmitted colour come back. `values` holds the governing material's render-time values.
void lightCross(const Na3DViewMaterial* governing, const double* box, const Na3DPoint& hitPoint,
                const NaRTMaterial& values, const Na3DPoint& origin, const Na3DPoint& segment,
                const float* lightColor, unsigned char lightFlag, Na3DPoint& shadingNormal,
                float* diffuse, double& opacity, double& refractiveIndex, double* transmitted);

// vfm_brdf: the plug-ins alone produce the reflected colour, starting from `color`.
void brdf(const Na3DViewMaterial* governing, const double* box, double* color,
          const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
          const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection, const NaRTMaterial& material,
          const float* ambientLight);

// vfm_getVolumeEffect / vfm_getVolumeShadow: colours come back, `changed` is or-ed with each
// call's change flag. sameMaterial is computed by the caller.
void volumeEffect(const Na3DViewMaterial* governing, const double* box, double* color,
                  double* alpha, bool& changed, bool sameMaterial, const Na3DPoint& hitPoint,
                  const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                  const Na3DPoint& origin, const Na3DPoint& direction);
void volumeShadow(const Na3DViewMaterial* governing, const double* box, double* absorption,
                  bool& changed, bool sameMaterial, const Na3DPoint& crossingPoint,
                  const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                  const float* lightColor, const Na3DPoint& previousPoint,
                  const Na3DPoint& lightTravel, unsigned char flag);

}  // namespace NaRTPluginCalls
