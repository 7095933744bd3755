// Merging triangles and meshes into one mesh, splitting meshes into islands, aligning the facing
// of neighbouring triangles, removing redundant vertices on straight edges, and segments on the
// edges of meshes.
#include <QApplication>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/NaModelessProgressDlg.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaMeshCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "mesh/NaReductionHeap.h"
#include "mesh/NaTSolidBase_ForTReduction.h"

namespace NaMeshCommands {

namespace {

using TexList = Na3DViewTPolyMesh::TexList;
using MaterialList = Na3DViewTPolyMesh::MaterialList;

// Keeps the order of indices and skips figures that are no triangle mesh, so callers need no null
// test on the entries.
std::vector<Na3DViewTPolyMesh*> meshesAt(NaCommandFrame& frame, const std::vector<int>& indices) {
    std::vector<Na3DViewTPolyMesh*> out;
    for (int i : indices)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(frame.figure(i))) out.push_back(m);
    return out;
}

// Sets the type alone; the whole and part flags keep the defaults of NaCommandSelection.
NaCommandSelection wholeMeshes() {
    NaCommandSelection r;
    r.types = {kFigTriangleMesh};
    return r;
}

// The progress window of a long merge, shown where there is a screen; updated at most once a
// second of the clock.
class MergeProgress {
public:
    // With no application object, or one without a GUI, the cast gives null and m_dialog stays
    // empty, which turns update into a no-op.
    MergeProgress() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        m_dialog = std::make_unique<NaModelessProgressDlg>(QApplication::activeWindow());
        m_dialog->setText(QStringLiteral("三角形メッシュの作成中..."));
        m_dialog->show();
        // Starting from the present second means that updates within that same second are skipped
        // as well.
        m_last = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    }
    void update(size_t done, size_t total) {
        // The test on total also guards the division below.
        if (!m_dialog || total == 0) return;
        const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        // Times are whole seconds, so calls at 10.2 and 10.9 both read 10 and the second one is
        // dropped, while one at 11.0 goes through. The value passed on is a fraction: 250 of 1000
        // gives 0.25.
        if (now == m_last) return;
        m_last = now;
        m_dialog->setProgress(static_cast<double>(done) / static_cast<double>(total));
    }

private:
    std::unique_ptr<NaModelessProgressDlg> m_dialog;
    std::time_t m_last = 0;
};

}  // namespace

