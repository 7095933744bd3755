/*
 * Turns triangle meshes into subdivision surfaces and back, and subdivides, connects, merges or
 * separates surfaces as menu commands. A command takes its figure indices from selectedSurfaces,
 * stops with a message when they don't suffice, and then opens a Work object that holds the views
 * and collects the undo steps in a composite. Conversions and merging append new figures at the
 * end of the document before erasing the sources, so the indices in kept still fit when
 * EraseFigures receives them. Work::finish files the composite; a return before it discards the
 * composite.
 */
#include "figures/subdiv/NaSDivSurfCommands.h"

#include <QString>

#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/ui/NaSDivSurfConversionDlgs.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "viewmanager/Na3DViewManager.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace NaSDivSurfCommands {

namespace {

constexpr const wchar_t* kNotBoneMeshes =
    L"この操作は、ボーンに属していない三角形メッシュに対して実行できます。";
constexpr const wchar_t* kNotBoneSurfaces =
    L"この操作は、ボーンに属していない細分割曲面に対して実行できます。";
constexpr const wchar_t* kConnectMessage =
    L"この操作は、細分割曲面の離れた二ヶ所を部分選択してから行ってください。";
constexpr const wchar_t* kMergeMessage =
    L"この操作は、細分割曲面を二つ以上選択してから行ってください。";
constexpr const wchar_t* kSeparateMessage = L"切り離せる場所がありませんでした。";

void message(const wchar_t* text) {
    naMessage(QString::fromWCharArray(text));
}

// True only for membership in a bone group; a figure in an ordinary group gives false.
bool boneBound(Na3DViewFigureBase* f) {
    Na3DViewFigureGroup* g = f->getGroup();
    return g && g->isBone();
}

// The update bracket of one command: the views locked, the wait cursor, one composite.
class Work {
public:
    Work(CTalvixDoc& doc, const wchar_t* name)
        : m_doc(doc), composite(new NaCommandComposite(name)) {
        // A document without view hooks is worked on in the same way, only with no view to lock.
        if (NaDocumentViewHooks* h = doc.getViewHooks()) {
            h->beginUpdate();
            h->setWaitCursor(true);
        }
    }
    ~Work() {
        // composite is null after finish, so this deletes just the composite of a command that
        // gave up. The redraw comes after endUpdate and is skipped when nothing was filed.
        delete composite;
        if (NaDocumentViewHooks* h = m_doc.getViewHooks()) {
            h->setWaitCursor(false);
            h->endUpdate();
            if (m_registered) h->redrawViews(0);
        }
    }
    // Files the composite as one undo step.
    void finish() {
        // The composite is the document's from here on, and clearing the pointer keeps the
        // destructor from deleting it.
        m_doc.AddCommand(composite);
        composite = nullptr;
        m_doc.m_modified = true;
        m_doc.m_sceneChanged = true;
        m_registered = true;
    }

private:
    CTalvixDoc& m_doc;
    bool m_registered = false;

public:
    NaCommandComposite* composite;
};

// A group member with the bone data a bone group gives its members.
void joinGroup(Na3DViewFigureGroup* group, Na3DViewFigureBase* figure) {
    // An ungrouped source passes a null group, and the new figure then stays ungrouped too. Bone
    // data is rebuilt only after the figure has joined.
    if (!group) return;
    group->addFigure(figure, new Na3DViewFigureGroup::OneFigData);
    if (group->isBone()) group->rebuildBoneData(figure);
}

// Appends a figure to the document and records it.
void append(CTalvixDoc& doc, NaAddCommand* add, Na3DViewFigureBase* f, Na3DViewFigureGroup* group) {
    doc.m_figures.push_back(f);
    joinGroup(group, f);
    // The new figure sits last, so its index is the size less one: appended to a document of 5
    // figures, it gets index 5.
    add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
}

// Control-mesh records keep textures and sub-materials as numbers. This makes the number from the
// pointer, and textureOf and materialOf of Na3DViewSDivSurf are used for the way back. The number
// owns nothing and is good only while the object lives.
int64_t identityOf(const void* p) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}

