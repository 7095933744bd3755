#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class NaOpenGLFrame;
class Na3DTMatrix;

// An object's triangles as arrays, for the frame's array path: the frame draws a run of the
// object's elements with one call instead of one call per element, and checks the arrays once
// for each `version`. The object owns the arrays, keeps them until its figure changes, and then
// rebuilds them and takes a new `version`.
struct NaDrawArrays {
    std::vector<float> vertices;         // x, y, z per vertex
    std::vector<float> normals;          // empty, or x, y, z per vertex
    std::vector<uint32_t> indices;       // three vertex numbers per triangle
    std::vector<uint32_t> elementStart;  // element e: indices[elementStart[e]..elementStart[e+1])
    uint64_t version = 0;
    // All elements together are closed surfaces, each enclosing its solid with the fronts of its
    // faces (corners counter-clockwise) outward. Seen from outside them, every back face then lies
    // behind a front face of its own surface.
    bool closedOutward = false;

    // A version no other arrays had: a frame that checked the arrays of an object that is gone
    // never takes the arrays of a new object at the same address for them.
    static uint64_t newVersion() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }

    // Element count the arrays describe (elementStart holds one entry more).
    int elementCount() const {
        return elementStart.empty() ? 0 : static_cast<int>(elementStart.size()) - 1;
    }
};

// How an object wants one pass drawn when it has arrays.
enum class NaArrayPass {
    Elements,  // element by element, as without arrays
    Arrays,    // the arrays, with the state set by beginArrayPass
    Nothing,   // nothing to draw in this pass
};

// Everything an OpenGL frame can draw and pick. A frame keeps draw objects in lists and never
// looks inside them: it asks for the element count and then calls the object element by element,
// once per drawing pass, for picking or for highlighting.
//
// Ownership: a frame never deletes the objects in its lists. A figure's draw object belongs to the
// figure and dies with it; view-level markers belong to the view manager; previews and markers
// belong to the tool that created them.
//
// Boxes come in the system's box order: max x, max y, max z, min x, min y, min z (world units).
class NaOpenGLFrame_DrawObject {
public:
    // 0: virtual, so a list of base pointers can delete any kind.
    virtual ~NaOpenGLFrame_DrawObject() = default;

    // 1, 2: the number the owner gave the object; the frame pushes it as the selection name.
    virtual int getMode() { return m_mode; }
    virtual void setMode(int mode) { m_mode = mode; }

    // 3: whether the object asks to be drawn in the selection style.
    virtual bool isSelected() { return false; }

    // 4: number of elements, numbered from 0.
    virtual int getElementCount() { return 1; }

    // 5: draws one element. `cost` is in and out: the drawing thread sets it to 1 before the call
    // and adds the value found afterwards to its budget. The frame's context is current and its
    // camera is on the model-view matrix. State changed here is restored before returning.
    virtual void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                             NaOpenGLFrame* frame) = 0;

    // 6: draws the listed elements in list order with the same flags.
    virtual void drawElementList(const std::vector<int>& indices, bool wireframe, bool selected,
                                 bool secondPass, NaOpenGLFrame* frame) {
        for (int index : indices) {
            int cost = 1;
            drawElement(&cost, index, wireframe, selected, secondPass, frame);
        }
    }

    // 7: the highlight pass's drawing of one element; draws nothing by default.
    virtual void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) {
        (void)index;
        (void)wireframe;
        (void)frame;
    }

    // 8: what picking calls for every element: one wireframe call, or both passes unselected.
    virtual void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) {
        int cost = 1;
        if (wireframe) {
            drawElement(&cost, index, true, false, false, frame);
            return;
        }
        drawElement(&cost, index, false, false, false, frame);
        cost = 1;
        drawElement(&cost, index, false, false, true, frame);
    }

    // 9: the smallest axis-aligned box around the own box transformed by m (not around the
    // object itself). Defined in NaOpenGLFrame_DrawObject.cpp.
    virtual void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                           double* minY, double* minZ, const Na3DTMatrix& m);

    // 10: the own box.
    virtual void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                double* minY, double* minZ) = 0;

    // 11 (optional): the object's triangles as arrays, or null (the default) to be drawn element
    // by element. The arrays must describe exactly getElementCount() elements.
    virtual const NaDrawArrays* getDrawArrays() { return nullptr; }

    // 12 (optional): before a pass draws the arrays, the object sets what drawElement would set
    // for every element of the pass (colour, material, lighting, polygon mode) and says how the
    // pass is drawn; endArrayPass restores the state afterwards. The frame asks for the arrays
    // only after this answered Arrays (and calls endArrayPass, then draws element by element,
    // when the object has none after all).
    virtual NaArrayPass beginArrayPass(bool wireframe, bool selected, bool secondPass,
                                       NaOpenGLFrame* frame) {
        (void)wireframe;
        (void)selected;
        (void)secondPass;
        (void)frame;
        return NaArrayPass::Elements;
    }
    virtual void endArrayPass(NaOpenGLFrame* frame) { (void)frame; }

protected:
    int m_mode = 0;
};
