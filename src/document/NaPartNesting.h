#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;

// Parts placed inside parts, walked once each: a part's figures may be references to other
// parts, so a few parts that each place the one before several times stand for more figures
// than there are atoms in the file. Everything here costs time in proportion to the parts' own
// figures, never to what they expand to, and walks with a list of its own rather than the call
// stack (a chain of parts can be tens of thousands deep).

// The most figures the views and the renderer are given to draw through part references: a
// file whose parts expand to more is refused. Measured with Mesa's software OpenGL on 8 cores,
// in processor time, for trees of parts whose leaves are triangles: a 600 x 600 view draws
// 10^6 of them in 0.5 s (1.6 s when they all overlap) and 10^7 in 4 s; picking in it takes
// 1.6 s and 18 s. Rendering 320 x 240 on one thread is quick while the parts lie apart (each
// part's nested scene is shared by its references), but every ray that meets overlapping parts
// walks them all: 8 s for 10^5, 130 s for 10^6. A view that takes seconds to draw and twenty to
// pick can still be worked with (a redraw stops between figures); one that takes minutes, as
// 10^8 figures would, cannot: the bound is 10^7.
inline constexpr std::uint64_t kNaMostNestedFigures = 10000000;
// The most references one inside another. The views walk any depth, but the ray tracer follows a
// reference into its part by a call inside a call (about 1.2 kB of stack a level): a thousand
// levels take about 1.2 MB of a thread's 8 MB, and no drawing made by hand nests a hundredth as
// deep. A file that nests deeper is refused; deeper nesting made in the program renders no
// deeper than this.
inline constexpr int kNaMostNestingLevels = 1000;

// The messages of a file refused for either.
std::wstring naTooManyNestedFiguresMessage();
std::wstring naPartsNestTooDeepMessage();

// Visits every part reachable from `parts` (in their order) and from the references among
// `figures`, each once, and each after all the parts its references place (inside out).
// `visit` gets the part and its references that close a cycle (they place a part whose visit
// is under way, the part itself included), sorted by address. A part for which `walkInto` (when
// given) says false is neither visited nor walked through, as if it had been visited already.
// `placedPart` (when given) tells which part a figure places, null for none; by default that is
// the part of a part reference's geometry.
void naVisitPartsInsideOut(
    const std::vector<Na3DViewFigureBlock*>& parts, const std::vector<Na3DViewFigureBase*>& figures,
    const std::function<void(Na3DViewFigureBlock* part,
                             const std::vector<Na3DViewFigureBase*>& closing)>& visit,
    const std::function<bool(Na3DViewFigureBlock* part)>& walkInto = nullptr,
    const std::function<Na3DViewFigureBlock*(Na3DViewFigureBase* figure)>& placedPart = nullptr);

// Recomputes the box of every part reachable from `parts` and `figures` inside out, and the box
// of every reference in those parts and among `figures`. A reference that closes a cycle adds
// nothing to its part's box.
void naRefreshPartBoxes(const std::vector<Na3DViewFigureBlock*>& parts,
                        const std::vector<Na3DViewFigureBase*>& figures);
// The same for the document's parts and figures.
void naRefreshPartBoxes(CTalvixDoc& document);

// Takes the part out of every reference that closes a cycle, visiting `parts` in their order:
// of two parts that place each other, the reference of the earlier one keeps its part. What is
// left nests without end nowhere.
void naUnbindPartCycles(const std::vector<Na3DViewFigureBlock*>& parts);

// How far parts nest for `figures` and for one reference to any of `parts`, parts inside parts
// included (a reference that closes a cycle counts as a figure that places nothing):
struct NaPartNestingSize {
    // How many figures drawing them walks: a figure counts one, a part reference one more for
    // each figure its part expands to; the larger of the figures' total and any part's own,
    // saturating at the largest 64-bit value.
    std::uint64_t figures = 0;
    // The most references one inside another: a reference to a part without references is one.
    int levels = 0;
};
NaPartNestingSize naMeasurePartNesting(const std::vector<Na3DViewFigureBlock*>& parts,
                                       const std::vector<Na3DViewFigureBase*>& figures);
// What a reader tells the user when the parts of a file it read nest too deep or expand to too
// many figures (the bounds above); empty when they do not.
std::wstring naPartNestingRefusal(const std::vector<Na3DViewFigureBlock*>& parts,
                                  const std::vector<Na3DViewFigureBase*>& figures);
