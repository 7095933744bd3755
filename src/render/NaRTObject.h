#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"

class Na3DViewMaterial;
class NaRTExtraData;
class NaRTMaterial;

// A light colour as the light lists carry it: red, green, blue floats.
struct NaRTLightColor {
    float c[3];
};

// The light arriving at one hit, as four parallel lists with one entry per incoming light: the
// vector from the hit toward the light (not normalised), its unit direction, its colour after
// shadows, and a flag (set for parallel lights and photon estimates) handed to plug-ins.
struct NaRTLightLists {
    std::vector<Na3DPoint> vectors;
    std::vector<Na3DPoint> directions;
    std::vector<NaRTLightColor> colors;
    std::vector<unsigned char> flags;

    void clear() {
        vectors.clear();
        directions.clear();
        colors.clear();
        flags.clear();
    }
    size_t size() const { return vectors.size(); }
    void push(const Na3DPoint& v, const Na3DPoint& d, const float* color, bool flag) {
        vectors.push_back(v);
        directions.push_back(d);
        colors.push_back(NaRTLightColor{{color[0], color[1], color[2]}});
        flags.push_back(flag ? 1 : 0);
    }
};

// A ray-tracing part: what the ray tracer sees of a figure (or of a piece of one). The ray
// tracer asks parts for hits, shadow crossings, reflected light and volume effects and never
// looks at the document's figures itself.
//
// Conventions: points and vectors are world coordinates; colours are three doubles, red, green,
// blue, nominally 0..1 and never clamped; outputs are written only when an operation reports
// success. Every worker thread calls the same parts at once: the operations read the part, its
// figure and the render-time materials and write only their caller's outputs.
//
// The virtual operations are in the fixed slot order (the first four are Na3DFigure's).
class NaRTObject : public Na3DFigure {
public:
    ~NaRTObject() override = default;
    // Parts are built in world coordinates and are not moved; kinds that forward to their
    // figure's geometry say so.
    bool transform(const Na3DTMatrix& m) override = 0;
    using Na3DFigure::getBoundingBox;
    // The world box of the part (max x, y, z, min x, y, z): where it enters the acceleration
    // structures.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override = 0;

    // True for parts a straight line can cross more than once; the shadow test asks such a part
    // again just beyond each crossing.
    virtual bool isSolid() const = 0;

