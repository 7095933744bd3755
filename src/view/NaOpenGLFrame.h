#pragma once

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "document/NaViewCamera.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"

class NaBmp;
class NaOpenGLFrame_DrawObject;
struct NaDrawArrays;
class NaFaceBlocks;
class QOpenGLFunctions;
class NaOpenGLTexture;
class NaOpenGLTextureBase;
class QObject;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// A window point of an XOR polyline: client pixels, y downwards.
struct NaWindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The OpenGL side of one 3D view: its own rendering context, the drawing thread, the camera, the
// lists of draw objects it shows, the display settings every draw object reads, and the texture,
// material and font caches.
//
// The context renders into a framebuffer object of the viewport's size (the "back buffer"). A
// present copies that clean image into a second framebuffer object (the "presented image"), puts
// the overlays on the copy and tells the owner window, which shows the presented image's texture
// (its context shares objects with this one). A frame without an owner window is the bitmap mode:
// its image is only read back (renderToBitmap).
//
// The XOR polylines stay on the frame until they are removed: every present draws them over the
// copy, so a new image of the scene keeps them. A change of them is composed at once while no
// thread pass holds the scene; otherwise the pass's next present shows it, or, when the pass had
// made its last present already, the drawing thread composes again once it has let the scene go.
//
// Locks, in the order they may be taken: the scene mutex (lockScene), then the context lock
// (makeCurrent), then the present lock (inside a present). The overlay lock guards the XOR
// polylines and is never held while waiting for anything.
class NaOpenGLFrame {
public:
    using FigureEntry = std::pair<int, int>;  // (object number, element number)

    // owner: the view window that shows the presented image, or null.
    explicit NaOpenGLFrame(QObject* owner = nullptr);
    virtual ~NaOpenGLFrame();
    NaOpenGLFrame(const NaOpenGLFrame&) = delete;
    NaOpenGLFrame& operator=(const NaOpenGLFrame&) = delete;

    // ---- context, initialisation and state ----

    // Creates the context (sharing objects with shareWith when given), the framebuffers, the GL
    // state and the drawing thread. false leaves no context, thread or framebuffer behind.
    bool init(bool toWindow, QOpenGLContext* shareWith = nullptr);
    bool isInitialised() const { return m_context != nullptr; }
    bool isToWindow() const { return m_toWindow; }

    // take true: makes the context current on the calling thread. Returns true when this call
    // took the context lock (the caller must then call makeCurrent(false)); false when the
    // context was already current here (a nested user) or could not be made current.
    // take false: releases the context and the lock; returns true.
    bool makeCurrent(bool take);
    // Whether the frame's context is current on the calling thread.
    bool isCurrent() const;

    // Whether buffers of a size can be made: the GL's largest renderbuffer and texture bound
    // each side, and the three buffers of the frame (image, depth, presented image) must stay
    // within kBufferBudgetBytes.
    enum class BufferSize { Fits, BeyondGL, BeyondMemory };
    static constexpr uint64_t kBufferBudgetBytes = uint64_t{1} << 30;
    BufferSize checkBufferSize(int width, int height) const;

    // A new viewport and image size. A size beyond checkBufferSize is refused: false, and the
    // frame keeps its size (a view bitmap asked at that size cannot be drawn).
    bool resize(int width, int height);
    void setWireframe(bool on) { m_wireframe = on; }
    void setDrawBackFaces(bool on);
    void setDrawTransparency(bool on) { m_drawTransparency = on; }
    void setPointSize(float size);
    float pointSize() const { return m_pointSize; }
    bool setElementsPerPass(int n);
    void setBackgroundColor(float r, float g, float b);
    void getBackgroundColor(float& r, float& g, float& b) const;

    // Depth-range helpers for draw objects (the context is current inside a pass).
    void setDepthOffset(double n);
    void setTopDepthRange();
    void restoreDepthRange();

    // Teardown before the window goes away: stops and joins the drawing thread, keeps the scene
    // locked for good and destroys the context.
    void release();

    // ---- lists, scene lock and draw passes ----

