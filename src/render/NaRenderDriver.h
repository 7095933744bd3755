#pragma once

// The render driver: one render at a time on a thread of its own, which turns the document
// into a ray-traced image. It measures the scene, builds the ray tracer from the settings, runs
// the photon pre-pass of global illumination and then hands the image in bands of rows to
// worker threads (with one thread, the render thread renders the bands itself) in progressive
// passes (a coarse preview first, each later pass tracing only what the earlier ones did not;
// a pass starts once the one before it has ended and its irradiance values have joined the
// cache), followed by the adaptive anti-aliasing pass; depth of field traces a grid of lens rays
// per sample. A render whose worker threads the system refuses renders with those it started,
// or on its own thread: the same picture.
// Workers stop at every pixel for the pause gate and drain their queues without work once a
// stop is requested, so a stop ends within a pixel's time and leaves the rows finished so far
// in the image.
//
// Everything the render reads from the views (the camera, the editing light, the clip plane,
// the background image's placement flags) is gathered on the user-interface thread into a
// NaRenderViewSetup before the render starts; the render thread touches no widget. The owner
// hears of the start and the end through NaRenderDriverListener, called on the render thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "document/NaViewCamera.h"
#include "foundation/NaBmp.h"
#include "render/NaRenderSettings.h"

class CTalvixDoc;

// What a render takes from the views.
struct NaRenderViewSetup {
    NaViewCamera camera;                        // with its viewport set
    Na3DPoint editingLightDirection{-1, 0, 0};  // the way the editing light travels
    bool clipPlaneOn = false;
    double clipPlane[4] = {0, 0, 1, 0};
    bool backgroundFitToWindow = false;
    bool backgroundInterpolate = false;
};

// Told of a render's start (before any work) and end (after everything was released), on the
// render thread.
class NaRenderDriverListener {
public:
    virtual ~NaRenderDriverListener() = default;
    virtual void renderStarted() = 0;
    virtual void renderEnded() = 0;
};

// A rectangle of the image, x1 and y1 exclusive.
struct NaRenderRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class NaRenderDriver {
public:
    // The settings record is shared with its owner (the application's one); a render copies it
    // at its start.
    explicit NaRenderDriver(NaRenderSettings& settings);
    NaRenderDriver(const NaRenderDriver&) = delete;
    NaRenderDriver& operator=(const NaRenderDriver&) = delete;
    // Stops a running render and joins its thread (the listener must not need the caller's
    // thread any more by then).
    ~NaRenderDriver();

    NaRenderSettings& settings() { return m_settings; }
    const NaRenderSettings& settings() const { return m_settings; }
    void setListener(NaRenderDriverListener* listener) { m_listener = listener; }

    // ---- the image and its buffers (only while no render runs) ----
    int imageWidth() const { return m_width; }
    int imageHeight() const { return m_height; }
    // A new, cleared image (and buffers) of that size; false and nothing changed for a size
    // outside 1..kMaxImageSide or the present size.
    bool setImageSize(int width, int height);
    static constexpr int kMaxImageSide = 8000;
    NaBmp& image() { return m_image; }
    const NaBmp& image() const { return m_image; }
    // One float per pixel, rows bottom-up like the image; null while switched off.
    const float* maskBuffer() const { return m_mask.empty() ? nullptr : m_mask.data(); }
    const float* depthBuffer() const { return m_depth.empty() ? nullptr : m_depth.data(); }
    // The buffer switches: switching on allocates (mask 0.0, depth -1.0), off frees.
    void setPreserveAlpha(bool on);
    void setPreserveDepth(bool on);
    // Fills the image with black.
    void clearImage();

