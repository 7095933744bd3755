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

bool closesCycle(const std::vector<Na3DViewFigureBase*>& closing,
                 const Na3DViewFigureBase* figure) {
    return std::binary_search(closing.begin(), closing.end(), figure);
}

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

}  // namespace

std::wstring naTooManyNestedFiguresMessage() {
    return L"このファイルのパーツは入れ子になった図形が多すぎるため、読み込めません。";
}

std::wstring naPartsNestTooDeepMessage() {
    return L"このファイルのパーツは入れ子が深すぎるため、読み込めません。";
}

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
                if (closesCycle(closing, f))
                    closingReferences.push_back(reference);
                else
                    reference->updateBoundingBox();
            }
        part->updateBoundingBox(closing);
    });
    for (NaBlockRef* reference : closingReferences) reference->updateBoundingBox();
    for (Na3DViewFigureBase* f : figures)
        if (NaBlockRef* reference = naBlockRefOf(f)) reference->updateBoundingBox();
}

void naRefreshPartBoxes(CTalvixDoc& document) {
    naRefreshPartBoxes(document.m_parts, document.m_figures);
}

void naUnbindPartCycles(const std::vector<Na3DViewFigureBlock*>& parts) {
    naVisitPartsInsideOut(parts, {}, [](Na3DViewFigureBlock*, const auto& closing) {
        for (Na3DViewFigureBase* f : closing) naBlockRefOf(f)->setBlock(nullptr);
    });
}

NaPartNestingSize naMeasurePartNesting(const std::vector<Na3DViewFigureBlock*>& parts,
                                       const std::vector<Na3DViewFigureBase*>& figures) {
    struct Size {
        std::uint64_t figures;
        int levels;
    };
    std::unordered_map<const Na3DViewFigureBlock*, Size> sizes;
    NaPartNestingSize result;
    auto count = [&](Na3DViewFigureBase* f, bool placesNothing, Size& into) {
        into.figures = addSaturating(into.figures, 1);
        Na3DViewFigureBlock* inner = placedPart(f);
        if (!inner || placesNothing) return;
        const Size& s = sizes[inner];
        into.figures = addSaturating(into.figures, s.figures);
        into.levels = std::max(into.levels, s.levels + 1);
    };
    naVisitPartsInsideOut(parts, figures, [&](Na3DViewFigureBlock* part, const auto& closing) {
        Size size{0, 0};
        for (Na3DViewFigureBase* f : part->m_figures) count(f, closesCycle(closing, f), size);
        sizes[part] = size;
        result.figures = std::max(result.figures, size.figures);
        result.levels = std::max(result.levels, size.levels + 1);
    });
    Size total{0, 0};
    for (Na3DViewFigureBase* f : figures) count(f, false, total);
    result.figures = std::max(result.figures, total.figures);
    result.levels = std::max(result.levels, total.levels);
    return result;
}

std::wstring naPartNestingRefusal(const std::vector<Na3DViewFigureBlock*>& parts,
                                  const std::vector<Na3DViewFigureBase*>& figures) {
    const NaPartNestingSize size = naMeasurePartNesting(parts, figures);
    if (size.levels > kNaMostNestingLevels) return naPartsNestTooDeepMessage();
    if (size.figures > kNaMostNestedFigures) return naTooManyNestedFiguresMessage();
    return {};
}