    // The segment origin + t * segment (t = 1 reaches the light). On entry t is the smallest
    // parameter a solid part may report (non-solid parts ignore it); on a crossing t receives
    // its parameter, the normals and the refractive index there are written, and `color` (the
    // light passed so far) is filtered through the surface. lightColor and lightFlag go to the
    // plug-ins only; angleSwitch and angleFactor are the angle-dependent transmission setting.
    virtual bool intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                    Na3DPoint& geometricNormal, double& refractiveIndex,
                                    const Na3DPoint& origin, const Na3DPoint& segment,
                                    const Na3DPoint& lightDirection, const float* lightColor,
                                    unsigned char lightFlag, unsigned char angleSwitch,
                                    const double* angleFactor) const = 0;

    // The ray origin + t * direction (t >= 0; a distance for a unit direction). On a hit: t, the
    // shading normal (interpolated, bumped or changed by a plug-in; not renormalised unless a
    // bump applies), the unit geometric normal, the material at the hit (a copy of the render-time
    // material after textures and plug-ins) and, for kinds that need it, new extra data the
    // caller owns. Normals need not face the ray.
    virtual bool intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                           NaRTMaterial& material, NaRTExtraData*& extra, const Na3DPoint& origin,
                           const Na3DPoint& direction) const = 0;

    // Adds to `color` the light the surface reflects at a hit toward the viewer, from the light
    // lists, the ambient light (three floats) and the material and extra data of the hit.
    virtual void addDirectLight(double* color, const Na3DPoint& hitPoint,
                                const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
                                const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection,
                                const NaRTMaterial& material, const float* ambientLight,
                                NaRTExtraData* extra) const = 0;

    // The source figure's material; kinds without a single material return noMaterial().
    virtual Na3DViewMaterial* getMaterial() const = 0;
    virtual bool castsShadows() const = 0;

    // Parts that are one flat triangle: the corners (x, y, z of each) and the plane (a, b, c, d)
    // with (a, b, c) = (p2 - p1) x (p0 - p2) and d = -(a x0 + b y0 + c z0).
    virtual bool isTriangle() const = 0;
    virtual bool getTriangle(double* corners, double* plane) const = 0;

    // Whether a functional material of the part's material provides the volume entries.
    virtual bool hasVolumeEffect() const = 0;
    virtual bool hasVolumeShadow() const = 0;
    // Lets the plug-ins change a ray's colour and alpha (three doubles each) along a stretch
    // inside the part's volume; `changed` is or-ed with the plug-ins' change flag.
    virtual void applyVolumeEffect(double* color, double* alpha, bool& changed,
                                   const NaRTObject* other, const Na3DPoint& hitPoint,
                                   const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                                   const Na3DPoint& origin, const Na3DPoint& direction,
                                   NaRTExtraData* extra) const = 0;
    // The same for a stretch of a shadow segment: absorption (three doubles) in/out.
    virtual void applyVolumeShadow(double* absorption, bool& changed, const NaRTObject* other,
                                   const Na3DPoint& crossingPoint, const Na3DPoint& shadingNormal,
                                   const Na3DPoint& geometricNormal, const float* lightColor,
                                   const Na3DPoint& previousPoint, const Na3DPoint& lightTravel,
                                   unsigned char flag) const = 0;

    // intersect and intersectShadowRay for a triangle part whose last corner (x, y, z as
    // getTriangle gives it) the caller already holds: the acceleration grid's walk hands it from
    // the record it has just tested. A kind that reads its corners elsewhere ignores it.
    virtual bool intersectTriangle(const double* lastCorner, double& t, Na3DPoint& shadingNormal,
                                   Na3DPoint& geometricNormal, NaRTMaterial& material,
                                   NaRTExtraData*& extra, const Na3DPoint& origin,
                                   const Na3DPoint& direction) const {
        (void)lastCorner;
        return intersect(t, shadingNormal, geometricNormal, material, extra, origin, direction);
    }
    virtual bool intersectShadowTriangle(const double* lastCorner, double* color, double& t,
                                         Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                         double& refractiveIndex, const Na3DPoint& origin,
                                         const Na3DPoint& segment, const Na3DPoint& lightDirection,
                                         const float* lightColor, unsigned char lightFlag,
                                         unsigned char angleSwitch,
                                         const double* angleFactor) const {
        (void)lastCorner;
        return intersectShadowRay(color, t, shadingNormal, geometricNormal, refractiveIndex, origin,
                                  segment, lightDirection, lightColor, lightFlag, angleSwitch,
                                  angleFactor);
    }

    // Where the segments toward the lights start for a hit at `hitPoint` met by a ray along
    // `direction`: the hit itself, or (a triangle shaded with normals interpolated from its
    // corners, hit from the side they face) the point above it on the smooth surface those
    // normals describe. From the flat facet, a point whose smooth normal still faces a light
    // would be shadowed by the facets around it, in patches of the facets' shape along the
    // edge of the light.
    virtual Na3DPoint shadowOrigin(const Na3DPoint& hitPoint, const Na3DPoint& direction) const {
        (void)direction;
        return hitPoint;
    }

    // The normal of the surface the part stands for at a hit, before any bump: for a triangle
    // shaded with normals interpolated from its corners, the interpolated normal (not brought
    // to unit length); false for a part whose geometric normal is that normal. Light that
    // varies slowly over the surface (the irradiance cache) is judged against it, so that it
    // does not change from facet to facet.
    virtual bool surfaceNormal(Na3DPoint& normal, const Na3DPoint& hitPoint) const {
        (void)normal;
        (void)hitPoint;
        return false;
    }

    // The value that stands for "no single material": never equal to a real material, only
    // compared.
    static Na3DViewMaterial* noMaterial() {
        return reinterpret_cast<Na3DViewMaterial*>(static_cast<intptr_t>(-1));
    }
};