    void addFigureObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    bool setFigureEntries(const std::vector<FigureEntry>& entries);
    void addToolObject(NaOpenGLFrame_DrawObject* object);
    void addVertexObject(NaOpenGLFrame_DrawObject* object);
    void addSceneObject(NaOpenGLFrame_DrawObject* object, bool fit);
    void removeLastToolObject();
    void clearToolObjects();
    void clearVertexObjects();
    void clearSceneObjects();
    void clearFigureObjects();
    void clearAll();
    void setAutoFit(bool on);

    void lockScene();
    void unlockScene();
    void abortDraw();
    void requestDraw();
    void waitForDraw();
    void drawScene();
    void drawNow();
    void setHighlightObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    void addHighlightObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    void drawElementsNow(const std::vector<NaOpenGLFrame_DrawObject*>& objects,
                         const std::vector<int>& elements);

    // The drawing thread shows its partial image at most this often.
    static constexpr std::chrono::milliseconds kPresentInterval{30};

    int lockCount() const { return m_lockCount; }
    bool isPassFinished() const { return m_passFinished; }
    bool lastPassAborted() const { return m_lastPassAborted; }
    // A request the drawing thread has not taken yet (requestDraw while the scene is locked
    // leaves none: it is dropped).
    bool isDrawRequested() const;
    // An abort is being asked for: the running pass stops after the element in hand, and
    // abortDraw returns once it has.
    bool isAbortRequested() const { return m_abortRequested; }
    // Number of drawing-thread cycles that drew (for tests and diagnostics).
    int threadPassCount() const { return m_threadPasses; }
    // Runs of faces drawn with the back faces of closed surfaces culled although the frame
    // draws back faces (all of them hidden from the view).
    int hiddenBackFaceCullCount() const { return m_hiddenBackFaceCulls; }
    // Triangles of whole-object passes left out with blocks that wholly face away from a view
    // culling back faces (see NaFaceBlocks).
    long long skippedBackFacingTriangles() const { return m_skippedBackFacing; }
    // Triangles of whole-object passes left out with blocks wholly beyond a side of the view
    // (and not facing away).
    long long skippedOutsideViewTriangles() const { return m_skippedOutsideView; }
    // Triangles of whole-object passes left out with blocks whose box showed no pixel nearer
    // than what the nearer blocks had drawn (an occlusion query).
    long long skippedHiddenTriangles() const { return m_skippedHidden; }
    bool isDrawingThreadRunning() const { return m_thread.joinable(); }

    // ---- projection, camera access and picking ----

    void setProjection(int width, int height);
    bool setViewAngles(double a0, double a1, double a2);
    void getViewAngles(double& a0, double& a1, double& a2) const;
    void setScaleAndShift(double scale, double shiftX, double shiftY);
    void getScaleAndShift(double& scale, double& shiftX, double& shiftY) const;
    bool setPerspective(bool on, double angle);
    bool isPerspective() const { return m_camera->perspective; }
    double getPerspectiveAngle() const { return m_camera->getPerspectiveAngle(); }
    bool setScreenDistance(double d) { return m_camera->setScreenDistance(d); }
    double getScreenDistance() const { return m_camera->getScreenDistance(); }
    bool getEye(Na3DPoint& eye, Na3DPoint& dir, Na3DPoint& up) const {
        return m_camera->getEye(eye, dir, up);
    }
    bool lookFrom(double& a0, double& a1, double& a2, const Na3DPoint& eye, const Na3DPoint& dir,
                  const Na3DPoint& up) {
        return m_camera->lookFrom(a0, a1, a2, eye, dir, up);
    }
    bool getEyeAtNearPlane(Na3DPoint& p, Na3DPoint& dir, Na3DPoint& up) const {
        return m_camera->getViewerPoint(p, dir, up);
    }
    bool setEyeAndDirection(const Na3DPoint& eye, const Na3DPoint& dir) {
        return m_camera->setEyeAndDirection(eye, dir);
    }
    bool setUserMatrix(const Na3DTMatrix& m);
    void getViewToWorldMatrix(Na3DTMatrix& m) const { m_camera->getViewToWorldMatrix(m); }
    void getWorldToWindowMatrix(Na3DTMatrix& m) const { m_camera->getWorldToWindowMatrix(m); }
    void screenToRay(Na3DSegment& ray, double x, double y) const {
        m_camera->screenToRay(ray, x, y);
    }
    void screenToWorld(Na3DPoint& p, double x, double y) const { m_camera->screenToWorld(p, x, y); }
    void worldToScreen(double& x, double& y, const Na3DPoint& p) const {
        m_camera->worldToScreen(x, y, p);
    }
    // right, left, top, bottom, far, near
    void getViewVolume(double* v) const;
    void getViewSize(double& w, double& h) const { m_camera->getViewSize(w, h); }
    void getViewSizeAt(double& w, double& h, const Na3DPoint& p) const {
        m_camera->getViewSizeAt(w, h, p);
    }
    double getViewHalfSize() const { return m_camera->halfSize; }
    // Boxes in the frame's order: max x, min x, max y, min y, max z, min z.
    void getViewBox(double* box) const;
    void getVisibleBox(double* box) const;
    bool fitToBox(const double* box);
    NaViewCamera* getCamera() { return m_camera; }
    const NaViewCamera* getCamera() const { return m_camera; }

