#pragma once

// The state of one IGES read, shared by the reader's source files: NaIgesReader.cpp (records,
// sections, parameters, entries, passes, colours), NaIgesStructure.cpp (matrices, groups,
// subfigures, instances), NaIgesCurves.cpp (points and curves) and NaIgesSurfaces.cpp
// (surfaces and trims). Not for use elsewhere.

#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

class Na3DNurbsSurface;
class Na3DViewBlockRef;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewMaterial;
class Na3DViewNurbsSurface;
class NaExchangeAdditions;
class NaLoadMonitor;
class NaPolyLine;
struct NaIgesArc;

// The parameter fields of one entity: field 0 is the entity type, field k parameter k.
using NaIgesFields = std::vector<std::string>;

// A directory entry: field[k] for k = 1..20 (field[0] unused), the DE pointer it was read at,
// the status number with blanks as '0' and the entity label with its blanks.
struct NaIgesEntry {
    int field[21] = {};
    int pointer = 0;
    std::string status;
    std::string label;

    int type() const { return field[1]; }
    int form() const { return field[15]; }
    int colour() const { return field[13]; }
    int matrixPointer() const { return field[7]; }
    // How many parameter records the entity has.
    int parameterLineCount() const { return field[14]; }
};

// A curve piece: kind 0 a NURBS curve, 1 a polyline, 2 a segment.
struct NaIgesPiece {
    int kind = 0;
    Na3DNurbsCurve curve;
    std::shared_ptr<NaPolyLine> polyline;
    Na3DSegment segment;
};

// Figures made by one conversion until they are handed on: a failure part-way through the
// conversion deletes those already made.
struct NaIgesBatch {
    NaIgesBatch() = default;
    NaIgesBatch(const NaIgesBatch&) = delete;
    NaIgesBatch& operator=(const NaIgesBatch&) = delete;
    ~NaIgesBatch();
    // Hands the figures over (the batch is empty afterwards).
    std::vector<Na3DViewFigureBase*> take();
    std::vector<Na3DViewFigureBase*> figures;
};

// A trim of a surface: a model-space curve and a parameter-space curve, either may be missing.
struct NaIgesTrimPair {
    std::unique_ptr<Na3DNurbsCurve> model;
    std::unique_ptr<Na2DNurbsCurve> parameter;
};

// One boundary of a face, its trims in order.
using NaIgesLoop = std::vector<NaIgesTrimPair>;

// What the faces (143, 144) need to know of the surface read for them beyond its net.
struct NaIgesSurfaceForm {
    // The generatrix of a surface of revolution begins or ends on its axis (a sphere's poles).
    bool meetsAxis = false;
    // Per parameter direction (u, v): the file's parameter there is an angle (a revolution's, an
    // arc's), which the surface's rational spans follow only at their ends.
    bool angular[2] = {false, false};
};

// One subfigure definition (308): its member figures until a part takes them.
struct NaIgesSubfigure {
    std::vector<Na3DViewFigureBase*> figures;
    std::string name;
    int partIndex = -1;
    Na3DViewFigureBlock* part = nullptr;
};

// One subfigure instance (408), placed after the main pass.
struct NaIgesInstance {
    int subfigure = 0;
    int matrixPointer = 0;
    double x = 0, y = 0, z = 0;
    double scale = 1;
    Na3DViewBlockRef* figure = nullptr;
};

class NaIgesReadContext {
public:
    // Codes of the reader's exceptions.
    static constexpr int kStopped = 1;
    static constexpr int kBroken = 2;

    NaIgesReadContext(const QByteArray& data, NaExchangeAdditions& additions,
                      std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor);
    ~NaIgesReadContext();
    NaIgesReadContext(const NaIgesReadContext&) = delete;
    NaIgesReadContext& operator=(const NaIgesReadContext&) = delete;

    // The whole read (NaIgesReader.cpp).
    void read();

    [[noreturn]] static void broken();

