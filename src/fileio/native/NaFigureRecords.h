#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/Na3DHPoint.h"

class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class Na3DNurbsCurve;
class NaBqtFileIO;
class NaOpenGLTexture;

// While one figure record is read: the common fields (material number, group, shown flag) as
// they come, and what the record hands back to the part reader.
struct NaFigureReadState {
    explicit NaFigureReadState(NaBqtFileIO& stream) : io(stream) {}
    NaBqtFileIO& io;
    uint32_t materialNumber = 0;
    Na3DViewFigureGroup* group = nullptr;
    bool shown = true;
    // A part reference's part number as read (0 when absent).
    uint32_t partNumber = 0;

    // Reads 0x5010, 0x5020 or 0x5028 whose tag was just read; false for any other tag.
    bool readCommon(uint16_t tag);
    // The material the number names (the default material for 0).
    Na3DViewMaterial* material() const;
    // Joins the group and takes the shown flag (a hidden figure is not selected).
    void finish(Na3DViewFigureBase* figure) const;
};

// One figure kind's record: its tag, the kind fields written after the common fields, and the
// reader that reads the record (after its tag) and builds the figure.
struct NaFigureRecordKind {
    int type;
    uint16_t tag;
    // The record carries 0x5010 (lights, camera paths and part references do not).
    bool writesMaterial;
    // Part definitions keep this kind's records (metaballs and camera paths they do not).
    bool readInParts;
    // False for a figure that writes no record (an empty polyline, a mesh without triangles).
    bool (*writesRecord)(Na3DViewFigureBase& figure);
    void (*writeFields)(NaBqtFileIO& io, Na3DViewFigureBase& figure);
    // Null when the record yields no figure.
    Na3DViewFigureBase* (*read)(NaFigureReadState& state);
    // Adds the sub-materials and textures the figure uses (null: none besides its material).
    void (*collect)(Na3DViewFigureBase& figure,
                    std::unordered_set<const Na3DViewMaterial*>& materials,
                    std::unordered_set<const NaOpenGLTexture*>& textures);
    // The part a part reference shows, and setting it (null for other kinds).
    Na3DViewFigureBlock* (*part)(Na3DViewFigureBase& figure);
    void (*setPart)(Na3DViewFigureBase& figure, Na3DViewFigureBlock* part);
};

// The table of figure records. The landed kinds are in it from the start; a kind that lands later
// adds its record with `add` (on the user-interface thread, before documents are read or
// written; reads of the table from the loading thread are then safe).
// A NURBS curve as records store it: 0x5430 degree, 0x5440 the control points (a count, then one
// chunk 0x5441 holding a quadruple each), 0x5450 the knots (a count and floats), 0x5458 closed.
struct NaCurveRecord {
    int degree = 0;
    bool closed = false;
    std::vector<Na3DHPoint> points;
    std::vector<double> knots;
};

namespace NaFigureRecords {

// Writes the curve's chunks (0x5458 only with `withClosed`) (NaBqtFileIO_NurbsRecords.cpp).
void putCurve3D(NaBqtFileIO& io, const Na3DNurbsCurve& curve, bool withClosed = true);
// Reads one of the curve's chunks whose tag was just read; false for another tag.
bool readCurveChild(NaBqtFileIO& io, uint16_t tag, NaCurveRecord& c);
void putKnots(NaBqtFileIO& io, const std::vector<double>& knots);
void readKnots(NaBqtFileIO& io, std::vector<double>& knots);
const NaFigureRecordKind* byType(int type);
const NaFigureRecordKind* byTag(uint16_t tag);
void add(const NaFigureRecordKind& kind);
Na3DViewFigureBlock* referencedPart(Na3DViewFigureBase* figure);
void collectReferences(Na3DViewFigureBase* figure,
                       std::unordered_set<const Na3DViewMaterial*>& materials,
                       std::unordered_set<const NaOpenGLTexture*>& textures);

// The kinds of each family (NaBqtFileIO_BasicRecords.cpp, _MeshRecord.cpp, _NurbsRecords.cpp,
// _MetaballRecords.cpp, _SubdivRecord.cpp, _PartRefRecord.cpp, _CameraPathRecord.cpp).
void appendBasicKinds(std::vector<NaFigureRecordKind>& kinds);
void appendMeshKind(std::vector<NaFigureRecordKind>& kinds);
void appendNurbsKinds(std::vector<NaFigureRecordKind>& kinds);
void appendMetaballKinds(std::vector<NaFigureRecordKind>& kinds);
void appendSubdivKind(std::vector<NaFigureRecordKind>& kinds);
void appendPartRefKind(std::vector<NaFigureRecordKind>& kinds);
void appendCameraPathKind(std::vector<NaFigureRecordKind>& kinds);
}  // namespace NaFigureRecords
