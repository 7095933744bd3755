#pragma once

// Small real draw objects and helpers shared by the view tests.

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "support/NaFramePixels.h"
#include "view/NaOpenGLFrame.h"

// Flat-coloured triangles, one element each, drawn unlit in the first pass.
class TestTriangles : public NaOpenGLFrame_DrawObject {
public:
    TestTriangles(int mode, uint32_t color) : color(color) { m_mode = mode; }

    void add(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
        points.push_back(a);
        points.push_back(b);
        points.push_back(c);
    }
    int getElementCount() override { return static_cast<int>(points.size() / 3); }
    bool isSelected() override { return selected; }

    void drawElement(int* cost, int index, bool wireframe, bool sel, bool secondPass,
                     NaOpenGLFrame* frame) override {
        (void)wireframe;
        ++calls;
        // What the frame was asking of its pass as this element began.
        if (frame->lockCount() != 0) ++callsWhileLocked;
        if (frame->isAbortRequested()) ++callsWhileAborting;
        if (secondPass) {
            ++secondPassCalls;
            return;
        }
        while (hold) {
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        holding = false;
        if (delayMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        if (cost) *cost = costPerElement;
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        frame->setColor(sel ? frame->m_selectionColor : color);
        if (alpha < 1.0f) frame->setAlpha(alpha);
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3; ++k) {
            const Na3DPoint& p = points[3 * index + k];
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }

    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = *maxY = *maxZ = -1e300;
        *minX = *minY = *minZ = 1e300;
        for (const auto& p : points) {
            *maxX = std::max(*maxX, p.x);
            *maxY = std::max(*maxY, p.y);
            *maxZ = std::max(*maxZ, p.z);
            *minX = std::min(*minX, p.x);
            *minY = std::min(*minY, p.y);
            *minZ = std::min(*minZ, p.z);
        }
    }

    std::vector<Na3DPoint> points;
    uint32_t color;
    bool selected = false;
    int costPerElement = 1;
    int delayMicros = 0;
    float alpha = 1.0f;  // below 1: drawn transparent (when the frame shows transparency)
    std::atomic<int> calls{0};
    std::atomic<int> secondPassCalls{0};
    std::atomic<int> callsWhileLocked{0};    // begun while the scene lock was asked for or held
    std::atomic<int> callsWhileAborting{0};  // begun while an abort was asked for
    // While `hold` is set, an element of the first pass waits (`holding` then says so): a pass
    // held in its middle for as long as a test needs.
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
};

// A unit square in the YZ plane (x = 0) textured with the whole texture.
class TestTexturedSquare : public NaOpenGLFrame_DrawObject {
public:
    TestTexturedSquare(NaOpenGLTexture* t, double half) : texture(t), half(half) {}
    void drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        if (secondPass) return;
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        frame->bindTexture(texture);
        frame->setColor(0x00FFFFFF);
        glBegin(GL_QUADS);
        glTexCoord2d(0, 0);
        glVertex3d(0, -half, -half);
        glTexCoord2d(1, 0);
        glVertex3d(0, half, -half);
        glTexCoord2d(1, 1);
        glVertex3d(0, half, half);
        glTexCoord2d(0, 1);
        glVertex3d(0, -half, half);
        glEnd();
        frame->bindTexture(nullptr);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = 0;
        *minX = 0;
        *maxY = *maxZ = half;
        *minY = *minZ = -half;
    }
    NaOpenGLTexture* texture;
    double half;
};

using NaFramePixels::pixelAt;

inline bool colorNear(uint32_t a, uint32_t b, int tol = 2) {
    return NaFramePixels::colorNear(a, b, tol);
}
