#pragma once

// The shading values of one material for the duration of a render. Colours are red, green, blue
// floats nominally 0..1; nothing here is clamped.
//
// Parts and the ray tracer pass materials by copying them into caller-owned objects; the texture
// and plug-in steps of a hit change only that copy. Assignment copies exactly the fields below.
class NaRTMaterial {
public:
    NaRTMaterial() = default;
    NaRTMaterial(const NaRTMaterial&) = default;
    NaRTMaterial& operator=(const NaRTMaterial&) = default;
    virtual ~NaRTMaterial() = default;

    float ambientColor[3] = {0, 0, 0};
    float diffuseColor[3] = {0, 0, 0};
    float specularColor[3] = {0, 0, 0};
    float reflectionColor[3] = {1, 1, 1};
    float emissionColor[3] = {0, 0, 0};
    double shininess = 0;
    double opacity = 1;
    double reflectivity = 0;
    double refractiveIndex = 1;
    double emissionStrength = 0;
    double roughness = 0;
    bool castsShadow = true;
};
