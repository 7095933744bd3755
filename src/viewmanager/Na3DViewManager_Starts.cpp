// The start commands of the edit, deformation, attribute, texture, paint and reduction tools, and
// the selection extent commands: which selection each asks for, which figures it keeps and what
// it hands to the tool.
#include <QInputDialog>
#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "document/NaVertexMarker.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolModes.h"
#include "viewmanager/NaViewCommandIds.h"
#include "viewmanager/NaViewMessages.h"

namespace {

// Decides how runEditStartCommand() turns the selection into the tool's figures. None keeps it as
// returned, Bone drops figures owned by bones, BonePartRule also demands a present selection,
// BoneTrees widens bone joints to their whole skeleton, and OpenLines searches the document itself
// for open curves.
enum class Filter { None, Bone, BonePartRule, BoneTrees, OpenLines };
enum class Pass { Positions, Figures };

// One row holds everything that differs between the start commands, while runEditStartCommand()
// supplies the common sequence.
struct EditStart {
    unsigned id;
    unsigned requestId;  // the command whose menu text titles the selection tool
    int mode;
    // When set, giving the command again while its mode is running ends the tool instead of
    // starting it anew.
    bool toggles;
    uint32_t kinds;  // 0: any kind
    bool whole, part;
    Filter filter;
    // Shown when the filter leaves nothing, and the tool does not start. A null pointer means the
    // tool may start without any figure.
    const wchar_t* emptyMessage;
    Pass pass;
    bool sceneChangedAfter;
};

constexpr uint32_t kLineKinds = figureTypeMask(isCurveFigureType);
constexpr uint32_t kSweepKinds = figureTypeBit(kFigPoint) | kLineKinds;
constexpr uint32_t kPolylineKind = figureTypeBit(kFigPolyline);
constexpr uint32_t kMeshKind = figureTypeBit(kFigTriangleMesh);
constexpr uint32_t kSubdivKind = figureTypeBit(kFigSubdivisionSurface);
constexpr uint32_t kMeshSubdiv = kMeshKind | kSubdivKind;

// Two pairs share a tool: 33210 starts the same mode as 32949, and 33172 the same as 32950, each
// under the other's menu text. These four are also the rows that do not toggle and that refresh
// the scene after the start.
const EditStart kEditStarts[] = {
    {32837, 32837, 17, true, 0, true, true, Filter::Bone, NaViewMessages::kM1, Pass::Positions,
     false},
    {32844, 32844, 27, true, 0, true, true, Filter::BonePartRule, NaViewMessages::kM2,
     Pass::Positions, false},
    {32949, 32949, 48, false, kMeshSubdiv, true, false, Filter::Bone, NaViewMessages::kM2,
     Pass::Figures, true},
    {33210, 32949, 48, false, kMeshSubdiv, true, false, Filter::Bone, NaViewMessages::kM2,
     Pass::Figures, true},
    {32950, 32950, 49, false, kMeshSubdiv, true, true, Filter::Bone, NaViewMessages::kM2,
     Pass::Figures, true},
    {33172, 32950, 49, false, kMeshSubdiv, true, true, Filter::Bone, NaViewMessages::kM2,
     Pass::Figures, true},
    {32991, 32991, 57, true, kSweepKinds, true, false, Filter::None, nullptr, Pass::Positions,
     false},
    {33056, 33056, 63, true, 0, true, false, Filter::Bone, NaViewMessages::kM2, Pass::Positions,
     false},
    {33051, 33051, 52, true, kPolylineKind, true, false, Filter::None, nullptr, Pass::Positions,
     false},
    {33083, 33083, 65, true, kSweepKinds, true, false, Filter::None, nullptr, Pass::Positions,
     false},
    {33084, 33084, 64, true, kSweepKinds, true, false, Filter::None, nullptr, Pass::Positions,
     false},
    {33106, 33106, 30, true, 0, true, false, Filter::None, nullptr, Pass::Figures, false},
    {33137, 33137, 31, true, 0, true, false, Filter::None, nullptr, Pass::Positions, false},
    {33145, 33145, 32, true, 0, true, false, Filter::None, nullptr, Pass::Positions, false},
    {33152, 33152, 50, true, kMeshKind, true, false, Filter::Bone, NaViewMessages::kM2,
     Pass::Positions, false},
    {33217, 33217, 51, true, kMeshKind, true, false, Filter::Bone, NaViewMessages::kM2,
     Pass::Positions, false},
    {33173, 33173, 67, true, kSubdivKind, true, true, Filter::Bone, NaViewMessages::kM2,
     Pass::Positions, false},
    {33181, 33181, 69, true, kSubdivKind, true, false, Filter::None, nullptr, Pass::Positions,
     false},
    {33592, 33592, 68, true, kSubdivKind, true, true, Filter::None, nullptr, Pass::Positions,
     false},
    {33213, 33213, 66, true, kLineKinds, true, true, Filter::OpenLines, NaViewMessages::kM2,
     Pass::Positions, false},
    {32819, 32819, 11, true, 0, true, true, Filter::BoneTrees, NaViewMessages::kM1, Pass::Positions,
     false},
    {32964, 32964, 15, true, 0, true, true, Filter::BoneTrees, NaViewMessages::kM1, Pass::Positions,
     false},
    {33186, 33186, 16, true, 0, true, true, Filter::BoneTrees, NaViewMessages::kM1, Pass::Positions,
     false},
};

// Only Lattice changes the flow of runDeformStartCommand(): its angles are converted before the
// start and the views are redrawn after it.
enum class Dialog { Lattice, Direction, Frame };

struct DeformStart {
    unsigned id;
    int mode;
    Dialog dialog;
    // Chooses which figures are accepted: with it only those attached to a joint that is not a
    // bone, without it everything not owned by a bone.
    bool animated;
};

// The last eight rows repeat the dialogs of the first eight in the same order, with the animated
// flag set and modes of their own.
const DeformStart kDeformStarts[] = {
    {32903, 33, Dialog::Lattice, false},   {33032, 34, Dialog::Direction, false},
    {33033, 35, Dialog::Frame, false},     {33036, 36, Dialog::Direction, false},
    {33063, 37, Dialog::Direction, false}, {33038, 38, Dialog::Frame, false},
    {33039, 39, Dialog::Direction, false}, {33040, 40, Dialog::Frame, false},
    {33613, 75, Dialog::Lattice, true},    {33605, 76, Dialog::Direction, true},
    {33610, 77, Dialog::Frame, true},      {33606, 78, Dialog::Direction, true},
    {33607, 79, Dialog::Direction, true},  {33609, 80, Dialog::Frame, true},
    {33608, 81, Dialog::Direction, true},  {33611, 82, Dialog::Frame, true},
};

// Expands a type mask into ascending type numbers: a mask with bits 1 and 3 gives the list 1, 3. A
// mask of 0 gives an empty list, which the caller pairs with flag3 to accept any kind.
std::vector<int> kindList(uint32_t kinds) {
    std::vector<int> v;
    for (int t = 0; t < 32; ++t)
        if (kinds & (1u << t)) v.push_back(t);
    return v;
}

// A figure without a group counts as not owned by a bone, so callers need no null test of their
// own.
bool boneOwned(Na3DViewFigureBase* f) {
    Na3DViewFigureGroup* g = f->getGroup();
    return g && g->isBone();
}

// Accepts figures that hang on a joint, but not the joint figures themselves, nor members of a
// bone or of a group whose kind is 0.
bool jointOwned(Na3DViewFigureBase* f) {
    Na3DViewFigureGroup* g = f->getGroup();
    return g && g->m_kind != 0 && !g->isBone() && f->getType() != kFigJoint;
}

// Asked before hasPartSelection(), so that question goes only to types that have parts.
bool partCapable(int type) {
    return hasPartsFigureType(static_cast<NaFigureType>(type));
}

// The bones reached from a bone joint: the topmost bone above it, then breadth first every joint
// below, descending further only through bones.
void collectBoneTree(Na3DViewFigureGroup* g, std::vector<Na3DViewFigureGroup*>& out) {
    // For a group that is not a bone the output stays untouched. Otherwise the climb stops at the
    // first parent that is not a bone, so the same tree results from whichever of its bones the
    // search starts.
    if (!g->isBone()) return;
    Na3DViewFigureGroup* top = g;
    while (top->m_parent && top->m_parent->isBone()) top = top->m_parent;
    out.push_back(top);
    // The queue holds only bones whose children are still to be visited. If bone A has a bone B
    // and an ordinary joint C, the output is A, B, C; B's children follow, C's do not.
    std::deque<Na3DViewFigureGroup*> queue{top};
    while (!queue.empty()) {
        Na3DViewFigureGroup* n = queue.front();
        queue.pop_front();
        if (!n->m_children) continue;
        for (Na3DViewFigureGroup* c : *n->m_children) {
            // A child of kind 0 is left out together with everything beneath it.
            if (c->m_kind == 0) continue;
            out.push_back(c);
            if (c->isBone()) queue.push_back(c);
        }
    }
}

// Widens the box in place. The caller starts with inverted limits so that the first box replaces
// them, and passing one point as both corners adds just that point.
void mergeBox(double max[3], double min[3], const double bmax[3], const double bmin[3]) {
    for (int k = 0; k < 3; ++k) {
        max[k] = std::max(max[k], bmax[k]);
        min[k] = std::min(min[k], bmin[k]);
    }
}

// The selection of the texture tools: whole surfaces, or the faces of meshes and control meshes.
NaSelectionRequest texturedSurfaceRequest(int commandId) {
    NaSelectionRequest request;
    request.commandId = commandId;
    request.wholeTypes = {kFigTriangle, kFigTriangleMesh, kFigNurbsSurface, kFigSubdivisionSurface,
                          kFigHeightField};
    request.partTypes = {kFigTriangleMesh, kFigSubdivisionSurface};
    request.acceptWhole = true;
    request.acceptPart = true;
    return request;
}

}  // namespace

