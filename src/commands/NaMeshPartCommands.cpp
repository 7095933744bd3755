// The commands that rework the selected triangles of meshes in place (divide, cut corners,
// bevel, detach) and those that smooth meshes through a temporary subdivision surface (round,
// reduce unevenness).
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaMeshCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/NaPropertyValues.h"
#include "document/NaMoveCPointCommand.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"

namespace NaMeshCommands {

namespace {

// Both flags go straight into the request: detachParts passes (false, true), round (true, false),
// the other commands of this group (true, true).
NaCommandSelection meshes(bool whole, bool part) {
    NaCommandSelection r;
    r.types = {kFigTriangleMesh};
    r.whole = whole;
    r.part = part;
    return r;
}

// A figure that is no triangle mesh is left out, so the result can be shorter than indices and
// positions in the two need not match. The pointers are borrowed from the frame.
std::vector<Na3DViewTPolyMesh*> meshesAt(NaCommandFrame& frame, const std::vector<int>& indices) {
    std::vector<Na3DViewTPolyMesh*> out;
    for (int i : indices)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(frame.figure(i))) out.push_back(m);
    return out;
}

}  // namespace

void divideParts(CTalvixDoc& doc, const Ask<NaMeshDivisionOptions>& ask) {
    NaCommandFrame frame(doc, kDivideParts);
    std::vector<int> indices;
    // dropBoneBound is reached only after a successful select. These exits and the one after the
    // dialog all lie before beginUpdate, so none of them leaves an update open.
    if (!frame.select(meshes(true, true), indices) || !frame.dropBoneBound(indices)) return;
    NaMeshDivisionOptions o;
    if (ask && !ask(o)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"三角形メッシュの自動分割");
    const double angle = o.angle;
    // Each mesh returns its own undo record, or null, in which case it adds nothing to the step.
    // The angle is passed by address and so has to stay alive through the loop.
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices))
        if (NaCommandBase* r = m->divideParts(o.mode == 1, o.surroundings != 0, &angle))
            step->add(r);
    frame.record(step);
    frame.endUpdate();
}

void cutCorners(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kCutCorners);
    std::vector<int> indices;
    if (!frame.select(meshes(true, true), indices)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"角落とし");
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) {
        // The records are built before cutCorners runs, while the mesh still has its old state;
        // creating them afterwards would leave undo nothing old to keep. If cutCorners returns
        // false, the unique_ptr discards them and the step gets no entry for this mesh.
        auto record = std::make_unique<Na3DVTPMCommandComposite>(m);
        record->add(new NaTPMChangeTextureCommand(m));
        record->add(new Na3DVTPolyMeshCPropCommand(m));
        if (m->hasSubMaterials()) record->add(new NaTPMChangeSubMaterialsCommand(m));
        record->add(new NaChangeFigureCommand(m));
        if (m->cutCorners(nullptr)) step->add(record.release());
    }
    frame.record(step);
    frame.endUpdate();
}

void bevelParts(CTalvixDoc& doc, const Ask<NaBevelOptions>& ask) {
    NaCommandFrame frame(doc, kBevelParts);
    std::vector<int> indices;
    if (!frame.select(meshes(true, true), indices) || !frame.dropBoneBound(indices)) return;
    NaBevelOptions o;
    // The size is taken over all selected figures together and set before ask, because the dialog
    // is constructed with it.
    std::vector<Na3DViewFigureBase*> selected;
    for (int i : indices) selected.push_back(frame.figure(i));
    o.figureSize = naFiguresSize(selected);
    if (ask && !ask(o)) return;
    // Applies without a dialog too, so values supplied by defaults pass the same check; a
    // non-empty answer ends the command before anything is changed.
    if (!checkBevelOptions(o).empty()) return;
    const double inward = o.inward, upward = o.upward;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"べベル");
    std::vector<Na3DViewTPolyMesh*> made;
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) {
        auto record = std::make_unique<Na3DVTPMCommandComposite>(m);
        record->add(new Na3DVTPolyMeshCPropCommand(m));
        record->add(new NaTPMChangeTextureCommand(m));
        if (m->hasSubMaterials()) record->add(new NaTPMChangeSubMaterialsCommand(m));
        // Created before bevel alters the mesh but kept apart from record until it succeeds. On
        // failure both are destroyed, and the step holds entries for the earlier meshes alone.
        auto change = std::make_unique<NaChangeFigureCommand>(m);
        if (!m->bevel(made, &inward, &upward, o.shape, o.divisions)) {
            // The meshes after this one are left as they are; what was bevelled stays recorded.
            NaCommandFrame::message(
                L"選択されている部分の縁が平面上にない三角形メッシュがありました。"
                L"この場所にはべベルが実行できません。");
            break;
        }
        record->add(change.release());
        step->add(record.release());
    }
    // One add command takes the new meshes of all sources, including those made before a break out
    // of the loop.
    auto* add = new NaAddCommand(&doc);
    for (Na3DViewTPolyMesh* f : made) frame.append(add, f, nullptr);
    step->add(add);
    frame.record(step);
    frame.endUpdate();
}

