#pragma once

#include <cstdint>

// The values OpenGL display uses. Packed colours are 0x00BBGGRR.
class NaOpenGLMaterial {
public:
    NaOpenGLMaterial() = default;
    NaOpenGLMaterial(const NaOpenGLMaterial&) = default;
    // Copies exactly the six display values.
    NaOpenGLMaterial& operator=(const NaOpenGLMaterial&) = default;
    virtual ~NaOpenGLMaterial() = default;

    uint32_t m_ambientColor = 0;
    uint32_t m_diffuseColor = 0;
    uint32_t m_specularColor = 0;
    uint32_t m_emissionColor = 0;
    float m_shininess = 0.0f;
    float m_opacity = 1.0f;
};