// Common path of the start commands: find the row, end the tool if it is already running, wait for
// a selection, filter it, then either show the row's message or install the tool. Returns false
// only for an id that neither the table nor the two special cases know.
bool Na3DViewManager::runEditStartCommand(unsigned id) {
    const EditStart* row = nullptr;
    for (const EditStart& r : kEditStarts)
        if (r.id == id) row = &r;
    // These two commands are not in the table because they ask for no selection: they gather their
    // figures from the document directly.
    if (id == 33126 || id == 33052) {
        if (m_mode == (id == 33126 ? 58 : 9)) {
            endTool();
            return true;
        }
        if (!m_document) return true;
        NaToolStartArgs args;
        const auto& figs = m_document->m_figures;
        if (id == 33126) {
            // The loft takes every whole-selected NURBS curve, even none.
            for (int i = 0; i < static_cast<int>(figs.size()); ++i)
                if (figs[i]->getType() == kFigNurbsCurve && figs[i]->isSelected())
                    args.positions.push_back(i);
            installTool(58, args);
            return true;
        }
        // With no camera path there is only a message, a single one is used at once, and with
        // several the user chooses. The tool thus receives exactly one path, passed as a figure
        // without a position.
        std::vector<Na3DViewFigureBase*> paths;
        for (Na3DViewFigureBase* f : figs)
            if (f->getType() == kFigCameraPath) paths.push_back(f);
        if (paths.empty()) {
            message(NaViewMessages::kM3);
            return true;
        }
        if (paths.size() > 1) {
            int chosen = 0;
            if (!chooseCameraPath(paths, chosen)) return true;
            paths = {paths[chosen]};
        }
        args.figures = paths;
        installTool(9, args);
        return true;
    }
    if (!row) return false;

    // Tested before the selection is requested, so ending the tool does not first ask the user to
    // pick something.
    if (row->toggles && m_mode == row->mode) {
        endTool();
        return true;
    }
    // The selection step gets the open choice in two ways: the type lists stay empty and flag3 is
    // set. With a mask, the lists name the types and flag3 is false.
    const bool any = row->kinds == 0;
    std::vector<int> result;
    NaSelectionRequest request;
    request.commandId = row->requestId;
    request.wholeTypes = kindList(row->kinds);
    request.partTypes = request.wholeTypes;
    request.acceptWhole = row->whole;
    request.acceptPart = row->part;
    request.flag3 = any;
    if (!waitForSelection(result, request)) return true;
    // The document is tested after the wait, and the figure list is bound only then, so the
    // indices are applied to the list as it is at that moment.
    if (!m_document) return true;
    const auto& figs = m_document->m_figures;

    std::vector<int> kept;
    switch (row->filter) {
        case Filter::None:
            kept = result;
            break;
        case Filter::Bone:
            for (int i : result)
                if (!boneOwned(figs[i])) kept.push_back(i);
            break;
        // Being in the result is not enough: the figure must also be selected as a whole or, if
        // its type has parts, have some of them selected.
        case Filter::BonePartRule:
            for (int i : result) {
                Na3DViewFigureBase* f = figs[i];
                if (boneOwned(f)) continue;
                if (f->isSelected() || (partCapable(f->getType()) && f->hasPartSelection()))
                    kept.push_back(i);
            }
            break;
        // Ordinary figures are kept as they are. Figures owned by a bone count only when they are
        // the joint figure, and each such joint then brings in its whole bone tree; other
        // bone-owned figures are dropped.
        case Filter::BoneTrees: {
            std::set<Na3DViewFigureBase*> joints;
            // The set removes duplicates but is ordered by address. The vector keeps the order of
            // the selection, so the result does not depend on where the objects lie in memory.
            std::vector<Na3DViewFigureBase*> jointOrder;
            for (int i : result) {
                Na3DViewFigureBase* f = figs[i];
                if (!boneOwned(f)) {
                    kept.push_back(i);
                } else if (f->getType() == kFigJoint && joints.insert(f).second) {
                    jointOrder.push_back(f);
                }
            }
            // With neither an ordinary figure nor a joint the list stays empty, and the row's
            // message follows below.
            if (kept.empty() && joints.empty()) break;
            std::vector<Na3DViewFigureGroup*> groups;
            std::set<Na3DViewFigureGroup*> seen;
            for (Na3DViewFigureBase* j : jointOrder) {
                Na3DViewFigureGroup* g = j->getGroup();
                // A joint already reached through an earlier one needs no second walk: when two
                // bones of one skeleton are selected, the first brings in the complete tree.
                if (seen.count(g)) continue;
                std::vector<Na3DViewFigureGroup*> tree;
                collectBoneTree(g, tree);
                for (Na3DViewFigureGroup* t : tree)
                    if (seen.insert(t).second) groups.push_back(t);
            }
            // The tools work with figure positions, so each group is translated back to the first
            // joint figure that belongs to it. A group without such a figure adds nothing.
            for (Na3DViewFigureGroup* g : groups)
                for (int i = 0; i < static_cast<int>(figs.size()); ++i)
                    if (figs[i]->getType() == kFigJoint && figs[i]->getGroup() == g) {
                        kept.push_back(i);
                        break;
                    }
            break;
        }
        // The returned selection is not used here. The document is searched again for selected
        // curves, so the kept ones come in document order.
        case Filter::OpenLines: {
            std::vector<int> closed;
            for (int i = 0; i < static_cast<int>(figs.size()); ++i) {
                Na3DViewFigureBase* f = figs[i];
                if (!f->isSelected() || boneOwned(f)) continue;
                const int t = f->getType();
                if (t != kFigSegment && t != kFigPolyline && t != kFigNurbsCurve && t != kFigArc)
                    continue;
                // A segment cannot be closed and is not tested. If no closedLineTest is installed,
                // every curve counts as open.
                const bool isClosed = t != kFigSegment && closedLineTest && closedLineTest(f);
                (isClosed ? closed : kept).push_back(i);
            }
            // Closed curves are reported only when nothing else is left. With two open and one
            // closed curve the tool starts on the two without a message. If both lists are empty,
            // the row's own message applies.
            if (kept.empty() && !closed.empty()) {
                message(NaViewMessages::kM4);
                return true;
            }
            break;
        }
    }
    if (kept.empty() && row->emptyMessage) {
        message(row->emptyMessage);
        return true;
    }

    NaToolStartArgs args;
    // Positions and figures run in parallel: figures[k] is the figure at positions[k] in the
    // document.
    args.positions = kept;
    for (int i : kept) args.figures.push_back(figs[i]);
    // If the tool was not installed, the scene is neither marked as changed nor redrawn.
    if (!installTool(row->mode, args)) return true;
    if (row->sceneChangedAfter) {
        m_document->m_sceneChanged = true;
        redrawViews(0);
    }
    return true;
}

