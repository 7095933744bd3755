#pragma once

template <class T>
class NaImplicitFactor;
struct Na3DViewImplicitColorParam;
class NaOpenGLFrame_DrawObject;

// The metaball polygoniser and the draw object of its surface, as the document owns them. The
// polygoniser and its factors live in a higher folder: the metaball family implements this
// interface and registers a factory with the document (CTalvixDoc::SetImplicitSurfaceHostFactory).
// The document keeps the rules of when to update; the host does the work.
//
// User-interface thread only, inside the document's update bracket.
class NaImplicitSurfaceHost {
public:
    using Factor = NaImplicitFactor<Na3DViewImplicitColorParam>;

    virtual ~NaImplicitSurfaceHost() = default;

    virtual bool hasPolygoniser() const = 0;
    // Creates the polygoniser around the first factor's box grown by 1000.2 on every side, with
    // the given cell edge on all three axes and the smooth flag.
    virtual void createPolygoniser(Factor* first, double cellSize, bool smooth) = 0;
    virtual void addFactor(Factor* factor) = 0;
    virtual void removeFactor(Factor* factor) = 0;
    // Applies the pending changes; false when nothing was pending.
    virtual bool update() = 0;
    virtual void polygonizeAll() = 0;
    // False (the old size stays) when the polygoniser refuses the size.
    virtual bool setCellSize(double size) = 0;
    virtual void setSmooth(bool smooth) = 0;
    virtual int polygonCount() const = 0;
    virtual int factorCount() const = 0;
    // The surface's draw object with the given mode (its selection name), made on first request
    // and refreshed with the current polygons; null without a polygoniser.
    virtual NaOpenGLFrame_DrawObject* surfaceDrawObject(int mode) = 0;
    // Deletes the polygoniser and the draw object (the document's contents are being cleared).
    virtual void clear() = 0;
};