// The control mesh of a triangle mesh: its points, its triangles with their texture records
// and sub-materials.
NaSDivSurfFigure* controlMeshOf(Na3DViewTPolyMesh* m, bool mergeToQuads, double angle) {
    auto* c = new NaSDivSurfFigure(7);
    NaTPolyMesh* s = m->getSolid();
    // A mesh without a solid gives an empty control mesh instead of null, since fromMesh passes
    // the result straight to setGeometry.
    if (!s) return c;
    std::vector<Na3DPoint> points;
    for (int i = 0; i < s->getPointCount(); ++i) points.push_back(*s->getPoint(i));
    std::vector<int> i0, i1, i2;
    s->GetTriangleIndices(i0, i1, i2);
    std::vector<std::vector<int>> faces;
    std::vector<NaSubdivTexArray> tex;
    std::vector<int64_t> subs;
    Na3DViewTPolyMesh::MaterialList materials;
    const bool hasSubs = m->getSubMaterials(materials);
    for (size_t t = 0; t < i0.size(); ++t) {
        faces.push_back({i0[t], i1[t], i2[t]});
        // There is one slot per channel; a channel without coordinates for this triangle keeps a
        // null slot.
        NaSubdivTexArray a(7);
        for (int ch = 0; ch < 7; ++ch)
            if (const NaTriangleTexCoords* r = m->getTexCoords(static_cast<int>(t), ch))
                a[static_cast<size_t>(ch)] = std::make_unique<Na3DSubdivSurface_TexData>(
                    identityOf(r->texture), std::vector<float>{r->u[0], r->u[1], r->u[2]},
                    std::vector<float>{r->v[0], r->v[1], r->v[2]});
        tex.push_back(std::move(a));
        // subs stays empty when the mesh has no sub-materials. Otherwise it gets an entry for each
        // triangle, with 0 past the end of the material list, to stay in step with faces.
        if (hasSubs) subs.push_back(t < materials.size() ? identityOf(materials[t]) : 0);
    }
    // If the faces are refused, the mesh is returned as it is, without merging or index tables.
    if (!c->setFaceData(points, faces, std::move(tex), subs)) return c;
    if (mergeToQuads) {
        // An empty part selection is passed as null, so a non-null pointer always brings bits with
        // it.
        const std::vector<bool>& bits = m->getPartSelection();
        c->mergeTrianglePairsToQuads(angle, bits.empty() ? nullptr : &bits);
    }
    // Tables and box are made last, because the merge above can change the set of faces.
    c->rebuildIndexTables();
    c->updateBoundingBox();
    return c;
}

// The triangles of a surface, each with its sub-material and per channel a texture record.
struct Triangles {
    // materials and each channel of records run parallel to the triangles, with null where there
    // is nothing. corners is filled by fromDisplayShape, ids by fromControlLattice. The records
    // come from new and are not freed by this struct: toMesh hands them to the mesh or deletes
    // them.
    std::vector<Na3DTriangle> corners;
    std::vector<std::vector<int>> ids;  // control-lattice triangles only
    std::vector<Na3DViewMaterial*> materials;
    std::vector<std::vector<NaTriangleTexCoords*>> records =
        std::vector<std::vector<NaTriangleTexCoords*>>(7);
};

