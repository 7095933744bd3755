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

// The most drawing work the views and the renderer are given through part references, in units
// of one triangle figure's drawing (Na3DViewFigureBase::getDrawingWork, NaDrawingWork.h): a file
// whose parts expand to more is refused, and so is an edit whose result would. With Mesa's
// software OpenGL on 8 cores a 600 x 600 view draws 10^6 units in 0.35 to 0.5 s, whatever the
// kinds (10^6 triangle figures, 7.7 x 10^4 points, 2 x 10^6 triangles of meshes), and picks in
// about four times that. Rendering 320 x 240 on one thread is quick while the parts lie apart,
// but every ray that meets overlapping parts walks them all (130 s for 10^6 triangle figures). A
// view that takes seconds to draw can still be worked with (a redraw stops between figures); one
// that takes a minute, as 10^8 units would, cannot: the bound is 10^7. Counting figures alone let
// a tree of lines draw ten times as long, and one of meshes hours.
inline constexpr std::uint64_t kNaMostExpandedWork = 10000000;
// The most references one inside another. The views walk any depth, but the ray tracer follows a
// reference into its part by a call inside a call (about 1.2 kB of stack a level): a thousand
// levels take about 1.2 MB of a thread's 8 MB, and no drawing made by hand nests a hundredth as
// deep. A file that nests deeper is refused, and so is an edit that would nest deeper.
inline constexpr int kNaMostNestingLevels = 1000;

// The messages of a file refused for either.
std::wstring naTooManyNestedFiguresMessage();
std::wstring naPartsNestTooDeepMessage();
// The messages of an edit refused for either (a paste, a merge, a part command).
std::wstring naEditExpandsTooMuchMessage();
std::wstring naEditNestsTooDeepMessage();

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

// Recomputes the box and the kept expansion of every part reachable from `parts` and `figures`
// inside out, and the box of every reference in those parts and among `figures`. A reference that
// closes a cycle adds nothing to its part.
void naRefreshPartBoxes(const std::vector<Na3DViewFigureBlock*>& parts,
                        const std::vector<Na3DViewFigureBase*>& figures);
// The same for the document's parts and figures.
void naRefreshPartBoxes(CTalvixDoc& document);

// Takes the part out of every reference that closes a cycle, visiting `parts` in their order:
// of two parts that place each other, the reference of the earlier one keeps its part. What is
// left nests without end nowhere.
void naUnbindPartCycles(const std::vector<Na3DViewFigureBlock*>& parts);

// How far parts nest:
struct NaPartNestingSize {
    // The drawing work of what the parts expand to (Na3DViewFigureBase::getDrawingWork),
    // saturating at the largest 64-bit value.
    std::uint64_t work = 0;
    // The most references one inside another: a reference to a part without references is one.
    int levels = 0;

    // Adds what `other` stands for beside this: the work summed, the larger of the levels.
    void add(const NaPartNestingSize& other);
    // The larger of each.
    void widen(const NaPartNestingSize& other);
    // What one reference to a part of this size stands for: one more for the reference itself,
    // one level more.
    NaPartNestingSize placed() const;
};

// What a part holding `figures` expands to, the values it keeps (Na3DViewFigureBlock::
// updateNesting): each figure's drawing work, a reference one and what its part keeps it expands
// to. A reference to `self` or among `leftOut` (sorted by address) places nothing. One look at
// each figure.
NaPartNestingSize naPartContentNesting(const std::vector<Na3DViewFigureBase*>& figures,
                                       const Na3DViewFigureBlock* self = nullptr,
                                       const std::vector<Na3DViewFigureBase*>& leftOut = {});
// One reference to the part, from what the part keeps.
NaPartNestingSize naPlacedNesting(const Na3DViewFigureBlock& part);
// What a figure of the document's list stands for: a reference to a part as naPlacedNesting (one
// without a part counts one); any other figure nothing. The bound is on what parts multiply: the
// document's own figures are as many as it holds, and an edit that only adds some need not ask.
NaPartNestingSize naPlacedNesting(Na3DViewFigureBase* figure);

// How far parts nest for `figures` as a document's list and for one reference to any of `parts`:
// the larger of the list's total and any one reference's (a reference that closes a cycle counts
// as one that places nothing). Walks the parts inside out, each once, refreshing the expansion
// each keeps (not their boxes): it takes no kept value on trust, which is what a reader wants of
// parts it has just made.
NaPartNestingSize naMeasurePartNesting(const std::vector<Na3DViewFigureBlock*>& parts,
                                       const std::vector<Na3DViewFigureBase*>& figures);
// What a reader tells the user when the parts of a file it read nest too deep or expand to too
// much (the bounds above); empty when they do not.
std::wstring naPartNestingRefusal(const std::vector<Na3DViewFigureBlock*>& parts,
                                  const std::vector<Na3DViewFigureBase*>& figures);

// The larger of one reference to any of `parts`, from what they keep.
NaPartNestingSize naPartsNesting(const std::vector<Na3DViewFigureBlock*>& parts);
// The document with `added` joining its list, from what its parts keep: one look at each part and
// each figure, nothing walked inside the parts. The parts of a merge are the document's already.
NaPartNestingSize naDocumentNesting(const CTalvixDoc& document,
                                    const std::vector<Na3DViewFigureBase*>& added = {});
// What an edit tells the user when its result, `size`, nests too deep or expands to too much;
// empty when it does not. An edit asks before its change stands, so that a refused one leaves the
// document as it was and every document the program keeps, it opens again.
std::wstring naEditNestingRefusal(const NaPartNestingSize& size);
// The same for the document with `added` joining its list (naDocumentNesting).
std::wstring naEditNestingRefusal(const CTalvixDoc& document,
                                  const std::vector<Na3DViewFigureBase*>& added);
// The same for the document with a new part holding `figures`.
std::wstring naNewPartRefusal(const CTalvixDoc& document,
                              const std::vector<Na3DViewFigureBase*>& figures);
