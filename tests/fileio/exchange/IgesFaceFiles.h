#pragma once

// Faces of boundary-representation models laid out entity by entity for the IGES tests, read
// through the reader, and drawn.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/IgesTestFile.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DPoint.h"

namespace iges_face_files {

inline constexpr double kFullTurn = 2 * 3.14159265358979323846;

// Entities referred to by others: physically dependent.
inline constexpr const char* kDependent = "00010000";

inline std::string numbers(std::initializer_list<double> values) {
    std::string s;
    char b[40];
    for (double v : values) {
        std::snprintf(b, sizeof b, "%.17g", v);
        s += (s.empty() ? "" : ",") + std::string(b);
    }
    return s;
}

// A file built entity by entity; add() gives the new entity's DE pointer.
struct IgesBuilder {
    std::vector<IgesEntity> entities;
    int add(int type, const std::string& params, int matrix = 0, const char* status = kDependent) {
        entities.push_back({type, params, 0, 0, matrix, status});
        return static_cast<int>(2 * entities.size() - 1);
    }
    int line(double x0, double y0, double z0, double x1, double y1, double z1) {
        return add(110, numbers({x0, y0, z0, x1, y1, z1}));
    }
    int composite(const std::vector<int>& members) {
        std::string s = std::to_string(members.size());
        for (int m : members) s += "," + std::to_string(m);
        return add(102, s);
    }
    // A curve on a surface: B the parameter-space curve, C the model-space one (0 for none).
    int onSurface(int surface, int b, int c) {
        return add(142, "0," + std::to_string(surface) + "," + std::to_string(b) + "," +
                            std::to_string(c) + ",1");
    }
    int trimmed(int surface, int outer, const std::vector<int>& inner) {
        std::string s = std::to_string(surface) + (outer ? ",1," : ",0,") +
                        std::to_string(inner.size()) + "," + std::to_string(outer);
        for (int k : inner) s += "," + std::to_string(k);
        return add(144, s, 0, "00000000");
    }
};

// A sphere of radius r about the origin as kernels write it: a half circle from -90° to 90°
// (defined in its XY plane, turned into the XZ plane by its matrix) revolved a whole turn about
// z. In the surface's parameters u is the latitude, from -pi/2 to pi/2, and v the longitude,
// from 0 to 2pi: the seam is v = 0 and v = 2pi, the poles u = -pi/2 and u = pi/2.
inline int sphere(IgesBuilder& b, double r) {
    const int axis = b.line(0, 0, 0, 0, 0, 1);
    const int toXz = b.add(124, "1,0,0,0,0,0,-1,0,0,1,0,0");
    const int arc = b.add(100, numbers({0, 0, 0, 0, -r, 0, r}), toXz);
    return b.add(120,
                 std::to_string(axis) + "," + std::to_string(arc) + ",0," + numbers({kFullTurn}));
}

// A file read by the IGES reader into figures of a document of their own.
struct Read {
    CTalvixDoc doc;
    std::unique_ptr<NaExchangeAdditions> additions;
    std::vector<Na3DViewFigureBase*> list;
    NaIgesReadResult result;

    explicit Read(const std::vector<IgesEntity>& entities) {
        additions = std::make_unique<NaExchangeAdditions>(doc);
        NaLoadMonitor monitor;
        result =
            naReadIges(QByteArray::fromStdString(igesFile(entities)), *additions, list, monitor);
    }
    ~Read() {
        for (Na3DViewFigureBase* f : list) delete f;
    }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    std::string message() const { return QString::fromStdWString(result.message).toStdString(); }
};

// The triangles of a surface figure drawn with 16 divisions a span, whose chords leave out less
// than half a percent of a sphere's area (the default 8 leave out about one).
inline constexpr int kDrawnDivisions = 16;
struct Drawn {
    double area = 0;
    int triangles = 0;
    std::vector<Na3DPoint> vertices;  // three a triangle
};
inline Drawn drawnOf(Na3DViewNurbsSurface& f) {
    f.m_divisions = kDrawnDivisions;
    f.updateTessellation();
    Drawn d;
    for (int k = 0; k < f.getTriangleCount(); ++k) {
        if (!f.isTriangleValid(k)) continue;
        Na3DPoint p[3], n[3];
        f.getTriangle(p, n, k);
        d.area += crossProduct(p[1] - p[0], p[2] - p[0]).length() / 2;
        ++d.triangles;
        d.vertices.insert(d.vertices.end(), p, p + 3);
    }
    return d;
}

}  // namespace iges_face_files