void fromDisplayShape(Na3DViewSDivSurf* s, Triangles& out) {
    const int n = s->getTriangleCount();
    for (int i = 0; i < n; ++i) {
        Na3DPoint p[3], nrm[3];
        const NaSubdivTexArray* tex = nullptr;
        int64_t sub = 0;
        float s0, s1, t0, t1;
        s->getTriangle(i, p, nrm, tex, sub, s0, s1, t0, t1);
        out.corners.emplace_back(p[0], p[1], p[2]);
        out.materials.push_back(Na3DViewSDivSurf::materialOf(sub));
        // Triangles come in pairs that halve one parameter cell. An even one has the corners
        // (s0,t0), (s1,t0), (s0,t1), an odd one (s1,t1), (s0,t1), (s1,t0). This order has to match
        // that of p, or the texture would land on the wrong corners.
        const float ps[3] = {i % 2 == 0 ? s0 : s1, i % 2 == 0 ? s1 : s0, i % 2 == 0 ? s0 : s1};
        const float pt[3] = {i % 2 == 0 ? t0 : t1, i % 2 == 0 ? t0 : t1, i % 2 == 0 ? t1 : t0};
        for (size_t c = 0; c < 7; ++c) {
            const Na3DSubdivSurface_TexData* t = tex && c < tex->size() ? (*tex)[c].get() : nullptr;
            NaTriangleTexCoords* r = nullptr;
            if (t) {
                r = new NaTriangleTexCoords;
                for (int k = 0; k < 3; ++k) {
                    const float a = ps[k], b = pt[k];
                    // Bilinear blend of the four corner coordinates, with corner 0 at (0,0), 1 at
                    // (1,0), 2 at (1,1) and 3 at (0,1). For u = {0, 1, 1, 0}, a = 0.25 and b = 0.5
                    // it gives 0.5 * 0.25 + 0.5 * 0.25 = 0.25.
                    r->u[k] = (1 - b) * ((1 - a) * t->u[0] + a * t->u[1]) +
                              b * ((1 - a) * t->u[3] + a * t->u[2]);
                    r->v[k] = (1 - b) * ((1 - a) * t->v[0] + a * t->v[1]) +
                              b * ((1 - a) * t->v[3] + a * t->v[2]);
                }
                r->texture = Na3DViewSDivSurf::textureOf(t->texture);
            }
            // Null is pushed as well, to keep the channel's list aligned with the triangles.
            out.records[c].push_back(r);
        }
    }
}

void fromControlLattice(Na3DViewSDivSurf* s, Triangles& out, std::vector<Na3DPoint>& positions) {
    NaSDivSurfFigure* c = s->controlMesh();
    // Without a control mesh the outputs stay empty, and toMesh goes on as for a surface with no
    // triangles.
    if (!c) return;
    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> tex;
    std::vector<int64_t> subs;
    c->getFaceData(ids, tex, subs);
    c->getVertexPositions(positions);
    for (size_t f = 0; f < ids.size(); ++f) {
        const std::vector<int>& w = ids[f];
        // Cuts a face into a fan around its first corner: 5 corners give (0,1,2), (0,2,3),
        // (0,3,4). A face with fewer than 3 corners gives nothing.
        for (size_t k = 2; k < w.size(); ++k) {
            out.ids.push_back({w[0], w[k - 1], w[k]});
            out.materials.push_back(Na3DViewSDivSurf::materialOf(subs[f]));
            for (size_t ch = 0; ch < 7; ++ch) {
                const Na3DSubdivSurface_TexData* t =
                    ch < tex[f].size() ? tex[f][ch].get() : nullptr;
                NaTriangleTexCoords* r = nullptr;
                if (t) {
                    r = new NaTriangleTexCoords;
                    // These are positions within the face, not vertex ids, because the texture
                    // coordinates are stored by face corner.
                    const size_t corner[3] = {0, k - 1, k};
                    for (int j = 0; j < 3; ++j) {
                        r->u[j] = t->u[corner[j]];
                        r->v[j] = t->v[corner[j]];
                    }
                    r->texture = Na3DViewSDivSurf::textureOf(t->texture);
                }
                out.records[ch].push_back(r);
            }
        }
    }
}

// The indices are not range-checked here, so they have to come from selectedSurfaces or be checked
// before. The result is a separate list, which lets callers append to doc.m_figures while looping
// over it.
std::vector<Na3DViewSDivSurf*> surfacesAt(CTalvixDoc& doc, const std::vector<int>& indices) {
    std::vector<Na3DViewSDivSurf*> out;
    for (int i : indices)
        if (auto* s = dynamic_cast<Na3DViewSDivSurf*>(doc.m_figures[static_cast<size_t>(i)]))
            out.push_back(s);
    return out;
}

}  // namespace

std::vector<int> selectedSurfaces(CTalvixDoc& doc, unsigned commandId, int type, bool whole,
                                  bool part) {
    std::vector<int> indices;
    if (NaDocumentViewHooks* h = doc.getViewHooks()) {
        NaSelectionRequest request;
        request.commandId = commandId;
        request.wholeTypes = {type};
        request.partTypes = {type};
        request.acceptWhole = whole;
        request.acceptPart = part;
        // A failed request gives an empty list, which the callers treat like an empty selection.
        if (!h->waitForSelection(indices, request)) return {};
        h->endTransientTool();
    } else {
        // With no views to ask, the present selection counts, limited to shown figures of the
        // type. whole and part each admit their own kind of selection.
        for (int i = 0; i < static_cast<int>(doc.m_figures.size()); ++i) {
            Na3DViewFigureBase* f = doc.m_figures[static_cast<size_t>(i)];
            if (!f->isShown() || f->getType() != type) continue;
            if ((whole && f->isSelected()) || (part && f->hasPartSelection())) indices.push_back(i);
        }
    }
    // Both sources pass through this filter. Range comes first, so that a bad index is never used
    // to reach a figure.
    std::vector<int> kept;
    for (int i : indices)
        if (i >= 0 && i < static_cast<int>(doc.m_figures.size()) &&
            doc.m_figures[static_cast<size_t>(i)]->getType() == type &&
            !boneBound(doc.m_figures[static_cast<size_t>(i)]))
            kept.push_back(i);
    return kept;
}

// Builds one surface per mesh, with the mesh's group and material, and erases the meshes in the
// same undo step. Without ask, triangle pairs are merged with an angle of 10.
void fromMesh(CTalvixDoc& doc, const std::function<bool(int&, float&)>& ask) {
    std::vector<int> kept = selectedSurfaces(doc, kFromMesh, kFigTriangleMesh, true, false);
    if (kept.empty()) {
        message(kNotBoneMeshes);
        return;
    }
    int merge = 1;
    float angle = 10.0f;
    // The question comes before Work exists, so Cancel has nothing to roll back.
    if (ask && !ask(merge, angle)) return;
    Work work(doc, L"細分割曲面作成");
    auto* add = new NaAddCommand(&doc);
    // The add command joins the composite while still empty; append fills it surface by surface.
    work.composite->add(add);
    std::vector<Na3DViewTPolyMesh*> meshes;
    for (int i : kept)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[static_cast<size_t>(i)]))
            meshes.push_back(m);
    for (Na3DViewTPolyMesh* m : meshes) {
        auto* s = new Na3DViewSDivSurf();
        s->setSelected(true);
        s->setGeometry(controlMeshOf(m, merge != 0, angle));
        s->setMaterial(m->getMaterial());
        append(doc, add, s, m->getGroup());
    }
    work.composite->add(doc.EraseFigures(kept));
    work.finish();
}

