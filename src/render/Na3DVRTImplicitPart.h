#pragma once

#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTSimpleObject.h"

class CTalvixDoc;

// What a metaball hit hands back for its shading: the figures of the factors that contribute
// there and their field weights. Frees both arrays.
class Na3DVRTImplicitPartExtraData : public NaRTExtraData {
public:
    Na3DVRTImplicitPartExtraData(Na3DViewFigureBase** f, double* w, int n)
        : factors(f), weights(w), factorCount(n) {}
    ~Na3DVRTImplicitPartExtraData() override {
        delete[] factors;
        delete[] weights;
    }
    Na3DViewFigureBase** factors;
    double* weights;
    int factorCount;
};

// One cell of the document's metaball polygoniser as a part: rays meet the exact implicit
// surface inside the cell (widened by 0.15 cell sizes), and a hit is shaded from the materials
// of the factors that contribute there, blended by their field weights (one material's
// plug-ins run once when every factor shares it).
class Na3DVRTImplicitPart : public NaRTSurfaceObject {
public:
    using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;

    Na3DVRTImplicitPart(Manager* polygonizer, const Manager::Voxel* cell, CTalvixDoc* document);

    bool transform(const Na3DTMatrix& m) override;
    using NaRTSurfaceObject::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                            Na3DPoint& geometricNormal, double& refractiveIndex,
                            const Na3DPoint& origin, const Na3DPoint& segment,
                            const Na3DPoint& lightDirection, const float* lightColor,
                            unsigned char lightFlag, unsigned char angleSwitch,
                            const double* angleFactor) const override;
    bool intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                   NaRTMaterial& material, NaRTExtraData*& extra, const Na3DPoint& origin,
                   const Na3DPoint& direction) const override;
    bool isSolid() const override { return false; }
    void addDirectLight(double* color, const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                        const NaRTLightLists& lights, const Na3DPoint& rayOrigin,
                        const Na3DPoint& rayDirection, const NaRTMaterial& material,
                        const float* ambientLight, NaRTExtraData* extra) const override;
    Na3DViewMaterial* getMaterial() const override { return noMaterial(); }
    bool castsShadows() const override { return true; }

    Manager* polygonizer;
    const Manager::Voxel* cell;
    CTalvixDoc* document;

private:
    // The crossing with its factors' figures; false for none.
    bool cross(double& t, Na3DPoint& normal, Na3DViewFigureBase**& figures, double*& weights,
               int& count, const Na3DPoint& origin, const Na3DPoint& direction) const;
};