    // Names (draw-object modes) under a pick window centred on (x, y), y downwards.
    bool pickFigures(std::vector<int>& names, int x, int y, unsigned width, unsigned height,
                     bool sortByDepth);
    bool pickToolObjects(std::vector<int>& names, int x, int y, unsigned width, unsigned height,
                         bool sortByDepth);
    bool pickVertexObjects(std::vector<int>& names, int x, int y, unsigned width, unsigned height,
                           bool sortByDepth);

    // ---- presenting, overlays, background, sky and clip plane ----

    void present(bool progressive);
    void setRenderRange(int left, int top, int right, int bottom, uint32_t color);
    const double* setClipPlane(bool on, const double* plane);
    // Handles are nonzero for a stored polyline; 0 for fewer than 2 points.
    uintptr_t addXorPolyline(const std::vector<NaWindowPoint>& points);
    bool removeXorPolyline(uintptr_t handle);
    bool appendXorPolylinePoint(const NaWindowPoint& p, uintptr_t handle);
    bool moveLastXorPolylinePoint(const NaWindowPoint& p, uintptr_t handle);
    void setBackgroundImage(const NaBmp* image);
    void setBackgroundImageInterpolation(bool on);
    void setSkyImage(const NaBmp* image);
    void setSkyImageOptions(bool interpolation, float start, float count);

    // The presented image for the owner window: its texture (valid in contexts sharing with the
    // frame's) and size, read under presentLock().
    GLuint presentedTexture() const;
    std::mutex& presentLock() { return m_presentLock; }
    // Draws the presented image over the whole viewport of the current context (one that shares
    // with the frame's), black while there is none; the owner window's and mini views' paint.
    void drawPresentedImage(int width, int height);
    // Reads the presented image (with overlays) back; for tests and the window's captures.
    bool readPresentedImage(NaBmp& out);

    // ---- textures, material and colour caches ----

    void setMaterialTextures(const std::vector<NaOpenGLTexture*>& textures);
    // Binds an image texture or a text figure's coverage mask (null: none); answers whether the
    // texture needs the alpha test, which it switches on or off.
    bool bindTexture(NaOpenGLTextureBase* texture);
    void invalidateTexture(NaOpenGLTexture* texture);
    // Replaces the rectangle x, y, width x height (pixels of the image, rows from the bottom) of
    // the texture's uploaded copy with `bgr` (blue, green, red bytes, tightly packed, rows from
    // row y upwards). A copy resampled to a power of two or keyed by a clipping colour cannot be
    // patched: it is invalidated instead (uploaded whole at its next use) and the answer is
    // false. True when the frame's copy shows the new pixels or is uploaded anew anyway.
    bool updateTextureRect(NaOpenGLTexture* texture, int x, int y, int width, int height,
                           const uint8_t* bgr);
    uint32_t setColor(uint32_t color);
    void setAmbientColor(uint32_t color);
    void setDiffuseColor(uint32_t color);
    void setSpecularColor(uint32_t color);
    void setShininess(float x);
    void setAlpha(float x);
    GLuint fontListBase() const { return m_fontListBase; }
    // The alpha the frame last sent (1 when transparency display is off).
    float currentAlpha() const { return m_alpha; }

    // ---- rendering to a bitmap ----

    bool renderToBitmap(NaBmp* bitmap);

    // ---- display members written directly by their users ----