// Builds one mesh per surface. Source 0 takes the triangles of the subdivided display shape,
// another value takes the control faces cut into fans.
void toMesh(CTalvixDoc& doc, const std::function<bool(int&)>& ask) {
    std::vector<int> kept = selectedSurfaces(doc, kToMesh, kFigSubdivisionSurface, true, false);
    if (kept.empty()) {
        message(kNotBoneSurfaces);
        return;
    }
    int source = 0;
    if (ask && !ask(source)) return;
    Work work(doc, L"細分割曲面から三角形メッシュ作成");
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept)) {
        auto* m = new Na3DViewTPolyMesh();
        auto* solid = new NaTPolyMesh();
        m->setSelected(true);
        m->setGeometry(solid);
        m->setMaterial(s->getMaterial());
        auto* add = new NaAddCommand(&doc);
        doc.m_figures.push_back(m);
        add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
        work.composite->add(add);

        Triangles tri;
        std::vector<bool> accepted;
        if (source == 0) {
            fromDisplayShape(s, tri);
            // The solid may refuse a triangle; accepted keeps its answers in input order for the
            // filtering below.
            for (const Na3DTriangle& t : tri.corners) accepted.push_back(solid->addTriangle(t, 0));
        } else {
            std::vector<Na3DPoint> positions;
            fromControlLattice(s, tri, positions);
            std::vector<int> i0, i1, i2;
            for (const auto& t : tri.ids) {
                i0.push_back(t[0]);
                i1.push_back(t[1]);
                i2.push_back(t[2]);
            }
            // With no triangles or a refused set, accepted ends up without a true entry, so the
            // loops below free the records and attach nothing.
            if (i0.empty() || !solid->setIndexedTriangles(accepted, positions, i0, i1, i2))
                accepted.assign(i0.size(), false);
        }
        // Per-triangle lists aligned with the triangles the solid took.
        for (size_t c = 0; c < 7; ++c) {
            auto* list = new Na3DViewTPolyMesh::TexList;
            bool any = false;
            for (size_t t = 0; t < tri.records[c].size(); ++t) {
                NaTriangleTexCoords* r = tri.records[c][t];
                // If the middle one of 3 triangles was refused, the list holds records 0 and 2,
                // and record 1 is deleted.
                if (t < accepted.size() && accepted[t]) {
                    list->push_back(r);
                    any = any || r;
                } else {
                    delete r;
                }
            }
            // When any is false the list holds nothing but nulls, so deleting it loses no record.
            if (any)
                m->setTexCoords(list, static_cast<int>(c));
            else
                delete list;
        }
        Na3DViewTPolyMesh::MaterialList materials;
        bool anySub = false;
        for (size_t t = 0; t < tri.materials.size(); ++t)
            if (t < accepted.size() && accepted[t]) {
                materials.push_back(tri.materials[t]);
                anySub = anySub || tri.materials[t];
            }
        if (anySub) m->setSubMaterials(materials);
        if (!solid->isLocked()) solid->lock();
        if (source == 0) m->setSmoothDrawing(true);
        m->refreshDerivedData();
        // Joining comes last, so the group receives a mesh whose geometry and attributes are
        // complete.
        joinGroup(s->getGroup(), m);
    }
    // The surfaces are erased after the loop, which still reads their geometry, material and
    // group.
    work.composite->add(doc.EraseFigures(kept));
    work.finish();
}

void subdivide(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kSubdivide, kFigSubdivisionSurface, true, false);
    if (kept.empty()) {
        message(kNotBoneSurfaces);
        return;
    }
    Work work(doc, L"細分割");
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept)) {
        NaSDivSurfFigure* c = s->controlMesh();
        if (!c) continue;
        // The command is made before subdivideOnce, since afterwards the figure would show it only
        // the new mesh.
        work.composite->add(new NaChangeFigureAllCommand(s));
        c->subdivideOnce();
        // The part selection was made on the faces before the subdivision, so it is emptied before
        // the surface is updated.
        s->setPartSelection({});
        s->updateSubdivision();
    }
    work.finish();
}

void connect(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kConnect, kFigSubdivisionSurface, false, true);
    if (kept.empty()) {
        message(kConnectMessage);
        return;
    }
    Work work(doc, L"連結");
    // A surface for which connectParts returns null is passed over; the others still share one
    // undo step.
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept))
        if (NaCommandBase* r = s->connectParts()) work.composite->add(r);
    // Leaving without finish discards the empty composite and skips the redraw.
    if (work.composite->childCount() == 0) {
        message(kConnectMessage);
        return;
    }
    work.finish();
}

