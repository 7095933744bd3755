/*
 * Builds figures from triangles, segments, control nets or points and appends them to the document
 * as single undo steps. The builders share one pattern: make the geometry, give up with null if it
 * came out empty, wrap it in a figure, then pass that to naAppendAddedFigure. Until that last
 * call, smart pointers own the parts, so an early return leaves the document unchanged. Pointers
 * returned to callers are for use only, since the document owns the figure by then.
 */
#include "tools/add/NaAddFigureCommit.h"

#include <memory>
#include <new>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "tools/add/NaNurbsPrimitives.h"

namespace {

// Adds each triangle to the solid; normals a generator passes along are left to the figure to
// compute (see NaMeshNormals).
class SolidSink : public NaTriangleSink {
public:
    // Keeps only a reference, so the solid must outlive the sink.
    explicit SolidSink(NaTPolyMesh& solid) : m_solid(solid) {}

    void triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) override {
        m_solid.addTriangle(Na3DTriangle(a, b, c), 0);
    }
    // The three trailing normals are unnamed and dropped, so both overloads store the same
    // triangle.
    void triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint&,
                  const Na3DPoint&, const Na3DPoint&) override {
        triangle(a, b, c);
    }

private:
    NaTPolyMesh& m_solid;
};

}  // namespace

std::wstring naOutOfMemoryMessage() {
    return L"メモリが不足しているため、図形を作成できませんでした。";
}

std::wstring naEmptyFigureMessage() {
    return L"この値では図形を作成できません。値を確認して下さい。";
}

void naAppendAddedFigure(CTalvixDoc& document, Na3DViewFigureBase* figure,
                         const std::wstring& undoName) {
    // Hooks are null for a document without views; the append then works the same, without the
    // update bracket.
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) hooks->beginUpdate();
    // The figure must be in the list before the command is made, because the command refers to it
    // by index. With 4 figures present, the new one lands at index 4, which is size 5 minus 1.
    document.m_figures.push_back(figure);
    auto* command = new NaAddCommand(&document);
    command->m_name = undoName;
    command->addFigure(static_cast<int>(document.m_figures.size()) - 1);
    document.AddCommand(command);
    document.m_modified = true;
    document.m_sceneChanged = true;
    if (hooks) hooks->endUpdate();
}

// The generator runs inside the try block, so running out of memory while it sends triangles is
// reported like any other shortage. Other exceptions pass through to the caller.
Na3DViewTPolyMesh* naAddMeshFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                   const NaMeshAddOptions& options,
                                   const std::function<void(NaTriangleSink&)>& generate,
                                   std::wstring& message) {
    std::unique_ptr<Na3DViewTPolyMesh> figure;
    try {
        figure = std::make_unique<Na3DViewTPolyMesh>();
        auto solid = std::make_unique<NaTPolyMesh>();
        SolidSink sink(*solid);
        generate(sink);
        solid->lock();
        // Counts what the solid kept, not what the generator sent. If every triangle was refused,
        // the add ends here with the message for empty figures.
        if (solid->getTriangleCount() == 0) {
            message = naEmptyFigureMessage();
            return nullptr;
        }
        // The angle and the triangles must be in place before the switch below, since computed
        // normals depend on both.
        figure->m_smoothingAngle = options.smoothingAngle;
        figure->setMaterial(material);
        // Ownership of the solid moves to the figure here; before this line an exception would
        // free it through its own pointer.
        figure->setGeometry(solid.release());
        switch (options.normals) {
            case NaMeshNormals::Computed:
                figure->setSmoothDrawing(true);
                break;
            case NaMeshNormals::Flat:
                figure->clearNormals();
                break;
        }
    } catch (const std::bad_alloc&) {
        message = naOutOfMemoryMessage();
        return nullptr;
    }
    if (options.select) figure->setSelected(true);
    // The figure leaves its smart pointer just before the append, as the document's list holds
    // plain pointers.
    Na3DViewTPolyMesh* added = figure.release();
    naAppendAddedFigure(document, added, options.undoName);
    return added;
}

