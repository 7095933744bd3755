#pragma once

#include "render/NaRTObject.h"

class Na3DViewFigureBase;

// A part made from one document figure, which it reads (geometry, display values, material) at
// hit time; one part class per figure kind. This base holds the figure and the behaviour the
// kinds share: the default reflection (the figure material's vfm_brdf plug-ins, else
// Blinn-Phong), the default filter of light passing through a surface, the figure's material and
// shadow flag, and the volume entries of the figure's material (or of a sub-material of the part,
// see pluginMaterial).
class NaRTSimpleObject : public NaRTObject {
public:
    explicit NaRTSimpleObject(Na3DViewFigureBase* figure) : m_figure(figure) {}
    NaRTSimpleObject(const NaRTSimpleObject&) = delete;
    NaRTSimpleObject& operator=(const NaRTSimpleObject&) = delete;

    Na3DViewFigureBase* sourceFigure() const { return m_figure; }
    // The material that governs the shading of this part's hits: the figure's, or a
    // sub-material where the kind has one (a mesh triangle's, a subdivision face's). A hit
    // inside a part reference is shaded with it.
    virtual Na3DViewMaterial* shadingMaterial() const { return getMaterial(); }

    // Most kinds do not move their figure.
    bool transform(const Na3DTMatrix& m) override;
    void addDirectLight(double* color, const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                        const NaRTLightLists& lights, const Na3DPoint& rayOrigin,
                        const Na3DPoint& rayDirection, const NaRTMaterial& material,
                        const float* ambientLight, NaRTExtraData* extra) const override;
    Na3DViewMaterial* getMaterial() const override;
    bool castsShadows() const override;
    bool isTriangle() const override { return false; }
    bool getTriangle(double* corners, double* plane) const override;
    bool hasVolumeEffect() const override;
    bool hasVolumeShadow() const override;
    void applyVolumeEffect(double* color, double* alpha, bool& changed, const NaRTObject* other,
                           const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                           const Na3DPoint& geometricNormal, const Na3DPoint& origin,
                           const Na3DPoint& direction, NaRTExtraData* extra) const override;
    void applyVolumeShadow(double* absorption, bool& changed, const NaRTObject* other,
                           const Na3DPoint& crossingPoint, const Na3DPoint& shadingNormal,
                           const Na3DPoint& geometricNormal, const float* lightColor,
                           const Na3DPoint& previousPoint, const Na3DPoint& lightTravel,
                           unsigned char flag) const override;

    // The default transmission through a surface: an opacity above 0.9999 stops the light;
    // otherwise each channel is multiplied by diffuse x (1 - opacity), and with the angle switch
    // on also by |N . L| raised to (refractiveIndex - 1) x angleFactor.
    static void filterTransmittedLight(double* color, const Na3DPoint& shadingNormal,
                                       const Na3DPoint& lightDirection, const float* diffuse,
                                       double opacity, double refractiveIndex,
                                       unsigned char angleSwitch, const double* angleFactor);
    // The default reflection: per light with N . L >= 0 the diffuse term (scaled by the
    // opacity) and, when the specular colour is not black, the Blinn-Phong highlight with the
    // exponent max(shininess, 1); then the ambient term (scaled by the opacity below 0.99995).
    static void addBlinnPhongLight(double* color, const Na3DPoint& shadingNormal,
                                   const NaRTLightLists& lights, const Na3DPoint& rayDirection,
                                   const NaRTMaterial& material, const float* ambientLight);

protected:
    // The end of a shadow test for a kind whose surface holds no texture: the segment crosses
    // at hitT with the normal n. The material's values, changed by its light-crossing plug-ins
    // (which may also turn the normal), filter the light passed so far (`color`); then t, the
    // normals (the geometric one is n as given) and the refractive index are written.
    void passShadowCrossing(double hitT, Na3DPoint n, const Na3DPoint& origin,
                            const Na3DPoint& segment, const Na3DPoint& lightDirection,
                            const float* lightColor, unsigned char lightFlag,
                            unsigned char angleSwitch, const double* angleFactor, double* color,
                            double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                            double& refractiveIndex) const;
    // The source figure's own box (max x, y, z, min x, y, z).
    void getFigureBox(double* box) const;
    // The box written into the plug-in records of the volume entries; the figure's box unless a
    // kind says otherwise.
    virtual void getPluginBox(double* box) const { getFigureBox(box); }
    // The material whose plug-ins reflect the light (addDirectLight) and answer the volume
    // entries: the figure's, unless a kind's parts have sub-materials of their own. Another part
    // shares the volume when its material is this part's getMaterial.
    virtual Na3DViewMaterial* pluginMaterial() const;

    Na3DViewFigureBase* m_figure;  // not owned
};

// A part whose hits have no volume: the volume entries of its material are never asked (texts,
// part references, whose nested parts answer for themselves, and metaball cells).
class NaRTSurfaceObject : public NaRTSimpleObject {
public:
    using NaRTSimpleObject::NaRTSimpleObject;

    bool hasVolumeEffect() const override { return false; }
    bool hasVolumeShadow() const override { return false; }
    void applyVolumeEffect(double*, double*, bool&, const NaRTObject*, const Na3DPoint&,
                           const Na3DPoint&, const Na3DPoint&, const Na3DPoint&, const Na3DPoint&,
                           NaRTExtraData*) const override {}
    void applyVolumeShadow(double*, bool&, const NaRTObject*, const Na3DPoint&, const Na3DPoint&,
                           const Na3DPoint&, const float*, const Na3DPoint&, const Na3DPoint&,
                           unsigned char) const override {}
};
