/*
 * Measures how far parts within parts expand, and brings the boxes of placed parts up to date.
 * naVisitPartsInsideOut is the base: it hands over a part after the parts it places, save where a
 * cycle closes, so that a visitor can build on finished inner values. Those values are stored in
 * the parts, and later size queries read them without another walk. A size beyond a limit becomes
 * a message for the user; an empty string means there is no objection.
 */
#include "document/NaPartNesting.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaBlockRef.h"

namespace {

Na3DViewFigureBlock* placedPart(Na3DViewFigureBase* figure) {
    const NaBlockRef* reference = naBlockRefOf(figure);
    return reference ? reference->getBlock() : nullptr;
}

// Stays at the largest value instead of wrapping to a small one that would pass the limit: when
// each part places the next one twice, some 64 levels are enough to overflow.
std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

}  // namespace

// This message and the next are for a file that cannot be read, the two after them for an edit
// that cannot be carried out.
std::wstring naTooManyNestedFiguresMessage() {
    return L"このファイルのパーツは入れ子になった図形が多すぎるため、読み込めません。";
}

std::wstring naPartsNestTooDeepMessage() {
    return L"このファイルのパーツは入れ子が深すぎるため、読み込めません。";
}

std::wstring naEditExpandsTooMuchMessage() {
    return L"パーツの入れ子になった図形が多くなりすぎるため、実行できません。";
}

std::wstring naEditNestsTooDeepMessage() {
    return L"パーツの入れ子が深くなりすぎるため、実行できません。";
}

// Walks depth first on its own stack and calls `visit` once for a part, after all its figures have
// been gone through. A reference to a part still under way goes into `closing`, sorted for binary
// search, and is not followed: if A places B and B places A, a start at A visits B with its
// reference to A as closing, then A with none. A part that `walkInto` turns down is neither
// entered nor visited.
void naVisitPartsInsideOut(
    const std::vector<Na3DViewFigureBlock*>& parts, const std::vector<Na3DViewFigureBase*>& figures,
    const std::function<void(Na3DViewFigureBlock* part,
                             const std::vector<Na3DViewFigureBase*>& closing)>& visit,
    const std::function<bool(Na3DViewFigureBlock* part)>& walkInto,
    const std::function<Na3DViewFigureBlock*(Na3DViewFigureBase* figure)>& placedPartOf) {
    auto placed = [&placedPartOf](Na3DViewFigureBase* f) {
        return placedPartOf ? placedPartOf(f) : placedPart(f);
    };
    enum : char { kUnseen = 0, kUnderWay = 1, kDone = 2 };
    std::unordered_map<const Na3DViewFigureBlock*, char> state;
    struct Level {
        Na3DViewFigureBlock* part;
        size_t next;
        std::vector<Na3DViewFigureBase*> closing;
    };
    std::vector<Level> path;
    auto walkFrom = [&](Na3DViewFigureBlock* root) {
        if (!root) return;
        char& s = state[root];
        if (s != kUnseen) return;
        if (walkInto && !walkInto(root)) {
            s = kDone;
            return;
        }
        s = kUnderWay;
        path.push_back({root, 0, {}});
        while (!path.empty()) {
            Level& level = path.back();
            if (level.next == level.part->m_figures.size()) {
                std::sort(level.closing.begin(), level.closing.end());
                state[level.part] = kDone;
                visit(level.part, level.closing);
                path.pop_back();
                continue;
            }
            Na3DViewFigureBase* f = level.part->m_figures[level.next++];
            Na3DViewFigureBlock* inner = placed(f);
            if (!inner) continue;
            char& innerState = state[inner];
            if (innerState == kUnderWay) {
                level.closing.push_back(f);
            } else if (innerState == kUnseen) {
                if (walkInto && !walkInto(inner)) {
                    innerState = kDone;
                    continue;
                }
                innerState = kUnderWay;
                path.push_back({inner, 0, {}});  // `level` is not used past this point
            }
        }
    };
    // The second loop reaches parts that are placed by `figures` but not listed in `parts`; those
    // already seen are passed over.
    for (Na3DViewFigureBlock* p : parts) walkFrom(p);
    for (Na3DViewFigureBase* f : figures) walkFrom(placed(f));
}

void naRefreshPartBoxes(const std::vector<Na3DViewFigureBlock*>& parts,
                        const std::vector<Na3DViewFigureBase*>& figures) {
    std::vector<NaBlockRef*> closingReferences;
    naVisitPartsInsideOut(parts, figures, [&](Na3DViewFigureBlock* part, const auto& closing) {
        // The parts these references place are done: their boxes are final.
        for (Na3DViewFigureBase* f : part->m_figures)
            if (NaBlockRef* reference = naBlockRefOf(f)) {
                // A closing reference places a part whose box is not final yet, so it waits until
                // the walk is over.
                if (std::binary_search(closing.begin(), closing.end(), f))
                    closingReferences.push_back(reference);
                else
                    reference->updateBoundingBox();
            }
        part->updateBoundingBox(closing);
        part->updateNesting(closing);
    });
    for (NaBlockRef* reference : closingReferences) reference->updateBoundingBox();
    for (Na3DViewFigureBase* f : figures)
        if (NaBlockRef* reference = naBlockRefOf(f)) reference->updateBoundingBox();
}

void naRefreshPartBoxes(CTalvixDoc& document) {
    naRefreshPartBoxes(document.m_parts, document.m_figures);
}

// Unbinding the closing references breaks every cycle the walk meets. A part is visited after its
// own figures are walked, so the change does not disturb the walk.
void naUnbindPartCycles(const std::vector<Na3DViewFigureBlock*>& parts) {
    naVisitPartsInsideOut(parts, {}, [](Na3DViewFigureBlock*, const auto& closing) {
        for (Na3DViewFigureBase* f : closing) naBlockRefOf(f)->setBlock(nullptr);
    });
}

