#pragma once

#include "document/NaImplicitSurfaceHost.h"

class CTalvixDoc;
class NaImplicitSurfaceDrawObject;
struct Na3DViewImplicitColorParam;
template <class T>
class NaImplicitManager;

// The document's metaball polygoniser and the draw object of its surface. Whenever the cells
// change, the draw object (once it exists) takes the fresh polygon list at once, so that it never
// holds polygons of discarded cells.
class NaMetaballSurface : public NaImplicitSurfaceHost {
public:
    using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;

    explicit NaMetaballSurface(CTalvixDoc& document) : m_document(document) {}
    ~NaMetaballSurface() override;

    bool hasPolygoniser() const override { return m_manager != nullptr; }
    void createPolygoniser(Factor* first, double cellSize, bool smooth) override;
    void addFactor(Factor* factor) override;
    void removeFactor(Factor* factor) override;
    bool update() override;
    void polygonizeAll() override;
    bool setCellSize(double size) override;
    void setSmooth(bool smooth) override;
    int polygonCount() const override;
    int factorCount() const override;
    NaOpenGLFrame_DrawObject* surfaceDrawObject(int mode) override;
    void clear() override;

    Manager* manager() const { return m_manager; }
    // The document's polygoniser, or null.
    static Manager* of(const CTalvixDoc& document);

    // What the user is told once when the surface was left unfinished at the polygoniser's
    // budget (see NaImplicitManager::budgetExhausted).
    static const char* cutShortMessage();

private:
    void refreshDrawObject();
    // Tells the user, once until a later rebuild finishes the surface, that it was cut short.
    void reportCutShort();

    CTalvixDoc& m_document;
    Manager* m_manager = nullptr;
    NaImplicitSurfaceDrawObject* m_drawObject = nullptr;
    bool m_cutShortReported = false;
};