// Starts the deformation tools. 33236 works on what is already selected, the others take a row of
// the table, ask for a selection and need a preparation step before the tool is installed.
bool Na3DViewManager::runDeformStartCommand(unsigned id) {
    if (id == 33236) {
        if (m_mode == 74) {
            endTool();
            return true;
        }
        if (!m_document) return true;
        NaToolStartArgs args;
        args.animated = true;
        const auto& figs = m_document->m_figures;
        for (int i = 0; i < static_cast<int>(figs.size()); ++i) {
            Na3DViewFigureBase* f = figs[i];
            // Figures must be attached to an ordinary joint and be selected, wholly or in part.
            // Nothing is requested from the user, so an empty result ends in a message.
            if (!jointOwned(f)) continue;
            if (f->isSelected() || (partCapable(f->getType()) && f->hasPartSelection()))
                args.positions.push_back(i);
        }
        if (args.positions.empty()) {
            message(NaViewMessages::kM5);
            return true;
        }
        for (int i : args.positions) args.figures.push_back(figs[i]);
        if (!installTool(74, args)) return true;
        // The moves are turned into the joints' rest-pose frames: the matrices must describe
        // the joints' present values.
        std::set<Na3DViewFigureGroup*> groups;
        // The set lets each group be updated once, however many of its figures are moved: six
        // figures on two joints cause two updates.
        for (Na3DViewFigureBase* f : args.figures)
            if (Na3DViewFigureGroup* g = f->getGroup(); g && groups.insert(g).second)
                g->updateJointMatrices();
        return true;
    }
    const DeformStart* row = nullptr;
    for (const DeformStart& r : kDeformStarts)
        if (r.id == id) row = &r;
    if (!row) return false;
    // The table commands all toggle: giving one again while its mode runs ends the tool before any
    // selection is requested.
    if (m_mode == row->mode) {
        endTool();
        return true;
    }
    std::vector<int> result;
    NaSelectionRequest request;
    request.commandId = id;
    request.acceptWhole = true;
    request.acceptPart = true;
    request.flag3 = true;
    if (!waitForSelection(result, request) || !m_document) return true;
    NaToolStartArgs args;
    args.animated = row->animated;
    for (int i : result) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        // The two tests are not opposites. A free figure passes only without animation, a figure
        // on an ordinary joint passes in both cases unless it is the joint figure itself, and a
        // bone's figure passes in neither.
        if (row->animated ? jointOwned(f) : !boneOwned(f)) args.figures.push_back(f);
    }
    if (args.figures.empty()) {
        message(row->animated ? NaViewMessages::kM5 : NaViewMessages::kM2);
        return true;
    }
    // The start dialog belongs to the tool; without it the tool cannot start.
    const auto prep = m_preparations.find(row->mode);
    // The preparation receives the arguments and may refuse. A missing entry or a refusal ends the
    // command with no tool installed; the id still counts as handled.
    if (prep == m_preparations.end() || !prep->second(*this, args)) return true;
    // Directions are entered in the current user coordinate system and the tool receives world
    // directions, so the conversion belongs between the preparation and installTool().
    for (Na3DPoint& d : args.directions) m_document->VectorUCSToWorld(d);
    if (row->dialog == Dialog::Lattice) {
        // Degrees become radians before the change of coordinate system: 90 becomes about 1.5708.
        // The order matters, since AnglesUCSToWorld() is given all three converted angles
        // together.
        for (double& a : args.angles) a *= M_PI / 180.0;
        m_document->AnglesUCSToWorld(args.angles[0], args.angles[1], args.angles[2]);
    }
    if (!installTool(row->mode, args)) return true;
    if (row->dialog == Dialog::Lattice) redrawViews(0);
    return true;
}