void merge(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kMerge, kFigSubdivisionSurface, true, false);
    if (kept.size() < 2) {
        message(kMergeMessage);
        return;
    }
    Work work(doc, L"一つにまとめる");
    const std::vector<Na3DViewSDivSurf*> surfaces = surfacesAt(doc, kept);
    auto* merged = new Na3DViewSDivSurf();
    auto* mesh = new NaSDivSurfFigure(7);
    Na3DViewFigureGroup* group = nullptr;
    Na3DViewMaterial* material = nullptr;
    for (size_t k = 0; k < surfaces.size(); ++k) {
        Na3DViewSDivSurf* f = surfaces[k];
        if (k == 0) {
            group = f->getGroup();
            material = f->getMaterial();
        } else {
            // The merged surface gets a group only if the first surface has one and no later
            // surface does.
            if (f->getGroup()) group = nullptr;
            // A material shared by all is kept, and a difference switches to the document's first
            // material. Surfaces with A, A, B in a document whose first material is D end up with
            // D.
            if (f->getMaterial() != material)
                material = doc.m_materials.empty() ? nullptr : doc.m_materials.front();
        }
        if (NaSDivSurfFigure* c = f->controlMesh()) mesh->merge(*c, true);
    }
    merged->copyDisplayAttributes(surfaces.front());
    // Set after copyDisplayAttributes, so the material chosen in the loop has the last word.
    merged->setMaterial(material);
    merged->setGeometry(mesh);
    if (group) {
        group->addFigure(merged, new Na3DViewFigureGroup::OneFigData);
        merged->rebindToBone();
    }
    merged->updateSubdivision();
    auto* add = new NaAddCommand(&doc);
    doc.m_figures.push_back(merged);
    add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    work.composite->add(add);
    work.composite->add(doc.EraseFigures(kept));
    work.finish();
}

void separate(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kSeparate, kFigSubdivisionSurface, false, true);
    if (kept.empty()) {
        message(kNotBoneSurfaces);
        return;
    }
    Work work(doc, L"切り離し");
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept)) {
        Na3DViewSDivSurf* part = nullptr;
        // part is used only when a command comes back. The composite then takes the change to the
        // source first and the added figure second, in the order the edits were made.
        NaCommandBase* r = s->separatePart(part);
        if (!r) continue;
        work.composite->add(r);
        part->setSelected(true);
        auto* add = new NaAddCommand(&doc);
        doc.m_figures.push_back(part);
        add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
        work.composite->add(add);
    }
    if (work.composite->childCount() == 0) {
        message(kSeparateMessage);
        return;
    }
    work.finish();
}

void registerCommands() {
    // 33168 has no enabling rule: it stays enabled.
    NaExtensions::addDocumentCommand(kFromMesh, [](NaExtensionContext& c) {
        // The lambda holds c by reference, which works because fromMesh calls it before returning.
        // On Cancel, merge and angle keep their values.
        fromMesh(c.document, [&c](int& merge, float& angle) {
            NaMakeSDivSurfFromPMeshDlg dlg(c.manager ? c.manager->window() : nullptr);
            if (dlg.exec() != QDialog::Accepted) return false;
            merge = dlg.mergeToQuads;
            angle = dlg.angle;
            return true;
        });
    });
    // Shared by the other commands: they are enabled while the document's shown count for
    // subdivision surfaces is not zero.
    const NaExtensions::UpdateRule shownSurfaces = [](const NaExtensionContext& c,
                                                      NaCommandState& state) {
        state.enabled = c.document.m_shownPerType[kFigSubdivisionSurface] != 0;
        return true;
    };
    NaExtensions::addDocumentCommand(
        kToMesh,
        [](NaExtensionContext& c) {
            toMesh(c.document, [&c](int& source) {
                NaMakePMeshFromSDivSurfDlg dlg(c.manager ? c.manager->window() : nullptr);
                if (dlg.exec() != QDialog::Accepted) return false;
                source = dlg.source;
                return true;
            });
        },
        shownSurfaces);
    NaExtensions::addDocumentCommand(
        kSubdivide, [](NaExtensionContext& c) { subdivide(c.document); }, shownSurfaces);
    NaExtensions::addDocumentCommand(
        kConnect, [](NaExtensionContext& c) { connect(c.document); }, shownSurfaces);
    NaExtensions::addDocumentCommand(
        kMerge, [](NaExtensionContext& c) { merge(c.document); }, shownSurfaces);
    NaExtensions::addDocumentCommand(
        kSeparate, [](NaExtensionContext& c) { separate(c.document); }, shownSurfaces);
}

}  // namespace NaSDivSurfCommands
