// Draw lists, the scene lock, the drawing thread and the draw passes of the OpenGL frame.
#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/NaConstants.h"
#include "view/NaOpenGLFrame.h"

// ---- lists ----

void NaOpenGLFrame::growViewBox(const std::vector<NaOpenGLFrame_DrawObject*>& objects) {
    Na3DPoint t;
    double r;
    m_camera->getTarget(t, r, true);
    const double h = r >= 0 ? r / std::sqrt(3.0) : r;
    double mx[3] = {t.x + h, t.y + h, t.z + h};
    double mn[3] = {t.x - h, t.y - h, t.z - h};
    for (auto* o : objects) {
        double b[6];
        o->getBoundingBox(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
        for (int k = 0; k < 3; ++k) {
            mx[k] = std::max(mx[k], b[k]);
            mn[k] = std::min(mn[k], b[k + 3]);
        }
    }
    const Na3DPoint hi(mx[0], mx[1], mx[2]), lo(mn[0], mn[1], mn[2]);
    double radius = 0.5 * (hi - lo).length();
    for (int k = 0; k < 3; ++k)
        if (mx[k] < mn[k]) radius = -NaHugeValue;
    m_camera->setTarget(0.5 * (hi + lo), radius, true);
}

void NaOpenGLFrame::addFigureObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects) {
    abortDraw();
    const int first = static_cast<int>(m_figureObjects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        m_figureObjects.push_back(objects[i]);
        const int n = objects[i]->getElementCount();
        // Placeholders: the caller replaces them with the real order through setFigureEntries.
        for (int e = 0; e < n; ++e)
            m_figureEntries.emplace_back(first + static_cast<int>(i), static_cast<int>(i));
    }
    m_entriesCoverKnown = false;
    findFigureRuns();
    if (m_autoFit && !objects.empty()) growViewBox(objects);
}

bool NaOpenGLFrame::setFigureEntries(const std::vector<FigureEntry>& entries) {
    if (entries.size() != m_figureEntries.size()) return false;
    for (const auto& e : entries)
        if (e.first < 0 || e.first >= static_cast<int>(m_figureObjects.size())) return false;
    m_figureEntries = entries;
    m_entriesCoverKnown = false;
    findFigureRuns();
    return true;
}

void NaOpenGLFrame::findFigureRuns() {
    m_figureRunEnds.clear();
    const size_t total = m_figureEntries.size();
    for (size_t i = 1; i <= total; ++i)
        if (i == total || m_figureEntries[i].first != m_figureEntries[i - 1].first)
            m_figureRunEnds.push_back(i);
}

void NaOpenGLFrame::addToolObject(NaOpenGLFrame_DrawObject* object) {
    abortDraw();
    m_toolObjects.push_back(object);
}

void NaOpenGLFrame::addVertexObject(NaOpenGLFrame_DrawObject* object) {
    abortDraw();
    m_vertexObjects.push_back(object);
}

void NaOpenGLFrame::addSceneObject(NaOpenGLFrame_DrawObject* object, bool fit) {
    abortDraw();
    m_sceneObjects.push_back(object);
    if (fit && m_autoFit) growViewBox({object});
}

void NaOpenGLFrame::removeLastToolObject() {
    abortDraw();
    if (!m_toolObjects.empty()) m_toolObjects.pop_back();
}

void NaOpenGLFrame::clearToolObjects() {
    abortDraw();
    lockScene();
    m_toolObjects.clear();
    unlockScene();
}

void NaOpenGLFrame::clearVertexObjects() {
    abortDraw();
    lockScene();
    m_vertexObjects.clear();
    unlockScene();
}

void NaOpenGLFrame::clearSceneObjects() {
    abortDraw();
    lockScene();
    m_sceneObjects.clear();
    unlockScene();
}

void NaOpenGLFrame::clearFigureObjects() {
    abortDraw();
    lockScene();
    m_figureObjects.clear();
    m_figureEntries.clear();
    m_figureRunEnds.clear();
    m_entriesCoverKnown = false;
    unlockScene();
}

void NaOpenGLFrame::clearAll() {
    abortDraw();
    if (m_autoFit) m_camera->setTarget(Na3DPoint(0, 0, 0), -NaHugeValue, false);
    m_figureObjects.clear();
    m_figureEntries.clear();
    m_figureRunEnds.clear();
    m_entriesCoverKnown = false;
    m_toolObjects.clear();
    m_vertexObjects.clear();
    m_sceneObjects.clear();
}