// Four commands that share the document test: the attribute dialog, two texture tools and the mesh
// reduction. The id is checked first, so a foreign id returns false even without a document.
bool Na3DViewManager::runAttributeCommand(unsigned id) {
    if (id != 32858 && id != 32900 && id != 33007 && id != 32925) return false;
    if (!m_document) return true;
    auto& figs = m_document->m_figures;
    switch (id) {
        case 32858: {
            int clicked = -1;
            Na3DView* v = m_focusedView ? m_focusedView : getMainView();
            std::vector<int> hits;
            // A negative x means there is no click position, and the command then works on the
            // selection alone.
            if (v && m_contextPoint.x() >= 0 &&
                v->pickFigures(hits, m_contextPoint.x(), m_contextPoint.y(), 5, 5, true))
                for (int h : hits)
                    if (h >= 0 && h < static_cast<int>(figs.size())) {
                        // The first hit that is a valid index in the document wins; hits outside
                        // the list are passed over.
                        clicked = h;
                        break;
                    }
            std::vector<int> previous;
            for (int i = 0; i < static_cast<int>(figs.size()); ++i)
                if (figs[i]->isSelected()) previous.push_back(i);
            // A click on a selected figure edits the whole selection, a click on an unselected one
            // edits that figure alone, and a click on nothing edits the selection. With 1 and 2
            // selected, clicking 2 gives 1 and 2, clicking 5 gives only 5.
            std::vector<int> targets;
            if (clicked >= 0 && figs[clicked]->isSelected())
                targets = previous;
            else if (clicked >= 0)
                targets = {clicked};
            else
                targets = previous;
            if (targets.empty()) {
                // Nothing picked and nothing selected: the scene information instead.
                routeCommand(NaViewCmd::SceneInformation);
                return true;
            }
            endTransientTool();
            // The old selection is cleared so that exactly the edited figures appear selected
            // while the dialog is open. The list of previous indices is what brings it back.
            for (int i : previous) figs[i]->setSelected(false);
            std::vector<bool> noted;
            std::vector<Na3DViewFigureBase*> targetFigures;
            for (int i : targets) {
                // Noted after the clearing, so a figure that was only clicked returns to
                // unselected. Those selected before are selected again in the last loop.
                noted.push_back(figs[i]->isSelected());
                figs[i]->setSelected(true);
                targetFigures.push_back(figs[i]);
            }
            redrawViews(0);
            m_document->editFigureAttributes(targetFigures);
            // Editing may remove figures. Each pointer is therefore looked up in the document's
            // list first, which compares addresses only, and is used just when it is still there.
            for (size_t k = 0; k < targetFigures.size(); ++k)
                if (std::find(figs.begin(), figs.end(), targetFigures[k]) != figs.end())
                    targetFigures[k]->setSelected(noted[k]);
            // The list may have become shorter during the edit, so every old index is checked
            // against its present size.
            for (int i : previous)
                if (i < static_cast<int>(figs.size())) figs[i]->setSelected(true);
            redrawViews(0);
            return true;
        }
        case 32900: {
            if (m_mode == 29) {
                endTool();
                return true;
            }
            // The wait makes sure there is a selection; the figures are then gathered from the
            // document by their selection state. They therefore arrive in document order.
            std::vector<int> result;
            const NaSelectionRequest request = texturedSurfaceRequest(32900);
            if (!waitForSelection(result, request)) return true;
            NaToolStartArgs args;
            bool nurbs = false, heightField = false, faces = false;
            for (Na3DViewFigureBase* f : figs) {
                const int t = f->getType();
                bool whole = f->isSelected();
                bool target = false;
                // These types count only when selected as a whole. Meshes and subdivision surfaces
                // also count when just some of their faces are selected.
                if (t == kFigTriangle || t == kFigNurbsSurface || t == kFigHeightField)
                    target = whole;
                else if (t == kFigTriangleMesh || t == kFigSubdivisionSurface)
                    target = whole || f->hasPartSelection();
                if (!target) continue;
                args.figures.push_back(f);
                // Added together with the figure, so wholeFlags[k] always belongs to figures[k]
                // and tells whether it was selected as a whole or only in part.
                args.wholeFlags.push_back(whole);
                if (t == kFigNurbsSurface)
                    nurbs = true;
                else if (t == kFigHeightField)
                    heightField = true;
                else
                    faces = true;
            }
            // These messages only inform, and the tool still starts. A height field together with
            // a NURBS surface brings up both.
            if (nurbs && (faces || heightField)) message(NaViewMessages::kT3);
            if (heightField && (faces || nurbs)) message(NaViewMessages::kT4);
            setDrawTexture(true);
            // One triangle, mesh or subdivision surface is enough to make this false; NURBS
            // surfaces and height fields alone leave it true.
            args.surfacesOnly = !faces;
            installTool(29, args);
            return true;
        }
        case 33007: {
            if (m_mode == 62) {
                endTool();
                return true;
            }
            // Without any texture in the document there is nothing to work on, so this is reported
            // before the user is asked to select.
            if (m_document->m_textures.empty()) {
                message(NaViewMessages::kT1);
                return true;
            }
            std::vector<int> result;
            const NaSelectionRequest request = texturedSurfaceRequest(33007);
            if (!waitForSelection(result, request)) return true;
            // Encloses the texture queries of all figures. The loop must not return early, or the
            // matching endUpdate() would be missed.
            beginUpdate();
            NaToolStartArgs args;
            // Without a main view channel 0 is assumed, so triangles are then not excluded.
            const int mainChannel = getMainView() ? getMainView()->textureChannel : 0;
            for (int i = 0; i < static_cast<int>(figs.size()); ++i) {
                Na3DViewFigureBase* f = figs[i];
                const int t = f->getType();
                const bool selected =
                    f->isSelected() || (t == kFigTriangleMesh && f->hasPartSelection());
                const bool kind = t == kFigTriangle || t == kFigTriangleMesh ||
                                  t == kFigNurbsSurface || t == kFigSubdivisionSurface ||
                                  t == kFigHeightField;
                // A figure counts as textured when any of its channels holds a texture; a
                // triangle has channel 0 only, which the views must be showing.
                unsigned channels = f->getTextureChannelMask(nullptr);
                if (t == kFigTriangle && mainChannel != 0) channels = 0;
                if (kind && selected && channels != 0) args.positions.push_back(i);
            }
            endUpdate();
            if (args.positions.empty()) {
                message(NaViewMessages::kT2);
                return true;
            }
            for (int i : args.positions) args.figures.push_back(figs[i]);
            installTool(62, args);
            return true;
        }
        case 32925: {
            if (m_mode == 47) {
                endTool();
                return true;
            }
            std::vector<int> result;
            NaSelectionRequest request;
            request.commandId = 32925;
            request.wholeTypes = {kFigTriangleMesh};
            request.partTypes = {kFigTriangleMesh};
            // Whole figures are refused: the reduction works on selected parts of a triangle mesh.
            request.acceptWhole = false;
            request.acceptPart = true;
            if (!waitForSelection(result, request)) return true;
            NaToolStartArgs args;
            for (int i : result)
                if (!boneOwned(figs[i])) args.positions.push_back(i);
            if (args.positions.empty()) {
                message(NaViewMessages::kM2);
                return true;
            }
            // Only the first mesh is reduced; the tool builds its reduction record.
            args.positions.resize(1);
            args.figures = {figs[args.positions.front()]};
            installTool(47, args);
            redrawViews(0);
            return true;
        }
    }
    return false;
}

