#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Na3DSegment.h"
#include "tools/add/NaTriangleSink.h"

class CTalvixDoc;
class Na3DHPoint;
class Na3DViewFigureBase;
class Na3DViewMaterial;
class Na3DViewNurbsCurve;
class Na3DViewNurbsSurface;
class Na3DViewPolyLine;
class Na3DViewTPolyMesh;
struct NaNurbsNet;

// The last steps every add shares: the new figure goes to the end of the document's figure
// list and one NaAddCommand named `undoName` records it (the history cuts its redo tail and
// shows the name; the document is marked modified and its scene changed). The views' scenes are
// locked around the change when the document has views. The document owns the figure after.
void naAppendAddedFigure(CTalvixDoc& document, Na3DViewFigureBase* figure,
                         const std::wstring& undoName);

// How a new mesh gets its corner normals: computed by the figure from its triangles within its
// smoothing angle, or none (flat shading). A generator's own normals are not kept: the document
// file holds no normals, and opening it computes them from the triangles, so a mesh given other
// normals when it was added would shade differently once saved and opened again.
enum class NaMeshNormals { Computed, Flat };

struct NaMeshAddOptions {
    std::wstring undoName;
    NaMeshNormals normals = NaMeshNormals::Computed;
    // Faces meeting at this angle (degrees) or more keep a sharp edge.
    double smoothingAngle = 90;
    // Whether the new figure is selected (the modal adds select it, the mesh tool does not).
    bool select = true;
};

// The message of an add that ran out of memory, and of one whose values leave no triangle.
std::wstring naOutOfMemoryMessage();
std::wstring naEmptyFigureMessage();

// Builds a triangle-mesh figure from the triangles `generate` sends, locks its solid, gives it
// its normals and material, selects it and appends it as one undo step. Returns the new figure;
// null with `message` set when memory ran out or no triangle was accepted, in which case nothing
// was appended.
Na3DViewTPolyMesh* naAddMeshFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                   const NaMeshAddOptions& options,
                                   const std::function<void(NaTriangleSink&)>& generate,
                                   std::wstring& message);

// Builds a polyline figure from the segments (joined where they meet; degenerate ones are
// refused by the polyline), gives it the material, selects it and appends it as one undo step.
// Null with `message` set when no segment was accepted; nothing is appended then.
Na3DViewPolyLine* naAddPolylineFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                      const std::vector<Na3DSegment>& segments,
                                      const std::wstring& undoName, std::wstring& message);

// Builds a NURBS surface figure from the net (the kernel keeps knot intervals of at least 0.1),
// with the material, selected and appended as one undo step; null with `message` when the
// kernel refused the net or memory ran out.
Na3DViewNurbsSurface* naAddNurbsSurfaceFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                              const NaNurbsNet& net, const std::wstring& undoName,
                                              std::wstring& message);
// A closed cubic curve of the twelve control points with its centre marker at `centreWorld`.
Na3DViewNurbsCurve* naAddNurbsCircleFigure(CTalvixDoc& document, Na3DViewMaterial* material,
                                           const std::vector<Na3DHPoint>& points,
                                           const Na3DPoint& centreWorld,
                                           const std::wstring& undoName, std::wstring& message);

// The polyline of the add-polyline tool: a segment from each point to the next and, when
// closed, from the last point back to the first (the polyline refuses it when the points already
// close), the render radius and the material. It is not selected. Null (nothing appended) with
// fewer than two points or when every segment was degenerate.
Na3DViewPolyLine* naAddToolPolyline(CTalvixDoc& document, const std::vector<Na3DPoint>& points,
                                    bool closed, float renderRadius, Na3DViewMaterial* material);
