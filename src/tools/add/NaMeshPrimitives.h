#pragma once

#include <cstdint>
#include <string>

#include "mesh/NaThinSize.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/add/NaTriangleSink.h"

// The triangle-mesh primitives of the add dialogs as plain functions of the dialog fields.
//
// For each primitive:
//   - naCheck<Kind> validates (and, where a dialog corrects a value silently, corrects) the
//     fields; it returns the message the dialog shows, or an empty string. It also refuses a
//     primitive whose triangle count exceeds kNaTriangleBudget, so that no count can ask for
//     more memory than the machine has.
//   - naCount<Kind> is the number of triangles the generator makes (before the solid refuses
//     degenerate ones), in 64 bits.
//   - naGenerate<Kind> sends the triangles, placed by the placement, to the sink in the order
//     they go into the solid; primitives with analytic normals pass one per corner.
// The generators allocate nothing per triangle beyond what the sink does.

// The most triangles one add may make (a sphere of about eight million triangles needs a few
// gigabytes once it is a solid).
inline constexpr uint64_t kNaTriangleBudget = 8000000;
// The checks refuse a size too thin beside the primitive's largest (naTooThinBeside) as they
// refuse 0 (the fields' smallest value, 1e-6, which a typed 0 becomes, is one beside the other
// sizes of ordinary primitives), and the generators leave out a part of that thickness.

// The refusal of a primitive over the budget.
std::wstring naTriangleBudgetMessage();
// Empty when count fits the budget.
std::wstring naCheckTriangleBudget(uint64_t count);

uint64_t naCountSphere(const NaSphereFields& f);
std::wstring naCheckSphere(const NaSphereFields& f);
void naGenerateSphere(const NaSphereFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountBox(const NaBoxFields& f);
std::wstring naCheckBox(const NaBoxFields& f);
// Computed normals: the triangles only.
void naGenerateBox(const NaBoxFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountCylinder(const NaCylinderFields& f);
std::wstring naCheckCylinder(const NaCylinderFields& f);
void naGenerateCylinder(const NaCylinderFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountCone(const NaConeFields& f);
std::wstring naCheckCone(const NaConeFields& f);
void naGenerateCone(const NaConeFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountConeStage(const NaConeStageFields& f);
std::wstring naCheckConeStage(const NaConeStageFields& f);
void naGenerateConeStage(const NaConeStageFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountDisc(const NaDiscFields& f);
std::wstring naCheckDisc(const NaDiscFields& f);
// Flat: the triangles only.
void naGenerateDisc(const NaDiscFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountRoundBox(const NaRoundBoxFields& f);
// Lowers a rounding radius above half the smallest size to that, silently.
std::wstring naCheckRoundBox(NaRoundBoxFields& f);
void naGenerateRoundBox(const NaRoundBoxFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountRoundCylinder(const NaRoundRevolutionFields& f);
// Lowers the rounding radius to min(radius, height / 2), silently.
std::wstring naCheckRoundCylinder(NaRoundRevolutionFields& f);
void naGenerateRoundCylinder(const NaRoundRevolutionFields& f, const NaPlacement& p,
                             NaTriangleSink& sink);

uint64_t naCountRoundCone(const NaRoundRevolutionFields& f);
// The radius of the sphere inscribed in the cone of radius r and height h.
double naConeInscribedRadius(double r, double h);
// Lowers the rounding radius to the inscribed sphere's radius, silently.
std::wstring naCheckRoundCone(NaRoundRevolutionFields& f);
void naGenerateRoundCone(const NaRoundRevolutionFields& f, const NaPlacement& p,
                         NaTriangleSink& sink);

uint64_t naCountTorus(const NaTorusFields& f);
std::wstring naCheckTorus(const NaTorusFields& f);
void naGenerateTorus(const NaTorusFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountPipe(const NaPipeFields& f);
std::wstring naCheckPipe(const NaPipeFields& f);
void naGeneratePipe(const NaPipeFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountPlane(const NaPlaneFields& f);
std::wstring naCheckPlane(const NaPlaneFields& f);
void naGeneratePlane(const NaPlaneFields& f, const NaPlacement& p, NaTriangleSink& sink);

uint64_t naCountPyramid(const NaPyramidFields& f);
std::wstring naCheckPyramid(const NaPyramidFields& f);
void naGeneratePyramid(const NaPyramidFields& f, const NaPlacement& p, NaTriangleSink& sink);

// The undo name of each kind ("正4面体の追加" …); kinds outside 0..4 count as 0.
std::wstring naRegularSolidUndoName(int kind);
std::wstring naCheckRegularSolid(const NaRegularSolidFields& f);
// The polyhedron fitted into the box of the three sizes, its box centred on the position.
void naGenerateRegularSolid(const NaRegularSolidFields& f, const Na3DTMatrix& ucs,
                            NaTriangleSink& sink);
