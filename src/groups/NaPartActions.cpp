/*
 * Carries out the edits on parts and on the figures that place them. Renaming, selecting, deleting
 * and replacing each file their own step with the document, while applyRefValues adds to a
 * composite its caller owns. The two edits that can deepen the nesting of parts return a refusal
 * text, empty when there is none: applyRefValues measures before it changes anything, replacePart
 * measures the finished result and undoes it. References hold parts by pointer, whereas commands
 * and callers mostly address parts and figures by index, so indices must be taken from the lists
 * as they stand at that moment.
 */
#include "groups/NaPartActions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBlockRef.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaMEBlockCommand.h"
#include "document/NaPartNesting.h"
#include "document/NaSelectCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/NaPropertyValues.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/parts/Na3DViewBlockRefCPropCommand.h"
#include "groups/NaEditBlockCommand.h"
#include "groups/NaReplaceBlockCommand.h"

namespace NaPartActions {

namespace {

constexpr double kRadToDeg = 57.2957795130823;
constexpr double kDegToRad = 0.0174532925199433;

int indexOf(const CTalvixDoc& doc, const Na3DViewFigureBlock* part) {
    // A part that is not in the document gives -1.
    const auto it = std::find(doc.m_parts.begin(), doc.m_parts.end(), part);
    return it == doc.m_parts.end() ? -1 : static_cast<int>(it - doc.m_parts.begin());
}

// The nine numbers of a reference as the dialog shows them.
void numbersOf(CTalvixDoc& doc, Na3DViewBlockRef* r, double out[9]) {
    // The order is position, angles, scales, three numbers each, and refValues and applyRefValues
    // rely on it. Position and angles are converted to the user coordinate system, and the angles
    // are still in radians here.
    const NaBlockRef& b = *r->blockRef();
    Na3DPoint p(b.m_position[0], b.m_position[1], b.m_position[2]);
    doc.PointWorldToUCS(p);
    double ax = b.m_angles[0], ay = b.m_angles[1], az = b.m_angles[2];
    doc.AnglesWorldToUCS(ax, ay, az);
    const double v[9] = {p.x, p.y, p.z, ax, ay, az, b.m_scales[0], b.m_scales[1], b.m_scales[2]};
    std::copy(v, v + 9, out);
}

}  // namespace

RefValues refValues(CTalvixDoc& doc, const std::vector<Na3DViewBlockRef*>& refs) {
    RefValues v;
    if (refs.empty()) return v;
    double lo[9], hi[9], first[9];
    numbersOf(doc, refs.front(), first);
    // Both bounds start from the first reference, so a single reference has a spread of 0 and
    // nothing counts as mixed.
    std::copy(first, first + 9, lo);
    std::copy(first, first + 9, hi);
    std::set<Na3DViewFigureBlock*> parts;
    // The first reference sets the display mode, and one that differs marks it as mixed.
    v.boxOnly = refs.front()->getDisplayMode() == Na3DViewBlockRef::kDrawBoxOnly;
    for (Na3DViewBlockRef* r : refs) {
        double n[9];
        numbersOf(doc, r, n);
        for (int k = 0; k < 9; ++k) lo[k] = std::min(lo[k], n[k]), hi[k] = std::max(hi[k], n[k]);
        parts.insert(r->getBlock());
        if ((r->getDisplayMode() == Na3DViewBlockRef::kDrawBoxOnly) != v.boxOnly)
            v.boxOnlyMixed = true;
    }
    v.partMixed = parts.size() > 1;
    v.part = indexOf(doc, refs.front()->getBlock());
    // Positions are one within NaEpsilon as it stands for references of their size.
    const double size = naFiguresSize(std::vector<Na3DViewFigureBase*>(refs.begin(), refs.end()));
    for (int k = 0; k < 9; ++k) {
        // A number is mixed when its spread exceeds the tolerance: x positions of 10, 10 and 12
        // spread by 2. Angles are compared in radians, before the conversion to degrees below.
        v.mixed[k] = hi[k] - lo[k] > (k < 3 ? naLengthTolerance(NaEpsilon, size) : NaEpsilon);
        v.numbers[k] = k >= 3 && k < 6 ? first[k] * kRadToDeg : first[k];
    }
    return v;
}

float clampScale(float s) {
    // Keeps a scale away from 0 without changing its sign: 0 and 0.00005 become 0.0001, and
    // -0.00005 becomes -0.0001.
    if (s >= 0 && s < 0.0001f) return 0.0001f;
    if (s < 0 && s > -0.0001f) return -0.0001f;
    return s;
}

namespace {

// clampScale for a scale held in double precision: one already away from 0 is kept as it is.
double keptScale(double s) {
    // The detour through float happens just inside the narrow band around 0. A scale of 1.1 would
    // otherwise come back with the rounding of a float.
    if (s >= 0 && s < 0.0001) return clampScale(static_cast<float>(s));
    if (s < 0 && s > -0.0001) return clampScale(static_cast<float>(s));
    return s;
}

}  // namespace

std::wstring applyRefValues(CTalvixDoc& doc, const std::vector<Na3DViewBlockRef*>& refs,
                            const RefValues& v, NaCommandComposite* composite) {
    // With mixed parts or no valid part chosen, the references keep their parts, so the nesting
    // cannot change and the check is skipped. A refusal returns before the composite or any
    // reference is touched.
    if (!v.partMixed && v.part >= 0 && static_cast<size_t>(v.part) < doc.m_parts.size()) {
        // References that place another part stand for what it expands to: the document with
        // them placing it must stay within the bounds on parts.
        const NaPartNestingSize placed = naPlacedNesting(*doc.m_parts[v.part]);
        std::vector<Na3DViewFigureBase*> moved(refs.begin(), refs.end());
        // binary_search needs the sorted order. Figures being edited count with the size of the
        // chosen part, the rest with their own.
        std::sort(moved.begin(), moved.end());
        NaPartNestingSize size;
        for (Na3DViewFigureBase* f : doc.m_figures)
            size.add(std::binary_search(moved.begin(), moved.end(), f) ? placed
                                                                       : naPlacedNesting(f));
        size.widen(naPartsNesting(doc.m_parts));
        if (std::wstring refusal = naEditNestingRefusal(size); !refusal.empty()) return refusal;
    }
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (hooks) hooks->beginUpdate();
    for (Na3DViewBlockRef* r : refs) {
        // Constructed before the first setter runs, so it can only see the reference as it was
        // before the edit.
        composite->add(new Na3DViewBlockRefCPropCommand(r));
        if (!v.partMixed && v.part >= 0 && static_cast<size_t>(v.part) < doc.m_parts.size() &&
            doc.m_parts[v.part] != r->getBlock())
            r->setBlock(doc.m_parts[v.part]);
        if (!v.boxOnlyMixed)
            r->setDisplayMode(v.boxOnly ? Na3DViewBlockRef::kDrawBoxOnly
                                        : Na3DViewBlockRef::kDrawFigures);
        const NaBlockRef& b = *r->blockRef();
        Na3DPoint p(b.m_position[0], b.m_position[1], b.m_position[2]);
        doc.PointWorldToUCS(p);
        double pos[3] = {p.x, p.y, p.z};
        // Mixed coordinates keep each reference's own value. If x is mixed and y was set to 5,
        // every reference stays at its own x and moves to y = 5, both measured in the user
        // coordinate system, which is why the point is converted there and back.
        for (int k = 0; k < 3; ++k)
            if (!v.mixed[k]) pos[k] = v.numbers[k];
        p = Na3DPoint(pos[0], pos[1], pos[2]);
        doc.PointUCSToWorld(p);
        double a[3] = {b.m_angles[0], b.m_angles[1], b.m_angles[2]};
        // The three angles are converted together because a change of coordinate system can affect
        // them all, even if just one was edited.
        doc.AnglesWorldToUCS(a[0], a[1], a[2]);
        for (int k = 0; k < 3; ++k)
            if (!v.mixed[3 + k]) a[k] = v.numbers[3 + k] * kDegToRad;
        doc.AnglesUCSToWorld(a[0], a[1], a[2]);
        double s[3] = {b.m_scales[0], b.m_scales[1], b.m_scales[2]};
        for (int k = 0; k < 3; ++k)
            if (!v.mixed[6 + k]) s[k] = keptScale(v.numbers[6 + k]);
        r->blockRef()->setTransformParams(p.x, p.y, p.z, a[0], a[1], a[2], s[0], s[1], s[2]);
    }
    doc.m_sceneChanged = true;
    if (hooks) hooks->endUpdate();
    return {};
}

void renamePart(CTalvixDoc& doc, Na3DViewFigureBlock* part, const std::wstring& name) {
    auto* composite = new NaCommandComposite(L"パーツ名の変更");
    // The record is made while the part still has its old name.
    composite->add(new NaEditBlockCommand(part));
    part->m_name = name;
    doc.AddCommand(composite);
    doc.m_modified = true;
}

bool selectReferences(CTalvixDoc& doc, const std::vector<Na3DViewFigureBlock*>& parts,
                      bool select) {
    // Done before the indices are collected, so they match the figure list as it is after the tool
    // has ended.
    if (NaDocumentViewHooks* hooks = doc.getViewHooks()) hooks->endTransientTool();
    std::vector<int> indices;
    for (size_t i = 0; i < doc.m_figures.size(); ++i) {
        auto* r = dynamic_cast<Na3DViewBlockRef*>(doc.m_figures[i]);
        // Figures already in the wanted state are left out, so the command covers just those that
        // change. If none remain, no step is filed and the result is false.
        if (!r || r->isSelected() == select) continue;
        if (std::find(parts.begin(), parts.end(), r->getBlock()) != parts.end())
            indices.push_back(static_cast<int>(i));
    }
    if (indices.empty()) return false;
    auto* composite = new NaCommandComposite(L"パーツ図形の選択");
    auto* command = new NaSelectCommand(&doc);
    command->selectByIndices(select, indices);
    composite->add(command);
    doc.AddCommand(composite);
    if (NaDocumentViewHooks* hooks = doc.getViewHooks()) hooks->redrawViews(0);
    return true;
}

void deleteParts(CTalvixDoc& doc, const std::vector<Na3DViewFigureBlock*>& parts) {
    if (parts.empty()) return;
    auto* composite = new NaCommandComposite(L"パーツの削除");
    for (Na3DViewFigureBlock* p : parts) {
        auto* record = new NaMEBlockCommand(&doc, false);
        const int index = std::max(indexOf(doc, p), 0);
        // Taken out before the loop below, so the part's own contents are not searched. Each index
        // counts in the list as the earlier erasures left it: deleting the parts at 1 and then 2
        // records 1 and 1, which fits only when the records are undone in reverse.
        if (indexOf(doc, p) >= 0) doc.m_parts.erase(doc.m_parts.begin() + index);
        record->setPart(p, index);
        for (Na3DViewFigureBlock* q : doc.m_parts) {
            std::vector<int> positions;
            for (size_t i = 0; i < q->m_figures.size(); ++i)
                if (auto* r = dynamic_cast<Na3DViewBlockRef*>(q->m_figures[i]);
                    r && r->getBlock() == p)
                    positions.push_back(static_cast<int>(i));
            if (!positions.empty()) record->recordPartFigureRemoval(q, positions);
        }
        // Collected anew for each part, since an earlier round may have erased figures and shifted
        // the positions.
        std::vector<int> references;
        for (size_t i = 0; i < doc.m_figures.size(); ++i)
            if (auto* r = dynamic_cast<Na3DViewBlockRef*>(doc.m_figures[i]);
                r && r->getBlock() == p)
                references.push_back(static_cast<int>(i));
        // The removal of the figures goes in ahead of the part's own record, so undoing in reverse
        // brings the part back before the figures that place it.
        if (!references.empty()) composite->add(doc.EraseFigures(references));
        composite->add(record);
    }
    // The parts that placed an erased one lost those references: their boxes, and the boxes of
    // what places them, follow (the record does the same on undo and redo).
    naRefreshPartBoxes(doc);
    doc.AddCommand(composite);
    doc.m_sceneChanged = true;
    doc.m_modified = true;
    doc.RecountFigureTypes();
    if (NaDocumentViewHooks* hooks = doc.getViewHooks()) hooks->redrawViews(0);
}

// Searches depth first with its own stack. A part counts as referring to itself, so refersTo(p, p)
// is true.
bool refersTo(Na3DViewFigureBlock* part, Na3DViewFigureBlock* target) {
    std::set<Na3DViewFigureBlock*> seen;
    std::vector<Na3DViewFigureBlock*> stack{part};
    while (!stack.empty()) {
        Na3DViewFigureBlock* p = stack.back();
        stack.pop_back();
        if (p == target) return true;
        // The set of visited parts saves repeated work when a part is placed many times and ends
        // the search even if the references form a circle. References without a part are dropped
        // here.
        if (!p || !seen.insert(p).second) continue;
        for (Na3DViewFigureBase* f : p->m_figures)
            if (auto* r = dynamic_cast<Na3DViewBlockRef*>(f)) stack.push_back(r->getBlock());
    }
    return false;
}

std::wstring replacePart(CTalvixDoc& doc, int partIndex, const std::vector<int>& indices,
                         Na3DPoint base) {
    // Invalid input returns the same empty text as success, with nothing changed.
    if (partIndex < 0 || static_cast<size_t>(partIndex) >= doc.m_parts.size() || indices.empty())
        return L"";
    Na3DViewFigureBlock* target = doc.m_parts[partIndex];
    // A part that would show itself, directly or through other parts, is refused.
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= doc.m_figures.size())
            return L"";
        else if (auto* r = dynamic_cast<Na3DViewBlockRef*>(doc.m_figures[i]);
                 r && refersTo(r->getBlock(), target))
            return L"置き換えるパーツを参照するパーツ図形は、そのパーツの図形にできません。";
    const std::vector<Na3DViewFigureBase*> copies = doc.CopyFiguresForPart(indices, base);
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (hooks) hooks->beginUpdate();
    // The part's new size reaches every part that places it, at any depth: the record refreshes
    // them all, and a result that passes a bound on parts is taken back at once (the copies go
    // with the record).
    auto record = std::make_unique<NaReplaceBlockCommand>(&doc, partIndex, copies);
    // Measured on the document with the replacement already in place, so the record must exist by
    // now.
    std::wstring refusal = naEditNestingRefusal(naDocumentNesting(doc));
    if (refusal.empty()) {
        // The document takes ownership here. On a refusal the pointer keeps the record, which is
        // undone and then deleted on return.
        doc.AddCommand(record.release());
        doc.m_modified = true;
    } else {
        record->undo();
    }
    // Set after a refusal as well, since the replacement was in place for a moment.
    doc.m_sceneChanged = true;
    if (hooks) {
        hooks->endUpdate();
        hooks->redrawViews(0);
    }
    return refusal;
}

}  // namespace NaPartActions
