/*
 * Builds a small document in memory and checks the CSV text returned for three command ids, with
 * one CRLF-ended row of coordinates per shown point, segment or triangular face.
 */
#include <gtest/gtest.h>

#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/ui/NaCsvExportCommands.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

TEST(CsvExport, ShownFiguresOfTheCommandsKinds) {
    CTalvixDoc doc;
    Na3DViewMaterial* m = doc.m_materials.front();
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1.5, -2, 0.25), m));
    auto* hidden = new Na3DViewPoint(Na3DPoint(9, 9, 9), m);
    hidden->m_shown = false;
    doc.m_figures.push_back(hidden);
    doc.m_figures.push_back(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1.0 / 3, 0, 0}), m));
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), m));
    auto* mesh = new Na3DViewTPolyMesh;
    auto* solid = new NaTPolyMesh;
    solid->addTriangle(Na3DTriangle({0, 0, 1}, {1, 0, 1}, {1, 1, 1}), 0);
    solid->addTriangle(Na3DTriangle({0, 0, 1}, {1, 1, 1}, {0, 1, 1}), 0);
    solid->lock();
    mesh->setGeometry(solid);
    doc.m_figures.push_back(mesh);

    EXPECT_EQ(naCsvExportText(doc, 32816), QByteArray("1.5,-2,0.25\r\n"));
    // 1.0 / 3 has no finite decimal form, so this row pins the output to ten digits.
    EXPECT_EQ(naCsvExportText(doc, 32817), QByteArray("0,0,0,0.3333333333,0,0\r\n"));
    const QByteArray faces = naCsvExportText(doc, 32818);
    // One row from the triangle figure plus two from the mesh, in figure order; the last row is
    // counted but its text is not compared.
    EXPECT_EQ(faces.count("\r\n"), 3);
    EXPECT_TRUE(faces.startsWith("0,0,0,1,0,0,0,1,0\r\n0,0,1,1,0,1,1,1,1\r\n"));
    // Swapping which point is shown must swap the row, so visibility has to be read on every call.
    hidden->m_shown = true;
    doc.m_figures[0]->m_shown = false;
    EXPECT_EQ(naCsvExportText(doc, 32816), QByteArray("9,9,9\r\n"));
}
