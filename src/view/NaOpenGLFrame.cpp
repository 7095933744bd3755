// Context, initialisation, state setters and teardown of the OpenGL frame.
#include "view/NaOpenGLFrame.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <algorithm>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QThread>
#include <chrono>
#include <system_error>
#include <thread>

#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"

namespace {

QSurfaceFormat frameFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    f.setDepthBufferSize(24);
    return f;
}

}  // namespace

NaOpenGLFrame::NaOpenGLFrame(QObject* owner) : m_owner(owner), m_camera(new NaViewCamera) {
    m_camera->setTarget(Na3DPoint(0, 0, 0), -NaHugeValue, false);
    m_selectBuffer.assign(40000, 0);
}

NaOpenGLFrame::~NaOpenGLFrame() {
    release();
    for (auto* p : m_xorPolylines) delete p;
    delete m_backgroundTexture;
    delete m_skyTexture;
    delete m_camera;
}

bool NaOpenGLFrame::isCurrent() const {
    return m_context && QOpenGLContext::currentContext() == m_context;
}

bool NaOpenGLFrame::makeCurrent(bool take) {
    if (!m_context) return false;
    if (!take) {
        m_context->doneCurrent();
        // No thread affinity while released, so that whichever thread takes the context next
        // can pull it over.
        m_context->moveToThread(nullptr);
        m_contextLock.unlock();
        return true;
    }
    if (isCurrent()) return false;
    m_contextLock.lock();
    if (m_context->thread() != QThread::currentThread())
        m_context->moveToThread(QThread::currentThread());
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (m_context->makeCurrent(m_surface)) {
            bindDrawBuffer();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Every try failed: give the lock back and report it, so that the caller draws nothing.
    m_context->moveToThread(nullptr);
    m_contextLock.unlock();
    return false;
}

void NaOpenGLFrame::bindDrawBuffer() {
    if (m_drawFbo) m_drawFbo->bind();
}

bool NaOpenGLFrame::ensureFramebuffers(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (m_drawFbo && m_drawFbo->width() == width && m_drawFbo->height() == height) return true;
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setInternalTextureFormat(GL_RGBA8);
    auto* draw = new QOpenGLFramebufferObject(width, height, format);
    QOpenGLFramebufferObjectFormat plain;
    plain.setInternalTextureFormat(GL_RGBA8);
    auto* shown = new QOpenGLFramebufferObject(width, height, plain);
    if (!draw->isValid() || !shown->isValid()) {
        delete draw;
        delete shown;
        return false;
    }
    {
        std::lock_guard<std::mutex> g(m_presentLock);
        delete m_drawFbo;
        delete m_presentFbo;
        m_drawFbo = draw;
        m_presentFbo = shown;
        // Start both black, so that a window never shows undefined memory.
        m_presentFbo->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        m_drawFbo->bind();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    return true;
}

bool NaOpenGLFrame::init(bool toWindow, QOpenGLContext* shareWith) {
    if (m_context) return true;
    m_toWindow = toWindow;
    auto* surface = new QOffscreenSurface;
    surface->setFormat(frameFormat());
    surface->create();
    auto* context = new QOpenGLContext;
    context->setFormat(frameFormat());
    if (shareWith) context->setShareContext(shareWith);
    if (!surface->isValid() || !context->create() || !context->makeCurrent(surface)) {
        delete context;
        delete surface;
        return false;
    }
    m_surface = surface;
    m_context = context;
    // Both modes start at the bitmap size; the window resizes the frame to its client size.
    const int w = m_dibWidth;
    const int h = m_dibHeight;
    if (!ensureFramebuffers(w, h)) {
        context->doneCurrent();
        delete context;
        delete surface;
        m_context = nullptr;
        m_surface = nullptr;
        return false;
    }
    m_camera->setViewport(static_cast<unsigned>(w), static_cast<unsigned>(h));
    context->doneCurrent();
    if (!makeCurrent(true)) {
        // The context worked a moment ago; treat this like a failed creation.
        std::lock_guard<std::mutex> g(m_presentLock);
        delete m_context;
        delete m_surface;
        m_context = nullptr;
        m_surface = nullptr;
        return false;
    }

    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat modelAmbient[] = {0.25f, 0.25f, 0.25f, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);

    // A new context starts from OpenGL's defaults, which the caches must describe (a frame
    // initialised again must not skip a colour its former context had).
    glColor3f(0, 0, 0);
    m_colorCache = 0;
    m_ambientCache = 0x00333333;
    m_diffuseCache = 0x00CCCCCC;
    m_specularCache = 0;
    m_shininessCache = 0.0f;
    m_alpha = 1.0f;
    m_boundTexture = nullptr;
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glDisable(GL_TEXTURE_2D);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    NaOpenGLTextureBase::setMaxTextureSize(maxSize);
    // The image is a texture-backed framebuffer with a depth renderbuffer: both limits apply.
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    m_maxBufferSide =
        std::max(1, std::min(maxSize, maxRenderbuffer > 0 ? maxRenderbuffer : maxSize));

    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPointSize(m_pointSize);
    glLineStipple(1, 0x2222);
    glDisable(GL_LINE_STIPPLE);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.5f);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CLIP_PLANE0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

    glGenTextures(1, &m_scratchTexture);
    m_fontListBase = buildFontLists();
    glDepthRange(m_depthNear, m_depthFar);
    makeCurrent(false);
    // A frame initialised again keeps its textures.
    if (!m_materialTextures.empty() || m_backgroundTexture || m_skyTexture) rebuildTextureNames();

    {
        std::lock_guard<std::mutex> g(m_eventMutex);
        m_requestEvent = false;
        m_acceptedEvent = false;
        m_idleEvent = true;
        m_exitRequested = false;
    }
    try {
        m_thread = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        // No thread to draw on (no memory for its stack, too many threads): the frame is not
        // made, as when its context cannot be, and the caller says so.
        release();
        return false;
    }
    return true;
}

NaOpenGLFrame::BufferSize NaOpenGLFrame::checkBufferSize(int width, int height) const {
    if (width > m_maxBufferSide || height > m_maxBufferSide) return BufferSize::BeyondGL;
    // Four bytes a pixel for the image, its depth and the presented copy.
    const uint64_t bytes = uint64_t(std::max(width, 1)) * uint64_t(std::max(height, 1)) * 12;
    return bytes > kBufferBudgetBytes ? BufferSize::BeyondMemory : BufferSize::Fits;
}

bool NaOpenGLFrame::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // A huge size would take minutes and gigabytes (or fail inside the driver); it is refused
    // before anything changes.
    if (checkBufferSize(width, height) != BufferSize::Fits) return false;
    abortDraw();
    lockScene();
    if (!m_toWindow) {
        m_dibWidth = width;
        m_dibHeight = height;
    }
    const bool taken = makeCurrent(true);
    if (taken || isCurrent()) {
        ensureFramebuffers(width, height);
        bindDrawBuffer();
        setProjection(width, height);
        if (taken) makeCurrent(false);
    } else {
        m_camera->setViewport(static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    unlockScene();
    return true;
}

void NaOpenGLFrame::setDrawBackFaces(bool on) {
    m_drawBackFaces = on;
    const bool taken = makeCurrent(true);
    if (!taken && !isCurrent()) return;
    if (on) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    if (taken) makeCurrent(false);
}

void NaOpenGLFrame::setPointSize(float size) {
    if (size == m_pointSize) return;
    m_pointSize = size;
    const bool taken = makeCurrent(true);
    if (!taken && !isCurrent()) return;
    glPointSize(size);
    if (taken) makeCurrent(false);
}

bool NaOpenGLFrame::setElementsPerPass(int n) {
    if (n < 1) return false;
    m_elementsPerPresent = n;
    return true;
}

void NaOpenGLFrame::setBackgroundColor(float r, float g, float b) {
    m_clearColor[0] = r;
    m_clearColor[1] = g;
    m_clearColor[2] = b;
}

void NaOpenGLFrame::getBackgroundColor(float& r, float& g, float& b) const {
    r = m_clearColor[0];
    g = m_clearColor[1];
    b = m_clearColor[2];
}

void NaOpenGLFrame::setDepthOffset(double n) {
    glDepthRange(m_depthNear - n * 0.00008, m_depthFar - n * 0.00008);
}

void NaOpenGLFrame::setTopDepthRange() {
    glDepthRange(0.0, 0.00008);
}

void NaOpenGLFrame::restoreDepthRange() {
    glDepthRange(m_depthNear, m_depthFar);
}

void NaOpenGLFrame::release() {
    if (!m_context) return;
    abortDraw();
    // Lock the scene for good: no pass may start from now on.
    if (m_lockCount++ == 0) m_sceneMutex.lock();
    // End the drawing thread before anything it uses goes away.
    {
        std::lock_guard<std::mutex> g(m_eventMutex);
        m_exitRequested = true;
        m_requestEvent = false;
    }
    m_eventCv.notify_all();
    if (m_thread.joinable()) m_thread.join();

    const bool taken = makeCurrent(true);
    {
        std::lock_guard<std::mutex> g(m_presentLock);
        if (!m_textureNames.empty())
            glDeleteTextures(static_cast<GLsizei>(m_textureNames.size()), m_textureNames.data());
        m_textureNames.clear();
        m_uploaded.clear();
        if (m_scratchTexture) glDeleteTextures(1, &m_scratchTexture);
        m_scratchTexture = 0;
        if (m_fontListBase) glDeleteLists(m_fontListBase, 256);
        m_fontListBase = 0;
        if (taken || isCurrent()) deleteArrayBuffers();
        delete m_drawFbo;
        delete m_presentFbo;
        m_drawFbo = nullptr;
        m_presentFbo = nullptr;
    }
    if (taken) {
        m_context->doneCurrent();
        m_contextLock.unlock();
    }
    if (m_context->thread() != QThread::currentThread() && m_context->thread() == nullptr)
        m_context->moveToThread(QThread::currentThread());
    delete m_context;
    m_context = nullptr;
    delete m_surface;
    m_surface = nullptr;
    m_boundTexture = nullptr;
    m_uploaded.clear();
    m_checkedArrays.clear();
    m_blockQueries.clear();
    m_materialTextureCount = 0;
    // Without a context every lock operation is a no-op, so the lock taken above can go: a
    // window whose context is re-created (reparenting) initialises the frame again.
    m_sceneMutex.unlock();
    m_lockCount = 0;
}
