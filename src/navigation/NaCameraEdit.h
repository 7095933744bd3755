#pragma once

#include "document/NaViewCamera.h"
#include "view/NaOpenGLFrame.h"

// Changes a frame's camera record directly for one scope: the running pass is aborted and the
// scene locked meanwhile, as the frame's own camera setters do.
class NaCameraEdit {
public:
    explicit NaCameraEdit(NaOpenGLFrame* frame) : m_frame(frame) {
        m_frame->abortDraw();
        m_frame->lockScene();
    }
    ~NaCameraEdit() { m_frame->unlockScene(); }
    NaCameraEdit(const NaCameraEdit&) = delete;
    NaCameraEdit& operator=(const NaCameraEdit&) = delete;

    NaViewCamera& camera() { return *m_frame->getCamera(); }

private:
    NaOpenGLFrame* m_frame;
};