    // ---- file layer (NaIgesReader.cpp) ----
    void scanRecords();
    // True for a DE pointer that names an entry of the D section.
    bool isEntity(int pointer) const;
    // The entry at a DE pointer (the broken-file error when it names none).
    void readEntry(int pointer, NaIgesEntry& entry);
    // The parameter data of an entry, split into fields.
    void readParameters(const NaIgesEntry& entry, NaIgesFields& fields);
    void readEntity(int pointer, NaIgesFields& fields, NaIgesEntry& entry);
    Na3DViewMaterial* colourMaterial(int colour);
    void convertEntity(const NaIgesEntry& entry, const NaIgesFields& fields,
                       std::vector<Na3DViewFigureBase*>& out);
    // convertEntity, and an entity of geometry that made no figure and told nothing counted as
    // left out, by its type.
    void convertCounted(const NaIgesEntry& entry, const NaIgesFields& fields,
                        std::vector<Na3DViewFigureBase*>& out);
    void checkStop();
    void reportProgress(std::int64_t position);

    // Parameter k as an integer or a real; an absent parameter is 0.
    static int integer(const NaIgesFields& fields, std::size_t k);
    static double real(const NaIgesFields& fields, std::size_t k);
    // The broken-file error unless the entity has at least n fields (type included); n is
    // computed by the caller in 64 bits.
    static void require(const NaIgesFields& fields, std::int64_t n);

    // ---- structure (NaIgesStructure.cpp) ----
    void readMatrices();
    const Na3DTMatrix* matrixOf(int pointer) const;
    std::wstring groupName(const NaIgesEntry& entry) const;
    void readGroup(const NaIgesEntry& entry, const NaIgesFields& fields);
    void readSubfigure(const NaIgesEntry& entry, const NaIgesFields& fields);
    void makeInstance(const NaIgesEntry& entry, const NaIgesFields& fields,
                      std::vector<Na3DViewFigureBase*>& out);
    void makePartsAndPlaceInstances();
    // The DE pointers whose figures a group has taken; the main pass does not convert them again.
    bool convertedForGroup(int pointer) const { return m_groupMembers.count(pointer) != 0; }
    void rememberConverted(int pointer, const std::vector<Na3DViewFigureBase*>& figures);

    // ---- points and curves (NaIgesCurves.cpp) ----
    void finishFigure(Na3DViewFigureBase* figure, int colour, const Na3DTMatrix* matrix,
                      std::vector<Na3DViewFigureBase*>& out);
    void makePointFigure(const NaIgesEntry& e, const NaIgesFields& f,
                         std::vector<Na3DViewFigureBase*>& out, int colour,
                         const Na3DTMatrix* matrix);
    void makeLineFigure(const NaIgesFields& f, std::vector<Na3DViewFigureBase*>& out, int colour,
                        const Na3DTMatrix* matrix);
    void makeArcFigure(const NaIgesFields& f, std::vector<Na3DViewFigureBase*>& out, int colour,
                       const Na3DTMatrix* matrix);
    void makePolyLineFigure(const NaIgesFields& f, int form,
                            std::vector<Na3DViewFigureBase*>& out, int colour,
                            const Na3DTMatrix* matrix);
    void makeCurveFigure(const NaIgesFields& f, std::vector<Na3DViewFigureBase*>& out, int colour,
                         const Na3DTMatrix* matrix);
    void makeCompositeFigures(const NaIgesEntry& e, const NaIgesFields& f,
                              std::vector<Na3DViewFigureBase*>& out);
    Na3DSegment parseLine(const NaIgesFields& f) const;
    // Mode 1 NURBS (into `curve`), mode 2 an arc (into `arc` parameters); false without geometry.
    bool parseArc(double tolerance, const NaIgesFields& f, Na3DNurbsCurve* curve,
                  NaIgesArc* arc) const;
    bool parseCopiousData(NaPolyLine& polyline, const NaIgesFields& f, int form) const;
    Na3DNurbsCurve parseBSplineCurve(const NaIgesFields& f) const;
    void collectCurvePieces(const NaIgesEntry& e, const NaIgesFields& f,
                            std::vector<NaIgesPiece>& pieces);
    void collectCompositePieces(const NaIgesFields& f, std::vector<NaIgesPiece>& pieces);
    // The curves of the entity at `pointer` (none for a pointer of 0), through its own matrix.
    std::vector<Na3DNurbsCurve> curvesOfEntity(int pointer);