    uint32_t m_selectionColor = 0x00FF0000;
    uint32_t m_partSelectionColor = 0x000000FF;
    uint32_t m_figureFrameColor = 0x00969696;
    uint32_t m_controlPointColor = 0x000000FF;
    uint32_t m_selectedControlPointColor = 0x0000FFFF;
    bool m_showBackgroundImage = false;
    bool m_stretchBackgroundImage = true;
    bool m_showSkyImage = false;
    bool m_lightFollowsView = true;
    double m_lightDirection[3] = {0, 1, 1};
    bool m_drawFigureDirection = false;
    bool m_showSelection = true;
    bool m_renderRangeOn = false;
    bool m_wireframe = false;
    bool m_drawBackFaces = false;
    bool m_drawTransparency = false;

private:
    friend class NaOpenGLFrameTestAccess;

    // A pass: the camera transform and its matrix push.
    void applyCameraTransform(bool picking);
    void applyCameraRotations();
    void drawForPicking();
    bool pickList(std::vector<int>& names, const std::vector<NaOpenGLFrame_DrawObject*>& list,
                  int x, int y, unsigned width, unsigned height, bool sortByDepth,
                  std::atomic<bool>& onlyFlag);
    void prepareSelectBuffer(size_t records);
    // One selection pass round the window point (x, y), a box of width x height pixels (0 is 1),
    // drawing only what `onlyFlag` admits: the hits fill the select buffer's first `records`
    // records, and a record left unwritten keeps the marker in its name. The caller holds the
    // scene lock and a current context.
    void selectPass(size_t records, int x, int y, unsigned width, unsigned height,
                    std::atomic<bool>& onlyFlag);
    void growViewBox(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    // The array path: draws the elements of `count` figure entries of one object, from
    // `entries` on, from the object's arrays when it has them; false when the object wants the
    // pass drawn element by element. The entries are read in place: a pass over a large mesh
    // copies no list of its element numbers.
    bool drawRunFromArrays(NaOpenGLFrame_DrawObject* o, const FigureEntry* entries, size_t count,
                           bool wire, bool selected, bool second);
    // Whether back faces of arrays that are closed outward surfaces (NaDrawArrays::closedOutward)
    // may be culled although the frame draws back faces: nothing of them can show, as the
    // entries draw every element of the object, the pass draws opaque filled faces with depth
    // test and depth writes, the fronts on screen are the outward sides and the whole box of the
    // vertices lies beyond the near plane, so no ray of the view starts inside the surfaces.
    bool mayCullClosedSurface(int object, const NaDrawArrays& a, const float box[6]);
    // Draws the triangles in blocks (the vertex buffers bound), leaving out those wholly beyond a
    // side of the view, and with `leaveOutFacingAway` (back faces culled) those wholly facing
    // away from it where the projection gives a facing test.
    // `shown` (one flag a block, kept between passes) says which blocks were found on view by
    // the last pass that asked (see drawFrontBlocksNearFirst).
    void drawFrontBlocks(const NaFaceBlocks& blocks, QOpenGLFunctions* f,
                         unsigned blockIndexBuffer, bool leaveOutFacingAway,
                         std::vector<uint8_t>& shown);
    // Draws the runs m_runFirsts / m_runCounts of the bound block index buffer, in order, a
    // flush after every kTrianglesPerFlush triangles (a run cut where a group ends).
    void drawBlockRuns(QOpenGLContext* context);
    // With many blocks on view: draws the nearest of `front` (block numbers) first, then asks
    // the GL with an occlusion query, for each other block, whether a box in front of all of it
    // would show a pixel, and draws only those that would. False (nothing drawn) when the GL or
    // its state does not allow it. Adds the triangles left out to m_skippedHidden. A block found
    // on view is, while the camera moves a little, most likely on view again: such blocks are
    // asked about again only every few passes, and drawn meanwhile.
    bool drawFrontBlocksNearFirst(const NaFaceBlocks& blocks, const std::vector<uint32_t>& front,
                                  const double mv[16], const double pr[16],
                                  std::vector<uint8_t>& shown);
    // Finds m_figureRunEnds anew after the figure entries changed.
    void findFigureRuns();
    // Whether the figure entries hold each element of the object exactly once.
    bool entriesCoverObject(int object);
    // After a complete pass: the checks and buffers of arrays no pass used any more are
    // forgotten. The context is current.
    void forgetUnusedArrays();
    // Deletes every buffer of the array path (context current).
    void deleteArrayBuffers();
    void threadMain();
    void threadCycle();
    void clearForPass();
    void finishPassState();
    void readCaptureImage();
    void drawViewIndicator(int w, int h);
    void drawRenderRange(int w, int h);
    void drawXorPolylineStrip(const std::vector<NaWindowPoint>& points, int h);
    // Shows a changed overlay at once when no thread pass runs (otherwise the pass's present
    // shows it, or the drawing thread after the pass): the clean image is copied again and every
    // overlay drawn over it.
    void refreshOverlays();
    // Composes the presented image again with the overlays as they are now and tells the owner;
    // the caller holds the scene. Without a context nothing can be shown, and the change counts
    // as shown.
    void recomposeOverlays();
    // Whether the overlays changed after the last compose while the user-interface thread holds
    // no scene lock: the drawing thread then composes them.
    bool overlaysAwaitThread() const;
    // Changes the rubber-band polyline `handle` under the overlay lock by edit(points) and shows
    // the overlays again; false for an unknown handle.
    template <class Edit>
    bool editXorPolyline(uintptr_t handle, Edit edit);
    void composePresentedImage(int w, int h);
    void drawBackgroundImage();
    // The state both backdrops (the background image, the sky) are drawn in: textured in plain
    // white, unlit, without depth or alpha test.
    void beginBackdropTexturing();
    void drawSkySphere();
    void bindImageTexture(NaOpenGLTexture* texture, int slot);
    void rebuildTextureNames();
    void replaceImageTexture(NaOpenGLTexture*& member, const NaBmp* image, bool interpolation,
                             int& slot);
    GLuint buildFontLists();
    bool ensureFramebuffers(int width, int height);
    void bindDrawBuffer();
    void notifyOwner();

    // Objects' arrays checked for consistency, by arrays version (see NaDrawArrays).
    // Valid arrays are copied into buffer objects of the frame's context once, so that a pass
    // that only moves the camera hands the GL no vertex data.
    struct CheckedArrays {
        bool valid = false;  // no index reaches outside the arrays
        bool used = false;   // used since the last cleanup
        unsigned vertexBuffer = 0, normalBuffer = 0, indexBuffer = 0;  // 0: not uploaded
        float box[6] = {0, 0, 0, 0, 0, 0};  // least x, y, z, then greatest x, y, z of the vertices
        // The triangles sorted into blocks, in an index buffer of their own, for passes
        // drawing the whole object with back faces culled.
        std::shared_ptr<const NaFaceBlocks> blocks;
        unsigned blockIndexBuffer = 0;
        std::vector<uint8_t> blockShown;  // see drawFrontBlocks
    };
    std::map<uint64_t, CheckedArrays> m_checkedArrays;

    // Lists (guarded by the scene mutex).
    std::vector<NaOpenGLFrame_DrawObject*> m_figureObjects;
    std::vector<NaOpenGLFrame_DrawObject*> m_toolObjects;
    std::vector<NaOpenGLFrame_DrawObject*> m_vertexObjects;
    std::vector<NaOpenGLFrame_DrawObject*> m_sceneObjects;
    std::vector<FigureEntry> m_figureEntries;
    // Where each run of consecutive entries of one object ends (one past its last entry).
    std::vector<size_t> m_figureRunEnds;
    // Per figure object, the element count for which the entries were found to hold each element
    // exactly once, or -1; found for all objects at once after the entries change.
    std::vector<int> m_entriesCover;
    bool m_entriesCoverKnown = false;
    std::vector<NaOpenGLFrame_DrawObject*> m_highlightObjects;

    // Context.
    QObject* m_owner;
    QOpenGLContext* m_context = nullptr;
    QOffscreenSurface* m_surface = nullptr;
    QOpenGLFramebufferObject* m_drawFbo = nullptr;
    QOpenGLFramebufferObject* m_presentFbo = nullptr;
    bool m_toWindow = false;
    int m_dibWidth = 100, m_dibHeight = 100;
    int m_maxBufferSide = 4096;  // the GL's limit, read at initialisation
    std::mutex m_contextLock;
    std::mutex m_presentLock;

    // Scene lock and the drawing thread. The flags cross threads, so they are atomic; the events
    // of the request protocol are flags under m_eventMutex with m_eventCv.
    std::atomic<int> m_lockCount{0};
    std::mutex m_sceneMutex;
    mutable std::mutex m_eventMutex;
    std::condition_variable m_eventCv;
    bool m_requestEvent = false;
    bool m_acceptedEvent = false;
    bool m_idleEvent = true;
    bool m_exitRequested = false;
    std::thread m_thread;
    std::atomic<bool> m_abortRequested{false};
    std::atomic<bool> m_passFinished{true};
    std::atomic<bool> m_lastPassAborted{false};
    std::atomic<bool> m_quickPass{false};
    std::atomic<bool> m_quickUsesPickSlot{false};
    std::atomic<int> m_threadPasses{0};
    std::atomic<int> m_hiddenBackFaceCulls{0};
    std::atomic<long long> m_skippedBackFacing{0};
    std::atomic<long long> m_skippedOutsideView{0};
    std::atomic<long long> m_skippedHidden{0};
    // Occlusion queries of the block boxes, made once and reused (frame's context).
    std::vector<unsigned> m_blockQueries;
    std::vector<uint32_t> m_frontBlocks, m_queriedBlocks;
    uint32_t m_blockQueryRound = 0;
    std::vector<std::pair<double, uint32_t>> m_blockDistances;
    // Scratch runs of the blocks drawn (drawing under the scene lock).
    std::vector<uint32_t> m_runFirsts, m_runCounts;
    std::vector<GLsizei> m_drawCounts;
    std::vector<const void*> m_drawOffsets;
    std::atomic<int> m_elementsPerPresent{700};
    bool m_autoFit = true;

    // Picking.
    int m_pickX = 0, m_pickY = 0, m_pickWidth = 0, m_pickHeight = 0;
    std::vector<GLuint> m_selectBuffer;
    std::atomic<bool> m_pickFiguresOnly{false};
    std::atomic<bool> m_pickToolObjectsOnly{false};
    std::atomic<bool> m_pickVertexObjectsOnly{false};
    std::atomic<bool> m_pickSceneObjectsOnly{false};

    // Background and sky.
    bool m_backgroundInterpolation = false;
    NaOpenGLTexture* m_backgroundTexture = nullptr;
    float m_clearColor[3] = {0.0f, 0.2f, 0.0f};
    int m_backgroundSlot = -1;
    NaOpenGLTexture* m_skyTexture = nullptr;
    bool m_skyInterpolation = false;
    float m_skyStart = 0.0f;
    float m_skyCount = 1.0f;
    int m_skySlot = -1;

    // Texture batch and caches.
    NaOpenGLTextureBase* m_boundTexture = nullptr;
    std::vector<NaOpenGLTexture*> m_materialTextures;
    std::vector<bool> m_uploaded;
    std::vector<GLuint> m_textureNames;
    int m_materialTextureCount = 0;
    GLuint m_scratchTexture = 0;
    float m_shininessCache = 0.0f;
    float m_alpha = 1.0f;
    uint32_t m_ambientCache = 0x00333333;
    uint32_t m_diffuseCache = 0x00CCCCCC;
    uint32_t m_specularCache = 0;
    uint32_t m_colorCache = 0;

    // Capture.
    bool m_capturing = false;
    bool m_captureFailed = false;
    NaBmp* m_captureTarget = nullptr;

    // Clip plane, render range, overlays.
    bool m_clipPlaneOn = false;
    double m_clipPlane[4] = {0, 0, 1, 0};
    int m_renderRange[4] = {0, 0, 0, 0};
    uint32_t m_renderRangeColor = 0x00FFFFFF;
    std::set<std::vector<NaWindowPoint>*> m_xorPolylines;
    std::mutex m_overlayLock;
    // Counts every change of m_xorPolylines; a compose records the count it drew. Both are written
    // under m_overlayLock.
    std::atomic<uint64_t> m_overlayVersion{0};
    std::atomic<uint64_t> m_composedOverlayVersion{0};

    float m_pointSize = 8.0f;
    NaViewCamera* m_camera;
    double m_depthNear = 0.00024, m_depthFar = 1.0;
    GLuint m_fontListBase = 0;
};
