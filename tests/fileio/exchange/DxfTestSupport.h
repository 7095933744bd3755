#pragma once

#include <QBuffer>
#include <QByteArray>
#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

// DXF text built pair by pair ("code", then value, LF line ends unless told otherwise).
class DxfText {
public:
    DxfText& pair(int code, const std::string& value) {
        m_bytes += QByteArray::number(code) + m_eol + QByteArray::fromStdString(value) + m_eol;
        return *this;
    }
    DxfText& pair(int code, double value) { return pair(code, number(value)); }
    DxfText& entity(const char* type) { return pair(0, type); }
    DxfText& point(int code, double x, double y, double z) {
        return pair(code, x).pair(code + 10, y).pair(code + 20, z);
    }
    DxfText& section(const char* name) { return pair(0, "SECTION").pair(2, name); }
    DxfText& endSection() { return pair(0, "ENDSEC"); }
    DxfText& end() { return pair(0, "EOF"); }
    DxfText& crlf() {
        m_eol = "\r\n";
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    static std::string number(double v) { return QByteArray::number(v, 'g', 17).toStdString(); }
    QByteArray m_bytes;
    QByteArray m_eol = "\n";
};

// A monitor that answers the arc question with a fixed choice and counts the questions.
struct DxfMonitor : NaLoadMonitor {
    NaArcImportChoice answer;
    int asked = 0;
    bool stop = false;
    std::vector<std::wstring> texts;
    bool askArcImport(NaArcImportChoice& choice) override {
        ++asked;
        choice = answer;
        return true;
    }
    bool stopRequested() const override { return stop; }
    void setSubText(const std::wstring& t) override { texts.push_back(t); }
};

// Reads `bytes` as a DXF file merged into `doc` (its groups and materials count).
inline NaDxfReadResult readDxfBytes(const QByteArray& bytes, CTalvixDoc& doc,
                                    NaLoadMonitor& monitor) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    NaDxfReadContext context;
    context.groups = doc.m_groups;
    context.materials = doc.m_materials;
    context.defaultMaterial = doc.m_materials.front();
    return naReadDxf(buffer, bytes.size(), doc, context, monitor);
}

inline NaDxfReadResult readDxfBytes(const QByteArray& bytes, CTalvixDoc& doc) {
    DxfMonitor monitor;
    return readDxfBytes(bytes, doc, monitor);
}

// The figures of a read of the given types.
inline std::vector<Na3DViewFigureBase*> figuresOfType(const NaDxfReadResult& r, int type) {
    std::vector<Na3DViewFigureBase*> out;
    for (Na3DViewFigureBase* f : r.figures)
        if (f->getType() == type) out.push_back(f);
    return out;
}

// A text figure of height 2 at `at`.
inline Na3DViewTextFigure* textFigure(const std::wstring& content, const Na3DPoint& at,
                                      Na3DViewMaterial* m) {
    auto* text = new NaTextFigure();
    text->text = content;
    text->updateSize();
    text->setHeight(2.0);
    text->setPosition(at);
    auto* figure = new Na3DViewTextFigure();
    figure->setGeometry(text);
    figure->setMaterial(m);
    return figure;
}

// A closed box x0..x0 + w, 0..3, 0..4 of 12 triangles as a mesh figure.
inline Na3DViewTPolyMesh* boxMesh(Na3DViewMaterial* m, double x0 = 0, double w = 2) {
    const Na3DPoint p[8] = {{x0, 0, 0}, {x0 + w, 0, 0}, {x0 + w, 3, 0}, {x0, 3, 0},
                            {x0, 0, 4}, {x0 + w, 0, 4}, {x0 + w, 3, 4}, {x0, 3, 4}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    auto* solid = new NaTPolyMesh;
    for (const auto& k : f) solid->addTriangle(Na3DTriangle(p[k[0]], p[k[1]], p[k[2]]), 0);
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setMaterial(m);
    mesh->setGeometry(solid);
    return mesh;
}

// A mesh figure of `triangles` triangles side by side along x, without a material.
inline Na3DViewTPolyMesh* stripMesh(int triangles) {
    auto* solid = new NaTPolyMesh;
    for (int i = 0; i < triangles; ++i)
        solid->addTriangle(Na3DTriangle({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}), 0);
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    return mesh;
}
