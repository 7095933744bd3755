// Presenting, overlays, background image, sky sphere, clip plane and capture of the OpenGL frame.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QMetaObject>
#include <QObject>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaOpenGLTextureUpload.h"

namespace {

// Same channel order as packedToFloats, but it goes past m_colorCache. It may be used only where
// the current colour is restored afterwards, as composePresentedImage does with its attribute
// stack.
void colorFromPacked(uint32_t c) {
    glColor3f((c & 0xFF) / 256.0f, ((c >> 8) & 0xFF) / 256.0f, ((c >> 16) & 0xFF) / 256.0f);
}

// Plain window-pixel drawing (x right, y up, origin bottom-left) on the current framebuffer.
void beginWindowPixels(int w, int h) {
    // Both matrices are saved, so each call needs a matching endWindowPixels. Calls must not be
    // nested: OpenGL guarantees just two levels on the projection stack.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void endWindowPixels() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

void NaOpenGLFrame::notifyOwner() {
    if (!m_owner) return;
    QObject* owner = m_owner;
    // Queued: a present may run on the drawing thread, and the owner shows the image on its own.
    QMetaObject::invokeMethod(owner, "presentedImageChanged", Qt::QueuedConnection);
}

// Takes no lock itself: drawPresentedImage calls it while holding m_presentLock, and locking that
// mutex twice would hang. 0 stands for no image yet.
GLuint NaOpenGLFrame::presentedTexture() const {
    return m_presentFbo ? m_presentFbo->texture() : 0;
}

// Shows the composed image over the whole viewport of the current context. The lock is held
// throughout, so composePresentedImage cannot change the image halfway. The changed OpenGL state
// is not restored.
void NaOpenGLFrame::drawPresentedImage(int width, int height) {
    std::lock_guard<std::mutex> g(m_presentLock);
    const GLuint texture = presentedTexture();
    glViewport(0, 0, width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Nothing presented yet: the window is cleared to black.
    if (!texture) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest filtering together with GL_REPLACE passes the pixels on without smoothing or
    // tinting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(-1, -1);
    glTexCoord2d(1, 0);
    glVertex2d(1, -1);
    glTexCoord2d(1, 1);
    glVertex2d(1, 1);
    glTexCoord2d(0, 1);
    glVertex2d(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void NaOpenGLFrame::drawRenderRange(int w, int h) {
    (void)w;
    const int left = m_renderRange[0], top = m_renderRange[1];
    const int right = m_renderRange[2], bottom = m_renderRange[3];
    // The stored range has y running down and is turned over here. With h = 600 the range 100, 50,
    // 300, 150 has its centre at (200, 500).
    const double cx = (left + right) / 2.0, cy = h - (top + bottom) / 2.0;
    // The small inset keeps the outline off the exact pixel borders: the example's x runs from
    // 100.01 to 299.99.
    const double hw = (right - left) / 2.0 - 0.01, hh = (bottom - top) / 2.0 - 0.01;
    colorFromPacked(m_renderRangeColor);
    glBegin(GL_LINE_LOOP);
    glVertex2d(cx - hw, cy - hh);
    glVertex2d(cx + hw, cy - hh);
    glVertex2d(cx + hw, cy + hh);
    glVertex2d(cx - hw, cy + hh);
    glEnd();
}

// Draws the three axes in the bottom right corner, turned by the camera angles alone; target,
// scale and user matrix play no part.
void NaOpenGLFrame::drawViewIndicator(int w, int h) {
    // In an 800 x 600 window an axis is 24 pixels long and the origin is at (767, 33). Below 300
    // pixels on the shorter side the length stays at 12.
    double s = std::min(w, h) / 25.0;
    if (s < 12) s = 12;
    const int d = static_cast<int>(s);
    const int ox = w - d - 9, oy = d + 9;
    const double deg = 3.14159265358979 / 180.0;
    const double a = m_camera->angles[0] * deg, b = m_camera->angles[1] * deg;
    const double c = m_camera->angles[2] * deg;
    const uint32_t colors[3] = {0x006464FF, 0x0064FF64, 0x00FF6464};
    for (int axis = 0; axis < 3; ++axis) {
        double v[3] = {0, 0, 0};
        v[axis] = 1;
        // -c about Z, then -b about Y, then -a about X.
        double x = std::cos(-c) * v[0] - std::sin(-c) * v[1],
               y = std::sin(-c) * v[0] + std::cos(-c) * v[1];
        double z = v[2];
        double x2 = std::cos(-b) * x + std::sin(-b) * z, z2 = -std::sin(-b) * x + std::cos(-b) * z;
        double y3 = std::cos(-a) * y - std::sin(-a) * z2, z3 = std::sin(-a) * y + std::cos(-a) * z2;
        const double rx = x2, ry = y3, rz = z3;
        colorFromPacked(colors[axis]);
        // An axis pointing away from the viewer is drawn stippled. The small tolerance keeps
        // rounding from doing this to an axis lying in the screen plane.
        if (rx < -0.00001) glEnable(GL_LINE_STIPPLE);
        glBegin(GL_LINES);
        glVertex2i(ox, oy);
        glVertex2i(ox + static_cast<int>(s * ry), oy + static_cast<int>(s * rz));
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        // Without font lists the axes stay unlabelled.
        if (m_fontListBase) {
            glRasterPos2i(ox + static_cast<int>(1.2 * s * ry) - 5,
                          oy + static_cast<int>(1.2 * s * rz) - 5);
            // Lists 120 to 122 of the font are the Latin-1 letters x, y and z.
            glCallList(m_fontListBase + 120 + axis);
        }
    }
}

void NaOpenGLFrame::drawXorPolylineStrip(const std::vector<NaWindowPoint>& points, int h) {
    glBegin(GL_LINE_STRIP);
    // Aims at pixel centres and turns y over: with h = 600 the point (10, 0) becomes (10.5,
    // 599.5), in the top row. Colour and XOR mode are set by the caller.
    for (const auto& p : points) glVertex2d(p.x + 0.5, h - p.y - 0.5);
    glEnd();
}

// Copies the clean image into the presented image and draws the overlays over it. The context is
// current and the caller holds no overlay lock.
void NaOpenGLFrame::composePresentedImage(int w, int h) {
    std::vector<std::vector<NaWindowPoint>> polylines;
    {
        std::lock_guard<std::mutex> g(m_overlayLock);
        // The points are copied so that the lock is not held while drawing, and so that
        // removeXorPolyline may delete a line meanwhile.
        for (const auto* p : m_xorPolylines) polylines.push_back(*p);
        // Recorded under the same lock as the copy, so a later change always has a different
        // version and overlaysAwaitThread notices it.
        m_composedOverlayVersion = m_overlayVersion.load();
    }
    std::lock_guard<std::mutex> g(m_presentLock);
    if (!m_drawFbo || !m_presentFbo) return;
    // Starting from the clean image each time removes the old overlays; nothing has to be erased
    // line by line.
    QOpenGLFramebufferObject::blitFramebuffer(m_presentFbo, m_drawFbo, GL_COLOR_BUFFER_BIT,
                                              GL_NEAREST);
    m_presentFbo->bind();
    // The saved state includes the current colour and the enables. Without it m_colorCache and the
    // scene passes would no longer match what OpenGL holds.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_COLOR_BUFFER_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glViewport(0, 0, w, h);
    beginWindowPixels(w, h);
    if (m_renderRangeOn) drawRenderRange(w, h);
    drawViewIndicator(w, h);
    if (!polylines.empty()) {
        glColor3f(1, 1, 1);
        glEnable(GL_COLOR_LOGIC_OP);
        // XOR with white inverts each channel, 0x20 becoming 0xDF, so a line stays visible on most
        // backgrounds.
        glLogicOp(GL_XOR);
        for (const auto& p : polylines) drawXorPolylineStrip(p, h);
        glDisable(GL_COLOR_LOGIC_OP);
    }
    endWindowPixels();
    glPopAttrib();
    // The drawing has to be complete before the lock is released, since drawPresentedImage may use
    // the texture right after.
    glFinish();
    // The presented buffer was bound for the overlays; later scene drawing must not end up in it.
    bindDrawBuffer();
}

void NaOpenGLFrame::present(bool progressive) {
    composePresentedImage(m_camera->viewportWidth, m_camera->viewportHeight);
    // A synchronous pass runs inside the owner's paint, which shows the image itself; the
    // drawing thread's presents tell the owner.
    if (progressive) notifyOwner();
}

void NaOpenGLFrame::refreshOverlays() {
    if (!m_context) return;
    // Drawn directly only while no thread pass runs; a running pass shows the overlays in its
    // own present, and a pass that presented for the last time before this change leaves it to
    // the drawing thread (overlaysAwaitThread). The scene mutex proves that no pass runs, and
    // nothing here waits for one.
    std::unique_lock<std::mutex> scene(m_sceneMutex, std::defer_lock);
    // With a non-zero lock count the mutex is not tried at all, as a thread that owns it must not
    // lock it again. Once obtained here, it is held until the overlays are composed.
    if (m_lockCount == 0 && !scene.try_lock()) return;
    if (!m_passFinished) return;
    recomposeOverlays();
}

// Composes the last finished image again with the present overlays, without drawing the scene, and
// tells the owner.
void NaOpenGLFrame::recomposeOverlays() {
    const bool taken = makeCurrent(true);
    if (taken || isCurrent()) {
        composePresentedImage(m_camera->viewportWidth, m_camera->viewportHeight);
        if (taken) makeCurrent(false);
        notifyOwner();
    } else {
        std::lock_guard<std::mutex> g(m_overlayLock);
        // With no context the version is marked as handled all the same; otherwise
        // overlaysAwaitThread would go on returning true.
        m_composedOverlayVersion = m_overlayVersion.load();
    }
}

// True when an overlay changed after the last composition and the scene is not locked.
bool NaOpenGLFrame::overlaysAwaitThread() const {
    return m_lockCount == 0 && m_overlayVersion != m_composedOverlayVersion;
}

// Only stores window pixels, with y running down. The frame appears at the next composition,
// provided m_renderRangeOn is set.
void NaOpenGLFrame::setRenderRange(int left, int top, int right, int bottom, uint32_t color) {
    m_renderRange[0] = left;
    m_renderRange[1] = top;
    m_renderRange[2] = right;
    m_renderRange[3] = bottom;
    m_renderRangeColor = color;
}

// plane holds four coefficients; null keeps the stored ones, so the plane can be switched without
// giving it again. It reaches OpenGL at the next applyCameraTransform.
const double* NaOpenGLFrame::setClipPlane(bool on, const double* plane) {
    m_clipPlaneOn = on;
    if (plane) std::copy(plane, plane + 4, m_clipPlane);
    return plane;
}

// The handle is the address of a heap copy that m_xorPolylines owns until removeXorPolyline
// deletes it. Fewer than two points make no line and return 0, which is never a valid handle.
uintptr_t NaOpenGLFrame::addXorPolyline(const std::vector<NaWindowPoint>& points) {
    if (points.size() < 2) return 0;
    auto* copy = new std::vector<NaWindowPoint>(points);
    {
        std::lock_guard<std::mutex> g(m_overlayLock);
        m_xorPolylines.insert(copy);
        ++m_overlayVersion;
    }
    // Called after the lock is released, because composing takes m_overlayLock again.
    refreshOverlays();
    return reinterpret_cast<uintptr_t>(copy);
}

// The handle is looked up in the set and not dereferenced before it is found, so an unknown or
// already removed one just returns false.
bool NaOpenGLFrame::removeXorPolyline(uintptr_t handle) {
    std::vector<NaWindowPoint>* p = nullptr;
    {
        std::lock_guard<std::mutex> g(m_overlayLock);
        auto it = m_xorPolylines.find(reinterpret_cast<std::vector<NaWindowPoint>*>(handle));
        if (it == m_xorPolylines.end()) return false;
        p = *it;
        m_xorPolylines.erase(it);
        ++m_overlayVersion;
    }
    // The line has left the set, and composing works on copies of the points, so nothing refers to
    // it any more.
    delete p;
    refreshOverlays();
    return true;
}

// Shared body of the point edits: lookup, edit and version change happen under one lock, so a
// composition sees a line either before or after the edit. edit must not call back into functions
// that take m_overlayLock.
template <class Edit>
bool NaOpenGLFrame::editXorPolyline(uintptr_t handle, Edit edit) {
    {
        std::lock_guard<std::mutex> g(m_overlayLock);
        auto it = m_xorPolylines.find(reinterpret_cast<std::vector<NaWindowPoint>*>(handle));
        if (it == m_xorPolylines.end()) return false;
        edit(**it);
        ++m_overlayVersion;
    }
    refreshOverlays();
    return true;
}

bool NaOpenGLFrame::appendXorPolylinePoint(const NaWindowPoint& point, uintptr_t handle) {
    return editXorPolyline(handle,
                           [&](std::vector<NaWindowPoint>& points) { points.push_back(point); });
}

// On a line without points nothing moves, yet the result is still true, because it only tells
// whether the handle was found.
bool NaOpenGLFrame::moveLastXorPolylinePoint(const NaWindowPoint& point, uintptr_t handle) {
    return editXorPolyline(handle, [&](std::vector<NaWindowPoint>& points) {
        if (!points.empty()) points.back() = point;
    });
}

// Reads the image as shown, overlays included, in the size of the presented buffer. False means no
// context, no presented buffer or a failed read.
bool NaOpenGLFrame::readPresentedImage(NaBmp& out) {
    const bool taken = makeCurrent(true);
    if (!taken && !isCurrent()) return false;
    bool ok = false;
    {
        std::lock_guard<std::mutex> g(m_presentLock);
        if (m_presentFbo) {
            const int w = m_presentFbo->width(), h = m_presentFbo->height();
            out.resize(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
            m_presentFbo->bind();
            // Rows are padded to multiples of 4 bytes: 5 pixels are 15 bytes and take 16.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Older errors are emptied first, so the check after the read concerns that read
            // alone.
            while (glGetError() != GL_NO_ERROR) {
            }
            glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, out.pixels);
            ok = glGetError() == GL_NO_ERROR;
            bindDrawBuffer();
        }
    }
    if (taken) makeCurrent(false);
    return ok;
}

// ---- background and sky ----

void NaOpenGLFrame::bindImageTexture(NaOpenGLTexture* texture, int slot) {
    // With fewer than two names in the batch, or no slot, the scratch name is used and the image
    // is uploaded at every draw.
    if (m_textureNames.size() < 2 || slot < 0 || slot >= static_cast<int>(m_textureNames.size())) {
        glBindTexture(GL_TEXTURE_2D, m_scratchTexture);
        naUploadTexture(*texture);
    } else {
        glBindTexture(GL_TEXTURE_2D, m_textureNames[slot]);
        if (!m_uploaded[slot]) {
            naUploadTexture(*texture);
            m_uploaded[slot] = true;
        }
    }
    // Recorded so that a later bindTexture with another texture does bind.
    m_boundTexture = texture;
}

void NaOpenGLFrame::drawBackgroundImage() {
    if (!m_backgroundTexture) return;
    bindImageTexture(m_backgroundTexture, m_backgroundSlot);
    const double w = m_camera->viewportWidth, h = m_camera->viewportHeight;
    const NaBmp* img = m_backgroundTexture->image();
    // A missing image or a zero size counts as 1, which keeps the divisions below defined.
    const double iw = img && img->width ? img->width : 1, ih = img && img->height ? img->height : 1;
    double l, r, b, t, n, f;
    m_camera->getViewVolume(l, r, b, t, n, f);
    // In perspective the quad lies just behind the near plane, where the view volume's left,
    // right, bottom and top apply, so it fills the window without being clipped.
    const double z = m_camera->perspective ? -m_camera->zNear - 0.001 : (n + f) / 2;
    double x0 = l, x1 = r, y0 = b, y1 = t;
    if (!m_stretchBackgroundImage) {
        // Keeps the image's proportions by narrowing the quad in the direction with room to spare.
        // A 400 x 400 image in an 800 x 600 viewport has ratios 2 and 1.5; m is 200 / 800 / 2 =
        // 0.125 of the width, leaving 100 pixels free on either side.
        if (w / iw > h / ih) {
            const double m = (w - (h / ih) * iw) * (r - l) / w / 2;
            x0 += m;
            x1 -= m;
        } else {
            const double m = (h - (w / iw) * ih) * (t - b) / h / 2;
            y0 += m;
            y1 -= m;
        }
    }
    beginBackdropTexturing();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glTexCoord2d(0, 0);
    glVertex3d(x0, y0, z);
    glTexCoord2d(1, 0);
    glVertex3d(x1, y0, z);
    glTexCoord2d(1, 1);
    glVertex3d(x1, y1, z);
    glTexCoord2d(0, 1);
    glVertex3d(x0, y1, z);
    glEnd();
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    // Texturing stays on, as the draw objects switch it themselves.
}

// With the depth test off OpenGL writes no depth either, so everything drawn later covers the
// backdrop. The callers switch depth test and lighting on again.
void NaOpenGLFrame::beginBackdropTexturing() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    // The colour was set past setColor. With a stale cache, a later setColor of the earlier colour
    // would be skipped and its object drawn white.
    m_colorCache = 0x00FFFFFF;
}

// The sky is left out in parallel projection. The matrix holds rotations without a shift, so the
// viewer sits at the sphere's centre and the sky turns with the view but does not move with the
// target.
void NaOpenGLFrame::drawSkySphere() {
    if (!m_skyTexture || !m_camera->perspective) return;
    bindImageTexture(m_skyTexture, m_skySlot);
    beginBackdropTexturing();
    const double R = m_camera->getEyeDistance();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    applyCameraRotations();
    const double deg = 3.14159265358979 / 180.0;
    // Texture coordinate s falls as the angle grows, since the sphere is seen from inside. With
    // count 1 and start 0, angle 0 gives 0.5 and 180 gives 0; a larger count repeats the image
    // around the horizon.
    auto sAt = [&](int phi) { return m_skyCount * (0.5 - phi / 360.0) - m_skyStart; };
    // Twelve bands of 15 degrees run from -90 to 90, with the image's t going from 0 at the bottom
    // to 1 at the top.
    for (int band = 0; band < 12; ++band) {
        const int th0 = -90 + band * 15, th1 = th0 + 15;
        const double t0 = band / 12.0, t1 = (band + 1) / 12.0;
        for (int step = 0; step < 24; ++step) {
            const int p0 = step * 15, p1 = p0 + 15;
            auto vertex = [&](int th, int ph) {
                glVertex3d(R * std::cos(th * deg) * std::cos(ph * deg),
                           R * std::cos(th * deg) * std::sin(ph * deg), R * std::sin(th * deg));
            };
            glBegin(GL_QUADS);
            glTexCoord2d(sAt(p0), t0);
            vertex(th0, p0);
            glTexCoord2d(sAt(p0), t1);
            vertex(th1, p0);
            glTexCoord2d(sAt(p1), t1);
            vertex(th1, p1);
            glTexCoord2d(sAt(p1), t0);
            vertex(th0, p1);
            glEnd();
        }
    }
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// Shared by background and sky. member is owned here: the old texture is deleted and, unless image
// is null, a new one is built from it.
void NaOpenGLFrame::replaceImageTexture(NaOpenGLTexture*& member, const NaBmp* image,
                                        bool interpolation, int& slot) {
    const bool had = member != nullptr;
    delete member;
    member = nullptr;
    if (image) {
        member = new NaOpenGLTexture(*image);
        member->m_interpolation = interpolation;
    } else if (!had) {
        return;
    }
    // The cache may point to the deleted texture, and a new one at the same address would be taken
    // for already bound.
    if (m_boundTexture && (!member || had)) m_boundTexture = nullptr;
    // A texture that appears or disappears changes the number of names and the slots, so the whole
    // batch is rebuilt. A mere exchange keeps its slot and needs just a new upload.
    if (had != (member != nullptr)) {
        rebuildTextureNames();
    } else if (!m_textureNames.empty() && slot >= 0 && slot < static_cast<int>(m_uploaded.size())) {
        m_uploaded[slot] = false;
        m_boundTexture = nullptr;
    }
}

void NaOpenGLFrame::setBackgroundImage(const NaBmp* image) {
    replaceImageTexture(m_backgroundTexture, image, m_backgroundInterpolation, m_backgroundSlot);
}

void NaOpenGLFrame::setBackgroundImageInterpolation(bool on) {
    m_backgroundInterpolation = on;
    if (m_backgroundTexture) m_backgroundTexture->m_interpolation = on;
}

void NaOpenGLFrame::setSkyImage(const NaBmp* image) {
    replaceImageTexture(m_skyTexture, image, m_skyInterpolation, m_skySlot);
}

// start and count are used when the sphere's texture coordinates are computed, so they need no
// upload.
void NaOpenGLFrame::setSkyImageOptions(bool interpolation, float start, float count) {
    m_skyInterpolation = interpolation;
    if (m_skyTexture) m_skyTexture->m_interpolation = interpolation;
    m_skyStart = start;
    m_skyCount = count;
}

// ---- capture ----

bool NaOpenGLFrame::renderToBitmap(NaBmp* bitmap) {
    if (!bitmap) return false;
    abortDraw();
    lockScene();
    m_captureTarget = bitmap;
    m_capturing = true;
    // Cleared before each capture, so that an earlier failure does not carry over.
    m_captureFailed = false;
    unlockScene();
    const bool taken = makeCurrent(true);
    if (taken || isCurrent()) {
        drawScene();
        if (taken) makeCurrent(false);
    } else {
        m_captureFailed = true;
    }
    const bool ok = !m_captureFailed;
    m_captureTarget = nullptr;
    m_capturing = false;
    return ok;
}

void NaOpenGLFrame::readCaptureImage() {
    if (!m_captureTarget) return;
    const int w = m_camera->viewportWidth, h = m_camera->viewportHeight;
    const uint32_t row = NaBmp::rowBytesFor(static_cast<uint32_t>(w));
    // Value-initialised, so the padding bytes are zero as well.
    auto* buffer = new uint8_t[static_cast<size_t>(row) * h]();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, buffer);
    if (glGetError() != GL_NO_ERROR) {
        // Channel by channel, in up to two attempts.
        bool ok = false;
        for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
            std::memset(buffer, 0, static_cast<size_t>(row) * h);
            while (glGetError() != GL_NO_ERROR) {
            }
            // One channel takes one byte a pixel, with rows padded to 4: a width of 5 gives 8.
            const uint32_t single = (static_cast<uint32_t>(w) + 3u) & ~3u;
            std::vector<uint8_t> tmp(static_cast<size_t>(single) * h);
            // The order matches the bytes of a BGR pixel, so c is also the offset within it: green
            // of x = 2 goes to byte 7 of its row.
            const GLenum channels[3] = {GL_BLUE, GL_GREEN, GL_RED};
            for (int c = 0; c < 3; ++c) {
                glReadPixels(0, 0, w, h, channels[c], GL_UNSIGNED_BYTE, tmp.data());
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        buffer[static_cast<size_t>(y) * row + 3 * x + c] =
                            tmp[static_cast<size_t>(y) * single + x];
            }
            // One check covers all three reads, as OpenGL keeps an error until it is fetched.
            ok = glGetError() == GL_NO_ERROR;
        }
        if (!ok) m_captureFailed = true;
    }
    // The buffer is handed over even after a failed read; m_captureFailed carries the failure to
    // renderToBitmap. It is not deleted here.
    m_captureTarget->attach(static_cast<uint32_t>(w), static_cast<uint32_t>(h), buffer, true);
}
