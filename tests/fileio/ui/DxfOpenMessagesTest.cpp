// What the user is told after opening or merging a drawing: a drawing with nothing readable, one
// in the binary form, and one whose entities were partly passed over.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewPoint.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfReader.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "fileio/ui/NaLoadingFrame.h"

using namespace exchange_session;

namespace {

// A document of one point of its own, modified, to see that a refused file leaves it alone.
void dxfKeepOwnPoint(CTalvixDoc& doc) {
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.front()));
    doc.m_modified = true;
}

}  // namespace

TEST(DxfOpenMessages, ADrawingWithNothingReadableOrInBinaryIsToldAndLeavesTheDocument) {
    QTemporaryDir dir;
    DxfText empty;
    empty.section("ENTITIES").endSection().end();
    // Layers but no entity: its groups do not come in either.
    DxfText layersOnly;
    layersOnly.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").entity("LAYER").pair(2, "L");
    layersOnly.pair(0, "ENDTAB").endSection().section("ENTITIES").endSection().end();
    DxfText unreadable;
    unreadable.section("ENTITIES")
        .entity("MTEXT")
        .entity("HATCH")
        .entity("MTEXT")
        .endSection()
        .end();
    // Only paper space: nothing of the model to open.
    DxfText paperOnly;
    paperOnly.section("ENTITIES").entity("LINE").pair(67, "1").point(11, 420, 297, 0);
    paperOnly.endSection().end();
    NaDxfReadNotes paperNotes;
    paperNotes.paperSpace = 1;
    const struct {
        const char* name;
        QByteArray bytes;
        std::wstring message;
    } cases[] = {
        {"empty.dxf", empty.bytes(), naDxfNothingReadableMessage()},
        {"layers.dxf", layersOnly.bytes(), naDxfNothingReadableMessage()},
        {"unreadable.dxf", unreadable.bytes(),
         naDxfNothingReadableMessage() + L"\n" +
             naDxfSkippedKindsMessage({{L"MTEXT", 2}, {L"HATCH", 1}})},
        {"paper.dxf", paperOnly.bytes(),
         naDxfNothingReadableMessage() + L"\n" + naDxfSkippedKindsMessage({}, paperNotes)},
        {"binary.dxf", QByteArray("AutoCAD Binary DXF\r\n\x1a\0\x00\x00", 24),
         naDxfBinaryFileMessage()},
    };
    for (const auto& c : cases) {
        CTalvixDoc doc;
        dxfKeepOwnPoint(doc);
        Messages messages;
        const QString path = writeFile(dir, QString::fromLatin1(c.name), c.bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false))
            << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_groups.empty()) << c.name;
        EXPECT_TRUE(doc.m_modified) << c.name;
        messages.texts.clear();
        EXPECT_FALSE(naInsertFile(doc, path)) << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_history.empty()) << c.name;
    }
}

TEST(DxfOpenMessages, WhatWasPassedOverIsToldOnceAndWhatWasReadIsKept) {
    QTemporaryDir dir;
    DxfText dxf;
    dxf.section("ENTITIES");
    dxf.entity("DIMENSION").entity("POINT").pair(8, "L").point(10, 1, 2, 3);
    dxf.entity("DIMENSION").entity("ELLIPSE").entity("LINE").point(11, 1, 0, 0);
    dxf.endSection().end();
    const std::wstring told = naDxfSkippedKindsMessage({{L"DIMENSION", 2}, {L"ELLIPSE", 1}});
    const QString path = writeFile(dir, QStringLiteral("partly.dxf"), dxf.bytes());
    CTalvixDoc doc;
    dxfKeepOwnPoint(doc);
    Messages messages;
    ASSERT_TRUE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false));
    EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(told)});
    ASSERT_EQ(doc.m_figures.size(), 2u);
    ASSERT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getGroup(), doc.m_groups[0]);
    // Merged into the document: the same words, once, and the figures join it as one step.
    messages.texts.clear();
    ASSERT_TRUE(naInsertFile(doc, path));
    EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(told)});
    EXPECT_EQ(doc.m_figures.size(), 4u);
    EXPECT_EQ(doc.m_history.size(), 1u);
}

// A drawing whose only losses are the notes (paper space, an array insert, a cycle of parts cut)
// opens with what it holds, and the notes are told once, as the kinds passed over are.
TEST(DxfOpenMessages, ADrawingWithNotesOnlyOpensAndTellsThem) {
    QTemporaryDir dir;
    DxfText dxf;
    dxf.section("BLOCKS");
    dxf.entity("BLOCK").pair(2, "A").entity("POINT").entity("INSERT").pair(2, "B").entity("ENDBLK");
    dxf.entity("BLOCK").pair(2, "B").entity("POINT").entity("INSERT").pair(2, "A").entity("ENDBLK");
    dxf.endSection().section("ENTITIES");
    dxf.entity("INSERT").pair(2, "A").pair(70, "5").pair(71, "5").pair(44, 2.0).pair(45, 2.0);
    dxf.entity("TEXT").pair(67, "1").pair(1, "Title");
    dxf.endSection().end();
    NaDxfReadNotes notes;
    notes.paperSpace = 1;
    notes.arrayInserts = 1;
    notes.cycleCuts = 1;
    const std::wstring told = naDxfSkippedKindsMessage({}, notes);
    EXPECT_EQ(told,
              L"次の種類の図形は読み込めないため、読み飛ばしました。\nペーパー空間の図形：1個\n"
              L"パーツを配列で並べる挿入1個は、それぞれ最初の1つだけを読み込みました。\n"
              L"パーツが自分自身を含むように挿入されていたため、循環を作る挿入1個を外しました。");
    const QString path = writeFile(dir, QStringLiteral("notes.dxf"), dxf.bytes());
    CTalvixDoc doc;
    dxfKeepOwnPoint(doc);
    Messages messages;
    ASSERT_TRUE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false));
    EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(told)});
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getType(), kFigPartReference);
    EXPECT_EQ(doc.m_parts.size(), 2u);
}