// For figures drawn together: work adds up, while the depth is that of the deepest. {6, 1} and {4,
// 3} give {10, 3}.
void NaPartNestingSize::add(const NaPartNestingSize& other) {
    work = addSaturating(work, other.work);
    levels = std::max(levels, other.levels);
}

// For cases judged apart: takes the larger of each value, so work and depth may come from
// different parts.
void NaPartNestingSize::widen(const NaPartNestingSize& other) {
    work = std::max(work, other.work);
    levels = std::max(levels, other.levels);
}

// The reference itself costs one unit of work and one level: {3, 0} becomes {4, 1}.
NaPartNestingSize NaPartNestingSize::placed() const {
    return {addSaturating(work, 1), levels + 1};
}

// `leftOut` must be sorted. A plain figure counts at least 1 even if its drawing work is 0: two
// such figures and a reference to a part of size {3, 0} give {1 + 1 + 4, 1} = {6, 1}.
NaPartNestingSize naPartContentNesting(const std::vector<Na3DViewFigureBase*>& figures,
                                       const Na3DViewFigureBlock* self,
                                       const std::vector<Na3DViewFigureBase*>& leftOut) {
    NaPartNestingSize size;
    for (Na3DViewFigureBase* f : figures) {
        const NaBlockRef* reference = naBlockRefOf(f);
        if (!reference)
            size.add({std::max<std::uint64_t>(f->getDrawingWork(), 1), 0});
        else if (reference->getBlock() == self ||
                 std::binary_search(leftOut.begin(), leftOut.end(), f))
            size.add({1, 0});  // the part met again inside itself is not drawn there
        else
            size.add(naPlacedNesting(f));
    }
    return size;
}

// Reads stored values, so updateNesting must have run since the part's content last changed.
NaPartNestingSize naPlacedNesting(const Na3DViewFigureBlock& part) {
    return NaPartNestingSize{part.m_expandedWork, part.m_nestingLevels}.placed();
}

// A plain figure gives the default size here, unlike in naPartContentNesting, so listNesting
// measures what the references place and not the plain figures beside them.
NaPartNestingSize naPlacedNesting(Na3DViewFigureBase* figure) {
    const NaBlockRef* reference = naBlockRefOf(figure);
    if (!reference) return {};
    const Na3DViewFigureBlock* part = reference->getBlock();
    return part ? naPlacedNesting(*part) : NaPartNestingSize{1, 0};
}

namespace {

NaPartNestingSize listNesting(const std::vector<Na3DViewFigureBase*>& figures) {
    NaPartNestingSize total;
    for (Na3DViewFigureBase* f : figures) total.add(naPlacedNesting(f));
    return total;
}

// Depth is tested first, so a size beyond both limits is reported as too deep; a size equal to a
// limit passes.
std::wstring nestingRefusal(const NaPartNestingSize& size, std::wstring (*tooDeep)(),
                            std::wstring (*tooMuch)()) {
    if (size.levels > kNaMostNestingLevels) return tooDeep();
    if (size.work > kNaMostExpandedWork) return tooMuch();
    return {};
}

}  // namespace

// Also stores fresh sizes in the parts it visits. Each of these is judged as if placed once, even
// if nothing places it, and the list is judged as a whole.
NaPartNestingSize naMeasurePartNesting(const std::vector<Na3DViewFigureBlock*>& parts,
                                       const std::vector<Na3DViewFigureBase*>& figures) {
    NaPartNestingSize result;
    naVisitPartsInsideOut(parts, figures, [&](Na3DViewFigureBlock* part, const auto& closing) {
        part->updateNesting(closing);
        result.widen(naPlacedNesting(*part));
    });
    result.widen(listNesting(figures));
    return result;
}

std::wstring naPartNestingRefusal(const std::vector<Na3DViewFigureBlock*>& parts,
                                  const std::vector<Na3DViewFigureBase*>& figures) {
    return nestingRefusal(naMeasurePartNesting(parts, figures), naPartsNestTooDeepMessage,
                          naTooManyNestedFiguresMessage);
}

NaPartNestingSize naPartsNesting(const std::vector<Na3DViewFigureBlock*>& parts) {
    NaPartNestingSize result;
    for (const Na3DViewFigureBlock* part : parts) result.widen(naPlacedNesting(*part));
    return result;
}

// `added` is summed with the document's list because they would be shown together; the parts'
// stored sizes are used as they stand.
NaPartNestingSize naDocumentNesting(const CTalvixDoc& document,
                                    const std::vector<Na3DViewFigureBase*>& added) {
    NaPartNestingSize result = naPartsNesting(document.m_parts);
    NaPartNestingSize list = listNesting(document.m_figures);
    list.add(listNesting(added));
    result.widen(list);
    return result;
}

std::wstring naEditNestingRefusal(const NaPartNestingSize& size) {
    return nestingRefusal(size, naEditNestsTooDeepMessage, naEditExpandsTooMuchMessage);
}

std::wstring naEditNestingRefusal(const CTalvixDoc& document,
                                  const std::vector<Na3DViewFigureBase*>& added) {
    return naEditNestingRefusal(naDocumentNesting(document, added));
}

// The new part is judged as placed once, hence placed(), beside the document as it is now.
std::wstring naNewPartRefusal(const CTalvixDoc& document,
                              const std::vector<Na3DViewFigureBase*>& figures) {
    NaPartNestingSize size = naDocumentNesting(document);
    size.widen(naPartContentNesting(figures).placed());
    return naEditNestingRefusal(size);
}
