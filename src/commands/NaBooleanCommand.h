#pragma once

// The Boolean operations on two closed triangle meshes (command 33125, "ブーリアン演算(&B)...").
// The command normalises both meshes into a box of size 1000 around their common centre, lets the
// mesh kernel cut them along their intersection and keep the pieces of the chosen operation,
// cleans every piece up (vertices on straight stretches of its cut curves removed, the same on
// both sides of every curve) and replaces the two meshes by one mesh figure per piece, as one
// undo step. A kernel failure, or a mesh without triangles, leaves the document as it was.

#include <functional>
#include <vector>

#include "commands/NaCommandOptions.h"
#include "foundation/Na3DPoint.h"

class CTalvixDoc;

namespace NaBooleanCommand {

inline constexpr unsigned kCommandId = 33125;

// The dialog step: `options` holds the remembered choice; `restricted` (an open mesh) allows
// only "交差計算". False on Cancel.
using Ask = std::function<bool(NaBooleanOptions& options, bool restricted)>;

// Seconds spent in each stage of the last run, for measuring where a large operation goes.
struct StageTimes {
    double normalise = 0.0;  // boxes and the map into kernel coordinates
    double scale = 0.0;      // the meshes moved into kernel coordinates
    double kernel = 0.0;     // cutting and choosing the pieces, the meshes put back
    double cleanUp = 0.0;    // straight border stretches reduced, shared vertices put back
    double figures = 0.0;    // pieces back to world coordinates as mesh figures
    double record = 0.0;     // sources erased, the undo step filed, the views unlocked
};

// Runs the command on the document's selection. Without `ask` the options stand as given.
// `times`, when given, receives the time each stage took.
void run(CTalvixDoc& document, const Ask& ask, StageTimes* times = nullptr);

// The kernel's operation for a choice: 0 keeps every piece, 1 the pieces inside the other
// solid (intersection), 2 the pieces outside it (union).
int kernelMode(int choice);
// The undo step's name for a choice.
const wchar_t* stepName(int choice);

// The map between world coordinates and the kernel's: p' = (p - centre) * scale and back
// p = p' * inverse + centre, the scale being 1000 over the largest extent of either mesh's own
// box, the centre the middle of the box around both.
struct Normalisation {
    double extent = 0.0;
    double scale = 1.0;
    double inverse = 1.0;
    Na3DPoint centre;
};
// Boxes as max x, max y, max z, min x, min y, min z. False when neither box has an extent (or a
// box is not finite): there is nothing to scale.
bool normalisation(Normalisation& out, const double boxA[6], const double boxB[6]);

// One kernel piece as points and corner-index triplets.
struct Piece {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
};
// The clean-up of the pieces of one operation, in kernel coordinates: every piece loses the
// vertices in the middle of straight stretches of its open border (its cut curves); then every
// border vertex that some piece kept is put back into the border sides of the pieces that lost
// it, so that pieces meeting along a curve have the same vertices there and join without gaps.
// Points count as on a line or a side within a share of the kernel's size, or within
// `rounding`, the rounding that the points' world coordinates carry brought into kernel units
// (0 for pieces whose points are no rounder than the kernel's own arithmetic leaves them).
void cleanUpPieces(std::vector<Piece>& pieces, double rounding = 0);

}  // namespace NaBooleanCommand