// 32835 fits the views to the selection, 33103 reports the selection's coordinate range. Only the
// first accepts parts of figures; both begin with the same inverted box, which mergeBox() widens.
bool Na3DViewManager::runExtentCommand(unsigned id) {
    if (id != 32835 && id != 33103) return false;
    std::vector<int> result;
    NaSelectionRequest request;
    request.commandId = id;
    request.acceptWhole = true;
    request.acceptPart = id == 32835;
    request.flag3 = true;
    if (!waitForSelection(result, request) || !m_document) return true;
    auto& figs = m_document->m_figures;
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    if (id == 32835) {
        for (int i : result) {
            Na3DViewFigureBase* f = figs[i];
            const int t = f->getType();
            double bmax[3], bmin[3];
            // A polyline or mesh selected only in part supplies the box of that part. When it
            // reports none, the total box stays as it is.
            if (!f->isSelected() && (t == kFigPolyline || t == kFigTriangleMesh)) {
                if (f->getSelectedBoundingBox(bmax, bmin)) mergeBox(max, min, bmax, bmin);
            } else if (!f->isSelected() && (t == kFigNurbsCurve || t == kFigNurbsSurface ||
                                            t == kFigSubdivisionSurface)) {
                // For these types the box is built from the markers of the selected vertices, one
                // point at a time. The markers belong to the caller, so each is deleted once its
                // position is read.
                NaVertexMarkerList markers;
                f->appendVertexDrawObjectsIfSelected(markers, false);
                for (NaVertexMarker* m : markers) {
                    const Na3DPoint p = m->getPosition();
                    const double c[3] = {p.x, p.y, p.z};
                    mergeBox(max, min, c, c);
                    delete m;
                }
            } else if (NaOpenGLFrame_DrawObject* d = f->getDrawObject()) {
                // Figures selected as a whole, and types without special treatment above,
                // contribute the box of their draw object. A figure without a draw object adds
                // nothing.
                d->getBoundingBox(&bmax[0], &bmax[1], &bmax[2], &bmin[0], &bmin[1], &bmin[2]);
                mergeBox(max, min, bmax, bmin);
            }
        }
        // An empty box would fit the views to nothing; it is not stored.
        if (max[0] >= min[0] && max[1] >= min[1] && max[2] >= min[2]) setViewBox(max, min);
        // Zoom and shift of every view return to neutral, even when no new box was stored, so that
        // an earlier zoom does not distort the fit.
        for (Na3DView* v : m_views) v->frame->setScaleAndShift(1.0, 0, 0);
        m_document->m_sceneChanged = true;
        redrawViews(0);
        return true;
    }
    // The range is measured along the axes of the current user coordinate system. Each draw object
    // gets the matrix itself, since turning a finished world box would generally give limits that
    // are too wide.
    const Na3DTMatrix& toUcs = m_document->GetCurrentUCSInverseMatrix();
    for (Na3DViewFigureBase* f : figs) {
        // The loop goes by the selection state of the figures, not by the returned indices.
        if (!f->isSelected()) continue;
        NaOpenGLFrame_DrawObject* d = f->getDrawObject();
        if (!d) continue;
        double bmax[3], bmin[3];
        d->getBoundingBoxUnderMatrix(&bmax[0], &bmax[1], &bmax[2], &bmin[0], &bmin[1], &bmin[2],
                                     toUcs);
        mergeBox(max, min, bmax, bmin);
    }
    // A range that only rounding of the boxes opened is one value.
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(max[k] - min[k]) >
              naRoundingAllowance(std::max(std::fabs(max[k]), std::fabs(min[k])))))
            max[k] = min[k] = (max[k] + min[k]) / 2;
    // The minimum comes first here, the reverse of setViewBox() and mergeBox(). The four arrays
    // have the same type, so the compiler would not notice an exchange. An installed hook takes
    // the place of the display.
    if (coordRangeHook)
        coordRangeHook(min, max);
    else
        showCoordRange(min, max);
    return true;
}