// Copies the triangles of the selection, in order, into one new solid and builds the sub-material
// and texture lists in parallel with it. The sources are only read until the end, when a single
// step adds the merged mesh and erases them.
void makeMesh(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kMakeMesh);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigTriangle, kFigTriangleMesh};
    // The code below calls indices.front(), so it relies on a successful select leaving at least
    // one index.
    if (!frame.select(request, indices)) return;
    frame.abortDrawing();
    frame.beginUpdate();
    {
        // The inner scope destroys the progress window before endUpdate is called.
        MergeProgress progress;
        frame.setWaitCursor(true);
        // Progress is measured in triangles: two single triangles and a mesh of 500 make 502.
        size_t total = 0;
        for (int i : indices) {
            Na3DViewFigureBase* f = frame.figure(i);
            if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f))
                total += static_cast<size_t>(m->getTriangleCount());
            else
                ++total;
        }

        // The first figure's material becomes that of the whole result; a single triangle with the
        // same material needs no sub-material and gets null.
        Na3DViewMaterial* material = frame.figure(indices.front())->getMaterial();
        auto* solid = new NaTPolyMesh;
        // Entry k of the sub-material list and of every channel belongs to triangle k of the
        // result: only triangles the solid accepts get entries, so a refused (degenerate)
        // triangle shifts nothing after it.
        MaterialList subMaterials;
        std::unique_ptr<TexList> channels[Na3DViewTPolyMesh::kChannels];
        // A channel's list is created with its first record and padded with nulls up to it: a
        // first record for triangle 3 gives four entries, of which 0 to 2 are null. The record is
        // copied, so the result shares none with its source.
        auto setRecord = [&channels](int channel, size_t at, const NaTriangleTexCoords* r) {
            if (!r) return;
            if (!channels[channel]) channels[channel] = std::make_unique<TexList>();
            if (channels[channel]->size() <= at) channels[channel]->resize(at + 1, nullptr);
            (*channels[channel])[at] = new NaTriangleTexCoords(*r);
        };
        size_t done = 0;
        Na3DViewFigureGroup* group = frame.figure(indices.front())->getGroup();
        for (int i : indices) {
            Na3DViewFigureBase* f = frame.figure(i);
            // The result keeps a group only if all sources share it. Once null, it stays null:
            // groups A, A give A, while A, B, A give null.
            if (f->getGroup() != group) group = nullptr;
            if (auto* t = dynamic_cast<Na3DViewTriangle*>(f)) {
                // The list size serves as the index of the triangle just accepted. With four
                // accepted and the next refused, the one after that still gets index 4.
                if (solid->addTriangle(t->triangle(), 0)) {
                    const size_t at = subMaterials.size();
                    subMaterials.push_back(t->getMaterial() == material ? nullptr
                                                                        : t->getMaterial());
                    setRecord(0, at, t->getTextureMapping());
                }
                ++done;
            } else if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
                NaTPolyMesh* s = m->getSolid();
                // A mesh without a solid counts as having no triangles and is passed over.
                const int n = s ? s->getTriangleCount() : 0;
                for (int k = 0; k < n; ++k) {
                    Na3DTriangle tri;
                    s->getTriangle(tri, k);
                    if (!solid->addTriangle(tri, 0)) continue;
                    const size_t at = subMaterials.size();
                    subMaterials.push_back(m->getSubMaterial(k));
                    for (int ch = 0; ch < Na3DViewTPolyMesh::kChannels; ++ch)
                        setRecord(ch, at, m->getTexCoords(k, ch));
                }
                // Refused triangles are counted too, because total was taken before it was known
                // which ones the solid would accept.
                done += static_cast<size_t>(n);
            }
            progress.update(done, total);
        }
        solid->lock();

        auto* merged = new Na3DViewTPolyMesh;
        merged->setGeometry(solid);
        const size_t count = subMaterials.size();
        for (int ch = 0; ch < Na3DViewTPolyMesh::kChannels; ++ch)
            if (channels[ch]) {
                // A list ends at its channel's last record, so it is filled up with nulls to one
                // entry per triangle: a last record at 3 among 10 triangles adds six. release then
                // hands the list to the mesh.
                channels[ch]->resize(count, nullptr);
                merged->setTexCoords(channels[ch].release(), ch);
            }
        merged->setMaterial(material);
        merged->setSmoothDrawing(true);
        merged->updateNormals();
        merged->setSelected(true);
        // One non-null entry is enough to set the whole list; if all are null, the mesh gets no
        // sub-materials and its own material applies throughout.
        for (Na3DViewMaterial* m : subMaterials)
            if (m) {
                merged->setSubMaterials(subMaterials);
                break;
            }

        auto* add = new NaAddCommand(&doc);
        frame.append(add, merged, group);
        auto* step = new NaCommandComposite(L"三角形メッシュの作成");
        step->add(add);
        // Erasing comes after everything needed from the sources, from geometry and materials to
        // texture records and group, has been read.
        step->add(frame.erase(indices));
        frame.record(step);
        frame.setWaitCursor(false);
    }
    frame.endUpdate();
}

void divideIntoIslands(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kDivideIntoIslands);
    std::vector<int> indices;
    if (!frame.select(wholeMeshes(), indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate(true);
    std::vector<Na3DViewTPolyMesh*> made;
    // The islands of all meshes collect in one vector, so sources with three and two islands give
    // five new figures. They are made before the erase command for the sources is created.
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) m->divideIntoIslands(made);
    auto* step = new NaCommandComposite(L"複数の島に分割");
    step->add(frame.erase(indices));
    auto* add = new NaAddCommand(&doc);
    for (Na3DViewTPolyMesh* f : made) {
        f->setSelected(true);
        frame.append(add, f, nullptr);  // the island has joined its source's group already
    }
    step->add(add);
    frame.record(step);
    frame.endUpdate();
}

void alignFaces(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kAlignFaces);
    std::vector<int> indices;
    if (!frame.select(wholeMeshes(), indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate(true);
    std::vector<Na3DViewTPolyMesh*> made;
    // The aligned meshes are delivered in made, which is why the sources are erased and the
    // results added, as in divideIntoIslands.
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) m->alignFrontBack(made, 180.0f);
    auto* step = new NaCommandComposite(L"表・裏の整列");
    step->add(frame.erase(indices));
    auto* add = new NaAddCommand(&doc);
    for (Na3DViewTPolyMesh* f : made) frame.append(add, f, nullptr);
    step->add(add);
    frame.record(step);
    frame.endUpdate();
}