void NaOpenGLFrame::setAutoFit(bool on) {
    m_autoFit = on;
    if (!on) return;
    m_camera->setTarget(Na3DPoint(0, 0, 0), -NaHugeValue, false);
    m_camera->setScaleAndShift(1.0, 0, 0);
}

// ---- scene lock and requests ----

void NaOpenGLFrame::lockScene() {
    if (!m_context) return;
    if (m_lockCount++ == 0) {
        {
            std::lock_guard<std::mutex> g(m_eventMutex);
            m_requestEvent = false;
        }
        m_sceneMutex.lock();
    }
}

void NaOpenGLFrame::unlockScene() {
    if (!m_context) return;
    if (m_lockCount == 1) {
        {
            std::lock_guard<std::mutex> g(m_eventMutex);
            m_requestEvent = false;
        }
        m_sceneMutex.unlock();
    }
    m_lockCount = std::max(m_lockCount - 1, 0);
    m_eventCv.notify_all();
}

void NaOpenGLFrame::abortDraw() {
    if (!m_context) return;
    {
        std::lock_guard<std::mutex> g(m_eventMutex);
        m_requestEvent = false;
    }
    m_abortRequested = true;
    if (m_lockCount == 0) {
        // A running pass holds the scene mutex until it has stopped at its next budget step.
        m_sceneMutex.lock();
        m_sceneMutex.unlock();
        m_eventCv.notify_all();
    }
    m_abortRequested = false;
}

void NaOpenGLFrame::requestDraw() {
    if (!m_context || m_lockCount != 0) return;
    std::unique_lock<std::mutex> ev(m_eventMutex);
    m_requestEvent = true;
    m_eventCv.notify_all();
    m_eventCv.wait_for(ev, std::chrono::milliseconds(100), [this] { return m_acceptedEvent; });
    m_acceptedEvent = false;
}

bool NaOpenGLFrame::isDrawRequested() const {
    std::lock_guard<std::mutex> g(m_eventMutex);
    return m_requestEvent;
}

void NaOpenGLFrame::waitForDraw() {
    if (!m_context || m_lockCount != 0) return;
    {
        std::lock_guard<std::mutex> g(m_eventMutex);
        m_requestEvent = false;
    }
    m_sceneMutex.lock();
    m_sceneMutex.unlock();
    m_eventCv.notify_all();
}

// ---- the drawing thread ----

void NaOpenGLFrame::threadMain() {
    std::unique_lock<std::mutex> scene(m_sceneMutex, std::defer_lock);
    for (bool passRan = false;;) {
        // A request made while a pass ran is dropped (the paint that wants a pass aborts first).
        // A request made before the thread first got here, or while it only composed the
        // overlays, is kept.
        if (passRan) {
            std::lock_guard<std::mutex> g(m_eventMutex);
            m_requestEvent = false;
        }
        if (scene.owns_lock()) scene.unlock();
        m_eventCv.notify_all();
        {
            // Wait for a request, or for overlays that changed after the last pass had presented
            // them, and a free scene mutex, taking both.
            std::unique_lock<std::mutex> ev(m_eventMutex);
            for (;;) {
                m_eventCv.wait(ev, [this] {
                    return m_exitRequested || m_requestEvent || overlaysAwaitThread();
                });
                if (m_exitRequested) return;
                if (scene.try_lock()) break;
                m_eventCv.wait_for(ev, std::chrono::milliseconds(2));
            }
            passRan = m_requestEvent;
            if (passRan) {
                m_requestEvent = false;
                m_idleEvent = false;
                m_passFinished = false;
                m_acceptedEvent = true;
            }
        }
        if (!passRan) {
            // The user-interface thread found the scene held by the pass that had just made its
            // last present: nobody else would show its change.
            recomposeOverlays();
            continue;
        }
        m_eventCv.notify_all();
        threadCycle();
        {
            std::lock_guard<std::mutex> g(m_eventMutex);
            m_idleEvent = true;
        }
        m_eventCv.notify_all();
    }
}

void NaOpenGLFrame::clearForPass() {
    // The image always has the viewport's size, whoever changed the viewport last.
    ensureFramebuffers(m_camera->viewportWidth, m_camera->viewportHeight);
    bindDrawBuffer();
    setProjection(m_camera->viewportWidth, m_camera->viewportHeight);
    glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_showSkyImage) drawSkySphere();
    if (m_showBackgroundImage) drawBackgroundImage();
}

void NaOpenGLFrame::finishPassState() {
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    setAlpha(1.0f);
    glDisable(GL_CLIP_PLANE0);
}

