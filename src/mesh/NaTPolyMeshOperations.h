#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshReduction.h"

// What the large mesh operations of NaTPolyMesh need from the folders above the kernel: a
// progress display, the field of the metaball polygoniser and the undoable erase of the figure
// that owns a mesh. The folders above implement them; the kernel never sees their types.

// The record of a triangle-count reduction: the kernel's step list (offsets = the removed
// point's position minus the kept point's when the step was applied, movedPoints = removed
// indices, targetPoints = kept indices, stepCount = the number of steps applied), plus the
// removed point's own position before each step. Stepping back puts that position back: kept +
// (removed - kept) can differ from removed in the last bit, and the slider of the reduction tool
// must leave the mesh exactly as it found it.
class NaTPolyMesh_ReductionRecord : public NaTPolyMeshReductionRecord {
public:
    // Appends one step with a zero displacement; returns true.
    bool addStep(int removed, int kept) {
        removedPositions.emplace_back();
        return appendStep(removed, kept);
    }

    std::vector<Na3DPoint> removedPositions;
};

// The progress of buildReductionRecord: updated at most once per second of the clock.
class NaTPolyMeshReductionProgress {
public:
    virtual ~NaTPolyMeshReductionProgress() = default;
    // fraction 0..1 of the work done.
    virtual void setProgress(double fraction) = 0;
    // "done/total" of the collapse candidates.
    virtual void setDetailText(const std::wstring& text) = 0;
};

// The implicit surface a metaball mesh is relaxed onto. Values are the field minus the iso
// threshold: positive inside, zero on the surface.
class NaTPolyMeshImplicitField {
public:
    virtual ~NaTPolyMeshImplicitField() = default;
    // The polygoniser's cell edge lengths along x, y and z.
    virtual void getCellSizes(double& x, double& y, double& z) const = 0;
    // The field at the point, minus the threshold.
    virtual double evaluate(double x, double y, double z) const = 0;
    // Ten times the derivative along each axis, as the central difference of evaluate with the
    // step of naImplicitGradientStep for the shortest of the cell sizes; only its direction and
    // length are used.
    virtual void getGradient(double& gx, double& gy, double& gz, double x, double y,
                             double z) const;
};

// The step of a central difference of an implicit field at a point given as floats, for a field
// polygonised in cells whose shortest edge is `cell`: 0.0005, halved while it is longer than a
// 64th of the cell (a field drawn small), and where the floats are coarser, the power-of-two
// multiple that spans sixteen units in the last place of the largest coordinate, so that the
// difference still sees the field change far from the origin. `factor` is 10000 divided by
// that multiple: a difference times it is ten times the derivative. A cell that is not a
// positive finite length (the default) sets no bound.
float naImplicitGradientStep(double& factor, float x, float y, float z, double cell = HUGE_VAL);
// The same step for a field evaluated at a point given as doubles: coarsened only where doubles
// are coarser than it (sixteen of their units in the last place), which no model of ordinary
// coordinates reaches.
double naImplicitGradientStepAt(double& factor, double x, double y, double z,
                                double cell = HUGE_VAL);

// The undoable erase that detachPart asks of the figure owning the mesh: erases the flagged
// triangles (one flag per triangle) from the mesh and keeps the record for undo; false, with the
// mesh unchanged, when the flags do not cover the triangles.
class NaTPolyMeshPartEraser {
public:
    virtual ~NaTPolyMeshPartEraser() = default;
    virtual bool eraseParts(const std::vector<bool>& selection) = 0;
};

// On a side whose two ends are both collapsible, while a reduction record is built: the heap
// positions of its two collapse candidates (-1 once absent; an absent candidate never returns),
// the re-evaluation mark and the side's index.
class NaTPolyMesh_SideAddedDataForReduction : public NaTSolidBase_AddedData {
public:
    int keepEndEntry = -1;
    int keepStartEntry = -1;
    bool visited = false;
    int index = 0;

    bool bothPresent() const { return keepEndEntry >= 0 && keepStartEntry >= 0; }
};