    // ---- renders ----
    // Starts a render of the rectangle on a thread of its own. Refused (false) while a render
    // runs, for a null document, for a rectangle that is empty once cut to the image and when
    // the system refuses the thread (startRefusal then tells why).
    bool start(CTalvixDoc* document, const NaRenderViewSetup& setup, NaRenderRect rect);
    // The system's error number (errno) for which the last start could not start the render's
    // thread; 0 when it could or was refused for another reason.
    int startRefusal() const { return m_startRefusal; }
    // The whole render on the calling thread, without telling the listener (which may live on
    // this thread). False when refused as start is.
    bool renderNow(CTalvixDoc* document, const NaRenderViewSetup& setup, NaRenderRect rect);
    // Waits for the render thread to end and joins it.
    void wait();
    // A render thread exists that has not finished (its end listener may still be running).
    bool isBusy() const { return m_busy.load(); }
    // Between the start and the end notice.
    bool isRendering() const { return m_rendering.load(); }

    // Stop as soon as possible; releases a pause.
    void requestStop();
    bool stopRequested() const { return m_abort.load(); }
    // The pause gate: workers wait at their next pixel while paused. pause is refused when no
    // render runs, a stop was requested or it is paused already; resume when not paused.
    bool pause();
    bool resume();
    bool isPaused() const { return m_paused.load(); }
    // The threads of the render waiting at the pause gate now: a pause has taken hold of a
    // thread once it waits there.
    int threadsHeld() const { return m_threadsHeld.load(); }

    // ---- progress (written by the workers without locks; for display only) ----
    NaRenderRect renderRect() const { return m_rect; }
    int currentRow() const { return m_currentRow.load(); }
    int progressTotalRows() const { return m_totalRows.load(); }
    int progressPixelsDone() const { return m_pixelsDone.load(); }
    bool photonPassRunning() const { return m_photonPassRunning.load(); }
    unsigned photonsDone() const { return m_photonsDone.load(); }
    unsigned photonsTotal() const { return m_photonsTotal.load(); }
    // Seconds since the driver started the render, without the time spent paused.
    long long elapsedSeconds() const;
    // The steps of the progressive passes of the last render, in order (for tests).
    std::vector<int> lastPassSteps() const;
    // Render and worker threads of all drivers that are running now.
    static int liveThreadCount();

    // Whether the last render wrote into the image (false for a render stopped before its
    // first pixel, whose image is the one from before).
    bool imageChanged() const { return m_imageChanged.load(); }

    // Samples traced by the anti-aliasing pass beyond the corners of the last render.
    long long lastExtraSamples() const { return m_extraSamples.load(); }

private:
    struct Render;
    friend struct Render;

    void threadMain(CTalvixDoc* document, NaRenderViewSetup setup, NaRenderRect rect, bool notify);
    void run(CTalvixDoc* document, const NaRenderViewSetup& setup, NaRenderRect rect);
    bool clipRect(NaRenderRect& rect) const;
    void passGate();
    void allocateBuffers();

    NaRenderSettings& m_settings;
    NaRenderDriverListener* m_listener = nullptr;

    int m_width = 0, m_height = 0;
    NaBmp m_image;
    std::vector<float> m_mask, m_depth;

    std::mutex m_renderMutex;  // held for a whole render: renders run one at a time
    std::thread m_thread;
    int m_startRefusal = 0;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_rendering{false};
    std::atomic<bool> m_abort{false};

    std::atomic<bool> m_paused{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
    std::atomic<int> m_threadsHeld{0};
    std::chrono::steady_clock::time_point m_pauseStart;

    NaRenderRect m_rect;
    std::atomic<int> m_currentRow{0};
    std::atomic<int> m_totalRows{0};
    std::atomic<int> m_pixelsDone{0};
    std::atomic<bool> m_photonPassRunning{false};
    std::atomic<unsigned> m_photonsDone{0};
    std::atomic<unsigned> m_photonsTotal{0};
    std::atomic<long long> m_extraSamples{0};
    std::atomic<bool> m_imageChanged{false};
    std::atomic<long long> m_startMs{0};
    std::atomic<long long> m_pausedMs{0};
    mutable std::mutex m_stepsMutex;
    std::vector<int> m_passSteps;
};
