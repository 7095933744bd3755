#pragma once
// A mesh figure drawn in an offscreen OpenGL frame, for the display benchmarks.

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "view/NaOpenGLFrame.h"

// The frame is made before the figure, so that the figure's draw object finds a GL context; the
// material outlives the figure that uses it.
struct BenchMeshView {
    std::unique_ptr<NaOpenGLFrame> frame;
    Na3DViewMaterial material{L"m"};
    Na3DViewTPolyMesh mesh;

    // Shows `geometry` (taken over) in grey, every element, in a frame of width × height that
    // draws back faces or not, and draws it once: the first pass compiles the driver's lighting
    // code. False without an OpenGL context.
    bool open(int width, int height, NaTPolyMesh* geometry, bool smooth, bool backFaces = false) {
        benchEnsureApplication();
        frame = std::make_unique<NaOpenGLFrame>();
        if (!frame->init(false)) {
            delete geometry;
            return false;
        }
        frame->resize(width, height);
        frame->setDrawBackFaces(backFaces);
        material.setBaseColor(0x00B0B0B0);
        mesh.setMaterial(&material);
        mesh.setGeometry(geometry);
        mesh.setSmoothDrawing(smooth);
        NaOpenGLFrame_DrawObject* d = mesh.getDrawObjectWithMode(0, true);
        frame->addFigureObjects({d});
        std::vector<NaOpenGLFrame::FigureEntry> entries;
        entries.reserve(static_cast<size_t>(d->getElementCount()));
        for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
        frame->setFigureEntries(entries);
        frame->drawNow();
        return true;
    }
};