Na3DViewPolyLine* naAddPolylineFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                      const std::vector<Na3DSegment>& segments,
                                      const std::wstring& undoName, std::wstring& message) {
    std::unique_ptr<Na3DViewPolyLine> figure;
    try {
        auto line = std::make_unique<NaPolyLine>();
        for (const Na3DSegment& s : segments) line->addSegment(s, 0);
        // Tests the line after all segments were offered, so a few degenerate ones do no harm as
        // long as one was accepted. The figure is created only once this has passed.
        if (line->getSegmentCount() == 0) {
            message = naEmptyFigureMessage();
            return nullptr;
        }
        figure = std::make_unique<Na3DViewPolyLine>();
        figure->setGeometry(line.release());
        figure->setMaterial(material);
    } catch (const std::bad_alloc&) {
        message = naOutOfMemoryMessage();
        return nullptr;
    }
    // Selects the figure before the append, so it enters the document already selected.
    figure->setSelected(true);
    Na3DViewPolyLine* added = figure.release();
    naAppendAddedFigure(document, added, undoName);
    return added;
}

Na3DViewNurbsSurface* naAddNurbsSurfaceFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                              const NaNurbsNet& net, const std::wstring& undoName,
                                              std::wstring& message) {
    std::unique_ptr<Na3DViewNurbsSurface> figure;
    try {
        auto surface = std::make_unique<Na3DNurbsSurface>(net.knotsU, net.knotsV, net.nu, net.nv,
                                                          net.points, net.degreeU, net.degreeV,
                                                          net.closedU, net.closedV, true, 0.1);
        // An empty surface is how the kernel shows that it refused the net, for which no exception
        // is thrown here.
        if (surface->isEmpty()) {
            message = naEmptyFigureMessage();
            return nullptr;
        }
        figure = std::make_unique<Na3DViewNurbsSurface>(surface.release(), material);
    } catch (const std::bad_alloc&) {
        message = naOutOfMemoryMessage();
        return nullptr;
    }
    figure->setSelected(true);
    Na3DViewNurbsSurface* added = figure.release();
    naAppendAddedFigure(document, added, undoName);
    return added;
}

Na3DViewNurbsCurve* naAddNurbsCircleFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                           const std::vector<Na3DHPoint>& points,
                                           const Na3DPoint& centreWorld,
                                           const std::wstring& undoName, std::wstring& message) {
    // The knot vector is fixed, so the points must fit it in number; a curve that comes out empty
    // is reported as bad values.
    auto curve = std::make_unique<Na3DNurbsCurve>(naClosedCubicKnots(), points, 3, true, true, 0.1);
    if (curve->isEmpty()) {
        message = naEmptyFigureMessage();
        return nullptr;
    }
    auto figure = std::make_unique<Na3DViewNurbsCurve>(curve.release(), material);
    // The flag and the position go together: the centre is passed in because it is not one of the
    // curve's control points.
    figure->m_hasCentre = true;
    figure->setCentre(centreWorld.x, centreWorld.y, centreWorld.z);
    figure->setSelected(true);
    Na3DViewNurbsCurve* added = figure.release();
    naAppendAddedFigure(document, added, undoName);
    return added;
}

// Gives no message on failure, so the caller learns of it only from the null result.
Na3DViewPolyLine* naAddToolPolyline(CTalvixDoc& document, const std::vector<Na3DPoint>& points,
                                    bool closed, float renderRadius, Na3DViewMaterial* material) {
    if (points.size() < 2) return nullptr;
    auto line = std::make_unique<NaPolyLine>();
    // Three points give the segments 0-1 and 1-2, and closing adds 2-0. The test on i + 1 keeps
    // the second index within the list.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        line->addSegment(Na3DSegment(points[i], points[i + 1]), 0);
    if (closed) line->addSegment(Na3DSegment(points.back(), points.front()), 0);
    // Reached with no segments when, for example, all points coincide; nothing has been appended
    // at this stage.
    if (line->getSegmentCount() == 0) return nullptr;
    auto* figure = new Na3DViewPolyLine;
    figure->setRadius(renderRadius);
    figure->setMaterial(material);
    figure->setGeometry(line.release());
    naAppendAddedFigure(document, figure, L"ポリラインの追加");
    return figure;
}
