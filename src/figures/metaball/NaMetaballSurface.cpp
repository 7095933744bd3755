/*
 * Ties a document to its metaball polygoniser, which exists from createPolygoniser until clear.
 * Both rebuild paths, update and polygonizeAll, end by handing the fresh polygons to the draw
 * object and checking whether the polygoniser's budget ran out. Without a polygoniser the other
 * calls do nothing or return false, zero or null.
 */
#include "figures/metaball/NaMetaballSurface.h"

#include <QTimer>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "figures/metaball/NaImplicitSurfaceDrawObject.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"

NaMetaballSurface::~NaMetaballSurface() {
    clear();
}

NaMetaballSurface::Manager* NaMetaballSurface::of(const CTalvixDoc& document) {
    // The cast gives null for a missing host and for a host of another class alike, so callers
    // have one null to test.
    auto* host = dynamic_cast<NaMetaballSurface*>(document.GetImplicitSurfaceHost());
    return host ? host->manager() : nullptr;
}

void NaMetaballSurface::createPolygoniser(Factor* first, double cellSize, bool smooth) {
    // A second call keeps the existing polygoniser and ignores its arguments; clear has to come
    // first to start anew.
    if (m_manager) return;
    double b[6];
    first->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const double grow = 1000.2;
    // The first three values are taken as the upper corner and the last three as the lower one: a
    // figure from -5 to 5 gives 1005.2 and -1005.2.
    m_manager =
        new Manager(b[0] + grow, b[1] + grow, b[2] + grow, b[3] - grow, b[4] - grow, b[5] - grow);
    m_manager->setCellSize(cellSize, cellSize, cellSize);
    m_manager->m_iso = 0.5;
    m_manager->m_smooth = smooth;
}

void NaMetaballSurface::addFactor(Factor* factor) {
    if (m_manager) m_manager->addFactor(factor);
}

void NaMetaballSurface::removeFactor(Factor* factor) {
    if (m_manager) m_manager->removeFactor(factor);
}

bool NaMetaballSurface::update() {
    if (!m_manager || !m_manager->update()) return false;
    refreshDrawObject();
    reportCutShort();
    return true;
}

void NaMetaballSurface::polygonizeAll() {
    if (!m_manager) return;
    m_manager->polygonizeAll();
    refreshDrawObject();
    reportCutShort();
}

const char* NaMetaballSurface::cutShortMessage() {
    return "メタボール形状が大きすぎるため、形状の一部を作らずに打ち切りました。"
           "「メタボール」メニューの「形状の近似度合いの設定」で値を大きくすると、形状全体が"
           "作られます。";
}

void NaMetaballSurface::reportCutShort() {
    if (!m_manager->budgetExhausted()) {
        // A rebuild within the budget arms the message again: cut short, cut short, finished, cut
        // short gives two messages.
        m_cutShortReported = false;
        return;
    }
    if (m_cutShortReported) return;
    // Set before the timer fires, so several rebuilds within one update queue a single message.
    m_cutShortReported = true;
    // Said once the document's update has ended: the surface changes inside the views' update
    // bracket, where a modal box must not wait.
    QTimer::singleShot(0, [] {
        // The lambda captures nothing, so it may run after this object is gone.
        naMessage(QString::fromUtf8(cutShortMessage()), QMessageBox::Information);
    });
}

bool NaMetaballSurface::setCellSize(double size) {
    return m_manager && m_manager->setCellSize(size, size, size);
}

void NaMetaballSurface::setSmooth(bool smooth) {
    if (m_manager) m_manager->m_smooth = smooth;
}

int NaMetaballSurface::polygonCount() const {
    return m_manager ? m_manager->getPolygonCount() : 0;
}

int NaMetaballSurface::factorCount() const {
    return m_manager ? m_manager->factorCount() : 0;
}

void NaMetaballSurface::refreshDrawObject() {
    if (!m_drawObject) return;
    int count = 0;
    NaImplicitManager_Polygon** polygons = m_manager ? m_manager->getAllPolygons(count) : nullptr;
    m_drawObject->setPolygons(polygons, count,
                              m_manager ? m_manager->vertexOrigin() : Na3DPoint());
}

NaOpenGLFrame_DrawObject* NaMetaballSurface::surfaceDrawObject(int mode) {
    if (!m_manager) return nullptr;
    int count = 0;
    NaImplicitManager_Polygon** polygons = m_manager->getAllPolygons(count);
    // One draw object serves all requests and takes the mode of the latest; it stays owned here
    // until clear.
    if (m_drawObject) {
        m_drawObject->setPolygons(polygons, count, m_manager->vertexOrigin());
        m_drawObject->setMode(mode);
    } else {
        m_drawObject = new NaImplicitSurfaceDrawObject(&m_document, polygons, count,
                                                       m_manager->vertexOrigin(), mode);
    }
    return m_drawObject;
}

void NaMetaballSurface::clear() {
    // Goes before the polygoniser, whose polygons it refers to. Nulling both pointers lets clear
    // run twice, as when the destructor follows it.
    delete m_drawObject;
    m_drawObject = nullptr;
    delete m_manager;
    m_manager = nullptr;
}