void NaOpenGLFrame::threadCycle() {
    const bool quick = m_quickPass;
    auto endQuick = [&] {
        if (quick) {
            m_quickPass = false;
            m_highlightObjects.clear();
            m_quickUsesPickSlot = false;
        }
    };
    if (m_lockCount != 0) {
        m_passFinished = true;
        return;
    }
    const bool taken = makeCurrent(true);
    if (!taken) {
        // No context: nothing can be drawn, and the image on screen is not this pass's.
        m_passFinished = true;
        m_lastPassAborted = true;
        endQuick();
        return;
    }
    bool aborted = false;
    if (!quick)
        clearForPass();
    else
        setProjection(m_camera->viewportWidth, m_camera->viewportHeight);
    applyCameraTransform(false);

    const bool wire = m_wireframe;
    if (quick) {
        for (int pass = 0; pass < 2 && !aborted; ++pass) {
            for (auto* o : m_highlightObjects) {
                if (m_lockCount != 0) {
                    aborted = true;
                    break;
                }
                const int n = o->getElementCount();
                for (int e = 0; e < n; ++e) {
                    if (m_showSelection && m_quickUsesPickSlot) {
                        o->drawElementForPick(e, wire, this);
                    } else {
                        int cost = 1;
                        o->drawElement(&cost, e, wire, m_showSelection && o->isSelected(),
                                       pass == 1, this);
                    }
                }
            }
        }
    } else {
        // Each budget of draw cost is a point where an abort takes effect. A partial image is
        // shown at such a point only when kPresentInterval has passed since the last one: a
        // present waits for the GPU and copies the image, and doing that every budget made a
        // large threaded pass many times slower than the same pass drawn at once.
        int budget = 0;
        const int perPresent = m_elementsPerPresent;
        auto lastPresent = std::chrono::steady_clock::now();
        auto budgetStep = [&](int cost) {
            budget += cost;
            if (budget >= perPresent) {
                if (m_abortRequested) return false;
                budget %= perPresent;
                const auto now = std::chrono::steady_clock::now();
                if (now - lastPresent >= kPresentInterval) {
                    present(true);
                    lastPresent = std::chrono::steady_clock::now();
                }
            }
            return true;
        };
        for (int pass = 0; pass < (wire ? 1 : 2) && !aborted; ++pass) {
            const bool second = pass == 1;
            for (const auto* list : {&m_sceneObjects, &m_toolObjects, &m_vertexObjects}) {
                for (auto* o : *list) {
                    if (m_lockCount != 0) {
                        aborted = true;
                        break;
                    }
                    const bool sel = m_showSelection && o->isSelected();
                    const int n = o->getElementCount();
                    for (int e = 0; e < n && !aborted; ++e) {
                        int cost = 1;
                        o->drawElement(&cost, e, wire, sel, second, this);
                        if (m_abortRequested || !budgetStep(cost)) aborted = true;
                    }
                    if (aborted) break;
                }
                if (aborted) break;
            }
            if (aborted) break;
            if (!m_figureEntries.empty() && m_clipPlaneOn) glEnable(GL_CLIP_PLANE0);
            // Runs of one object (m_figureRunEnds), cut at most one budget long: an object with
            // arrays draws a run in one call, the others element by element.
            const size_t total = m_figureEntries.size();
            const size_t chunk = static_cast<size_t>(std::max(1, perPresent));
            for (size_t i = 0; i < total && !aborted;) {
                if (m_lockCount != 0) {
                    aborted = true;
                    break;
                }
                auto* o = m_figureObjects[m_figureEntries[i].first];
                // (Looked up afresh each time: entries set again meanwhile have runs of their own.)
                const size_t runEnd =
                    *std::upper_bound(m_figureRunEnds.begin(), m_figureRunEnds.end(), i);
                const size_t j = std::min(runEnd, i + chunk);
                const bool sel = m_showSelection && o->isSelected();
                if (drawRunFromArrays(o, &m_figureEntries[i], j - i, wire, sel, second)) {
                    if (m_abortRequested || !budgetStep(static_cast<int>(j - i)))
                        aborted = true;
                    i = j;
                    continue;
                }
                for (; i < j; ++i) {
                    int cost = 1;
                    o->drawElement(&cost, m_figureEntries[i].second, wire, sel, second, this);
                    // An abort takes effect after the element in hand, however heavy the
                    // elements are against the budget.
                    if (m_abortRequested || !budgetStep(cost)) {
                        aborted = true;
                        break;
                    }
                }
            }
            glDisable(GL_CLIP_PLANE0);
        }
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glFinish();
    if (!quick && !aborted) forgetUnusedArrays();
    present(true);
    m_passFinished = true;
    finishPassState();
    makeCurrent(false);
    endQuick();
    m_lastPassAborted = aborted;
    ++m_threadPasses;
}

// ---- synchronous drawing ----

void NaOpenGLFrame::drawScene() {
    clearForPass();
    applyCameraTransform(false);
    std::vector<int> run;
    const bool wire = m_wireframe;
    m_depthNear = 0.00024;
    m_depthFar = 1.0;
    glDepthRange(m_depthNear, m_depthFar);
    for (int pass = 0; pass < (wire ? 1 : 2); ++pass) {
        const bool second = pass == 1;
        if (second) {
            m_depthNear = 0.00016;
            m_depthFar = 0.99992;
            glDepthRange(m_depthNear, m_depthFar);
        }
        for (auto* o : m_sceneObjects) {
            const bool sel = m_showSelection && o->isSelected();
            const int n = o->getElementCount();
            for (int e = 0; e < n; ++e) {
                int cost = 1;
                o->drawElement(&cost, e, wire, sel, second, this);
            }
        }
        if (!m_figureEntries.empty()) {
            if (m_clipPlaneOn)
                glEnable(GL_CLIP_PLANE0);
            else
                glDisable(GL_CLIP_PLANE0);
            // Runs of one object: the array path reads the entries in place, and only a run
            // drawn element by element is copied into a list of element numbers. The runs are
            // found when the entries change: walking the entries of a million-triangle mesh on
            // both passes took about 2 ms of every frame.
            size_t i = 0;
            for (const size_t j : m_figureRunEnds) {
                auto* o = m_figureObjects[m_figureEntries[i].first];
                const bool sel = m_showSelection && o->isSelected();
                if (!drawRunFromArrays(o, &m_figureEntries[i], j - i, wire, sel, second)) {
                    run.clear();
                    for (size_t k = i; k < j; ++k) run.push_back(m_figureEntries[k].second);
                    o->drawElementList(run, wire, sel, second, this);
                }
                i = j;
            }
            glDisable(GL_CLIP_PLANE0);
        }
        for (const auto* list : {&m_toolObjects, &m_vertexObjects}) {
            for (auto* o : *list) {
                const bool sel = m_showSelection && o->isSelected();
                const int n = o->getElementCount();
                for (int e = 0; e < n; ++e) {
                    int cost = 1;
                    o->drawElement(&cost, e, wire, sel, second, this);
                }
            }
        }
        if (second) {
            m_depthNear = 0.00024;
            m_depthFar = 1.0;
            glDepthRange(m_depthNear, m_depthFar);
        }
    }
    glFinish();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Every figure was drawn: checks of arrays that left the lists go.
    forgetUnusedArrays();
    if (m_captureTarget) readCaptureImage();
    present(false);
    finishPassState();
}

void NaOpenGLFrame::drawNow() {
    const bool taken = makeCurrent(true);
    if (!taken && !isCurrent()) return;
    drawScene();
    if (taken) makeCurrent(false);
}

void NaOpenGLFrame::setHighlightObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects) {
    abortDraw();
    lockScene();
    m_highlightObjects = objects;
    unlockScene();
    m_quickPass = true;
    requestDraw();
}

void NaOpenGLFrame::addHighlightObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects) {
    m_highlightObjects.insert(m_highlightObjects.end(), objects.begin(), objects.end());
    if (m_context && m_lockCount == 0) waitForDraw();
    m_quickPass = true;
    m_quickUsesPickSlot = true;
    requestDraw();
}

void NaOpenGLFrame::drawElementsNow(const std::vector<NaOpenGLFrame_DrawObject*>& objects,
                                    const std::vector<int>& elements) {
    abortDraw();
    const bool taken = makeCurrent(true);
    if (!taken && !isCurrent()) return;
    setProjection(m_camera->viewportWidth, m_camera->viewportHeight);
    applyCameraTransform(false);
    const bool wire = m_wireframe;
    const size_t n = std::min(objects.size(), elements.size());
    for (int pass = 0; pass < (wire ? 1 : 2); ++pass) {
        for (size_t j = 0; j < n; ++j) {
            int cost = 1;
            objects[j]->drawElement(&cost, elements[j], wire,
                                    m_showSelection && objects[j]->isSelected(), pass == 1, this);
        }
    }
    glFinish();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    present(false);
    if (taken) makeCurrent(false);
}