void removeVerticesOnEdges(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kRemoveVerticesOnEdges);
    std::vector<int> indices;
    if (!frame.select(wholeMeshes(), indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate(true);
    auto* step = new NaCommandComposite(L"辺上の余分な頂点削除");
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) {
        NaTPolyMesh* s = m->getSolid();
        if (!s) continue;
        // Read before the mesh is reworked and set again at the end, so the drawing mode survives
        // the rebuilding.
        const bool smooth = m->isSmoothDrawing();
        // All records are created while the mesh is still unchanged; the clearing and rebuilding
        // further down would otherwise destroy what undo has to bring back.
        auto* record = new Na3DVTPMCommandComposite(m);
        record->add(new Na3DVTPolyMeshCPropCommand(m));
        record->add(new NaTPMChangeTextureCommand(m));
        if (m->hasSubMaterials()) record->add(new NaTPMChangeSubMaterialsCommand(m));
        record->add(new NaChangeFigureCommand(m));
        step->add(record);

        // The reduction works on copies of points and indices, so the mesh's own solid is
        // unchanged until setIndexedTriangles.
        std::vector<Na3DPoint> points;
        for (int i = 0; i < s->getPointCount(); ++i) points.push_back(*s->getPoint(i));
        std::vector<int> i0, i1, i2;
        s->GetTriangleIndices(i0, i1, i2);
        {
            // The block ends the life of reduction before destroyReductionHeap drops the heap.
            NaTPolyMesh_ForTReduction reduction;
            std::vector<bool> accepted;
            // If the triangles are not taken, points and indices keep the values just read and the
            // mesh is rebuilt from its own data.
            if (reduction.setIndexedTriangles(accepted, points, i0, i1, i2)) {
                reduction.polygonReduction(false);
                points.resize(static_cast<size_t>(reduction.getPointCount()));
                for (int i = 0; i < reduction.getPointCount(); ++i)
                    reduction.getPoint(points[static_cast<size_t>(i)], i);
                // The indices must be fetched again along with the points, since the old ones
                // refer to the numbering before the reduction.
                reduction.GetTriangleIndices(i0, i1, i2);
            }
        }
        // Each mesh's removal gets a fresh heap, dropped as a whole once it is done.
        destroyReductionHeap();

        // Part selection, normals, texture coordinates and sub-materials belong to the old
        // triangles, whose numbering no longer holds, so they are dropped before the new triangles
        // go in.
        m->setPartSelection({});
        m->clearNormals();
        m->clearTexCoords();
        m->clearSubMaterials();
        std::vector<bool> accepted;
        // With no triangles the solid is not rebuilt and keeps what it had.
        if (!i0.empty()) s->setIndexedTriangles(accepted, points, i0, i1, i2);
        m->rebindToBone();
        m->setSmoothDrawing(smooth);
        // Comes last because normals depend on the new geometry and the restored drawing mode.
        m->updateNormals();
    }
    frame.record(step);
    frame.endUpdate();
}

void segmentsFromEdges(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSegmentsFromEdges);
    std::vector<int> indices;
    if (!frame.select(wholeMeshes(), indices)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"辺の位置に線分を作成");
    auto* add = new NaAddCommand(&doc);
    // step holds the pointer from here on, so segments appended to add later belong to it as well.
    step->add(add);
    int made = 0;
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) {
        NaTPolyMesh* s = m->getSolid();
        if (!s) continue;
        // The smoothing angle is in degrees. Comparing cosines spares an arccosine per side, but
        // reverses the order: a larger dot product means a smaller angle.
        const double c = std::cos(m->m_smoothingAngle * NaPi / 180.0);
        for (int i = 0; i < s->getSideCount(); ++i) {
            const NaTPolyMesh::SideTag* side = s->getSideTag(i);
            // A side without a second triangle is open and gets its segment untested. In a mesh
            // not drawn smoothly the test is skipped altogether, so every side gets one.
            if (m->isSmoothDrawing() && side->secondTriangle) {
                const Na3DPoint a = naTriangleUnitNormal(side->firstTriangle->geometry());
                const Na3DPoint b = naTriangleUnitNormal(side->secondTriangle->geometry());
                // For a smoothing angle of 30 degrees c is about 0.866: normals 20 degrees apart
                // give 0.940 and the side is skipped, 45 degrees give 0.707 and a segment is made.
                // An angle exactly at the limit still gets one.
                if (dotProduct(a, b) > c + NaEpsilon) continue;
            }
            Na3DSegment segment;
            s->getSide(segment, i);
            // The segment takes over the material and group of the mesh it came from.
            frame.append(add, new Na3DViewSegment(segment, m->getMaterial()), m->getGroup());
            ++made;
        }
    }
    frame.record(step);
    // The count is reported after the update is closed, and the redraw is requested separately
    // once the message call has returned.
    frame.endUpdate(false);
    if (made == 0)
        NaCommandFrame::inform(L"線分は追加されませんでした。");
    else
        NaCommandFrame::inform(std::to_wstring(made) + L"本の線分を追加");
    frame.redraw();
}

}  // namespace NaMeshCommands