    // ---- surfaces (NaIgesSurfaces.cpp) ----
    std::unique_ptr<Na3DNurbsSurface> parseBSplineSurface(const NaIgesFields& f) const;
    void makeSurfaceFigure(const NaIgesFields& f, std::vector<Na3DViewFigureBase*>& out,
                           int colour, const Na3DTMatrix* matrix);
    std::unique_ptr<Na3DNurbsSurface> parseRuledSurface(const NaIgesFields& f);
    std::unique_ptr<Na3DNurbsSurface> parseRevolutionSurface(const NaIgesFields& f,
                                                             int perQuarter = 1,
                                                             NaIgesSurfaceForm* form = nullptr);
    void parseBoundary(std::vector<NaIgesTrimPair>& pairs, const NaIgesFields& f);
    void parseCurveOnSurface(const NaIgesFields& f, std::vector<NaIgesTrimPair>& pairs,
                             bool modelOnly = false);
    std::unique_ptr<Na3DNurbsSurface> planarFace(const NaIgesEntry& entry, const NaIgesFields& f,
                                                 std::vector<NaIgesLoop>& loops);
    Na3DViewNurbsSurface* makeFace(const NaIgesEntry& face, int surfacePointer, int surfaceType,
                                   std::unique_ptr<Na3DNurbsSurface> surface,
                                   const NaIgesSurfaceForm& form, std::vector<NaIgesLoop>& loops);
    void makeBoundedSurface(const NaIgesEntry& e, const NaIgesFields& f,
                            std::vector<Na3DViewFigureBase*>& out);
    void makeTrimmedSurface(const NaIgesEntry& e, const NaIgesFields& f,
                            std::vector<Na3DViewFigureBase*>& out);
    // The surface of the entity at `pointer` for a 143 (118 not accepted) or a 144, through the
    // entity's own matrix; null when there is none. A surface of revolution is made of spans of
    // a quarter turn divided by `perQuarter`. `form`, when given, receives what the faces need
    // to know of the surface.
    std::unique_ptr<Na3DNurbsSurface> surfaceOfEntity(int pointer, bool acceptRuled,
                                                      int perQuarter = 1,
                                                      NaIgesSurfaceForm* form = nullptr);
    // The type of the entity at a DE pointer, 0 for a pointer of 0.
    int entityType(int pointer);

    // ---- what is left out (NaIgesReader.cpp) ----
    // One more entity of `kind` (its words) the read left out.
    void leftOut(const std::wstring& kind);
    // A face (143, 144) over a surface of a type this reader does not take.
    void leftOutFace(int faceType, int surfaceType);
    // The kinds left out with their counts, in the order first met.
    const std::vector<std::pair<std::wstring, int>>& leftOutKinds() const { return m_leftOut; }

    // ---- state ----
    double resolution() const { return m_resolution; }
    int surfaceCount = 0;

private:
    std::string record(int index) const;
    void parseGlobal(const std::string& global);
    void mainPass();

    const QByteArray& m_data;
    NaExchangeAdditions& m_additions;
    std::vector<Na3DViewFigureBase*>& m_list;
    NaLoadMonitor& m_monitor;

    // Line-offset table: byte offset and length (at most 80) of every record.
    std::vector<std::int64_t> m_offsets;
    std::vector<int> m_lengths;
    // First record index of S, G, D, P, T, and the record count (the end of T).
    int m_start[5] = {0, 0, 0, 0, 0};
    int m_end[5] = {0, 0, 0, 0, 0};
    char m_parameterDelimiter = ',';
    char m_recordDelimiter = ';';
    double m_resolution = 1e-6;
    std::int64_t m_nextProgress = 0;

    // Matrices (124) by DE pointer: composed, in directory order.
    std::map<int, int> m_matrixIndex;
    std::vector<Na3DTMatrix> m_matrices;

    std::map<int, NaIgesSubfigure> m_subfigures;
    std::vector<NaIgesInstance> m_instances;
    // Figures the main pass made per DE pointer, and the pointers groups converted themselves.
    std::map<int, std::vector<Na3DViewFigureBase*>> m_converted;
    std::set<int> m_groupMembers;
    std::vector<std::pair<std::wstring, int>> m_leftOut;
    std::map<std::wstring, std::size_t> m_leftOutIndex;
    int m_leftOutTotal = 0;
};

// A circular arc of a 100 in its definition plane.
struct NaIgesArc {
    double zt = 0;
    double cx = 0, cy = 0;
    double radius = 0;
    double start = 0, end = 0;  // angles, radians
};