void detachParts(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kDetachParts);
    std::vector<int> indices;
    if (!frame.select(meshes(false, true), indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"三角形メッシュの部分の切り離し");
    auto* add = new NaAddCommand(&doc);
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) {
        // Filled in by detachPart; it is used only once r is known to be non-null.
        Na3DViewTPolyMesh* detached = nullptr;
        NaCommandBase* r = m->detachPart(detached);
        if (!r) continue;
        step->add(r);
        detached->setSelected(true);
        frame.append(add, detached, nullptr);
    }
    // Added after the loop, so in the step the new figures follow the changes to the meshes they
    // came from.
    step->add(add);
    frame.record(step);
    frame.endUpdate();
}

void round(CTalvixDoc& doc, const Ask<NaRoundMeshOptions>& ask) {
    NaCommandFrame frame(doc, kRound);
    std::vector<int> indices;
    if (!frame.select(meshes(true, false), indices) || !frame.dropBoneBound(indices)) return;
    NaRoundMeshOptions o;
    if (ask && !ask(o)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"三角形メッシュを丸める");
    const double angle = o.angle;
    // Clamped to 0..10 before the cast, since a negative int would turn into a huge unsigned
    // count: -3 gives 0, 7 stays 7, 25 gives 10.
    const unsigned steps = static_cast<unsigned>(o.steps < 0 ? 0 : (o.steps > 10 ? 10 : o.steps));
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices))
        if (NaCommandBase* r = m->roundWithSubdivision(o.kind, steps, o.joinQuads != 0, &angle))
            step->add(r);
    frame.record(step);
    frame.endUpdate();
}

void reduceUnevenness(CTalvixDoc& doc, const Ask<NaFlattenMeshOptions>& ask) {
    NaCommandFrame frame(doc, kReduceUnevenness);
    std::vector<int> indices;
    if (!frame.select(meshes(true, true), indices) || !frame.dropBoneBound(indices)) return;
    NaFlattenMeshOptions o;
    if (ask && !ask(o)) return;
    frame.beginUpdate(true);
    auto* step = new NaCommandComposite(L"三角形メッシュの凹凸を減らす");
    // A single move command gathers the displacements of all the meshes, whereas round adds one
    // record per mesh.
    auto* moves = new NaMoveCPointCommand;
    const double angle = o.angle;
    const unsigned steps = static_cast<unsigned>(o.steps < 0 ? 0 : (o.steps > 10 ? 10 : o.steps));
    for (Na3DViewTPolyMesh* m : meshesAt(frame, indices)) {
        std::vector<Na3DPoint> displacements;
        m->reduceUnevenness(displacements, steps, o.joinQuads != 0, &angle);
        // Entry j of displacements belongs to control point j, so the index list simply counts up:
        // three displacements give 0, 1, 2.
        std::vector<int> points(displacements.size());
        for (size_t j = 0; j < points.size(); ++j) points[j] = static_cast<int>(j);
        // reduceUnevenness only delivers displacements; this call applies them. Normals depend on
        // the positions and are therefore updated afterwards. addMove can come last because it is
        // given the displacements themselves, not positions read from the changed mesh.
        m->moveControlPoints(displacements, points, false);
        m->updateNormals();
        moves->addMove(m, displacements, points);
    }
    step->add(moves);
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaMeshCommands
