// The layer names the DXF export writes for group names the format does not allow, or that
// other readers would take for another group's.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfLayerNames.h"
#include "foundation/Na3DSegment.h"
#include "mesh/NaPolyLine.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace dxf_layer_names_test_file {

namespace {

struct GroupedDocument {
    CTalvixDoc doc;
    Na3DViewFigureGroup* group(const std::wstring& name) {
        auto* g = new Na3DViewFigureGroup(name, 0);
        doc.m_groups.push_back(g);
        return g;
    }
    void add(Na3DViewFigureBase* f, Na3DViewFigureGroup* g) {
        if (g) g->addFigure(f, nullptr);
        doc.m_figures.push_back(f);
    }
};

// The layer (8) of every record of a written file, the record's type with it, in order.
std::vector<std::pair<QByteArray, QByteArray>> recordLayers(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    std::vector<std::pair<QByteArray, QByteArray>> out;
    QByteArray type;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1].chopped(1);
        if (code == 0) type = value;
        if (code == 8) out.emplace_back(type, value);
    }
    return out;
}

}  // namespace

// A group's name becomes a layer name the format allows: the characters it forbids replaced,
// and so those the file's code page lacks, which would need an escape (Japanese names keep
// theirs), apart from every other layer as readers compare names (without regard to case, "0"
// being the figures without a group), names that need no change kept, one name for the group
// throughout.
TEST(DxfLayerNames, EveryGroupGetsALayerNameOfItsOwnThatTheFormatAllows) {
    const struct {
        std::vector<std::wstring> groups;  // in the order the file meets them
        std::vector<std::wstring> layers;
    } cases[] = {
        {{L"Walls", L"日本語", L"it's", L"a b"}, {L"Walls", L"日本語", L"it's", L"a b"}},
        {{L"x<>/\\\":;?*|=`,y"}, {L"x_____________y"}},
        {{L"tab\there", L"line\nbreak"}, {L"tab_here", L"line_break"}},
        {{L""}, {L"_"}},
        {{L"0"}, {L"0_2"}},
        // Replaced names that meet another layer's name, whichever comes first.
        {{L"a/b", L"a_b"}, {L"a_b_2", L"a_b"}},
        {{L"a_b", L"a/b", L"a?b", L"a_b_2"}, {L"a_b", L"a_b_3", L"a_b_4", L"a_b_2"}},
        // Names equal but for case, and equal names of two groups.
        {{L"Floor", L"FLOOR", L"floor"}, {L"Floor", L"FLOOR_2", L"floor_3"}},
        {{L"Same", L"Same"}, {L"Same", L"Same_2"}},
        // Outside the code page: a German umlaut, an emoji beyond U+FFFF, the yen sign, which
        // the code page would write as a backslash; the Japanese and the plus-minus sign stay.
        {{L"Plankopf Linien dünn", L"😀 Smile", L"¥100", L"平面図 ±"},
         {L"Plankopf Linien d_nn", L"_ Smile", L"_100", L"平面図 ±"}},
        {{L"Maße", L"Ma_e"}, {L"Ma_e_2", L"Ma_e"}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Na3DViewFigureGroup>> owned;
        std::vector<const Na3DViewFigureGroup*> groups;
        for (const std::wstring& name : c.groups) {
            owned.push_back(std::make_unique<Na3DViewFigureGroup>(name, 0));
            groups.push_back(owned.back().get());
        }
        NaDxfLayerNames names(groups);
        std::vector<std::pair<std::wstring, std::wstring>> changed;
        for (size_t i = 0; i < groups.size(); ++i) {
            const QString what = QString::fromStdWString(c.groups[i]);
            EXPECT_EQ(names.layerOf(groups[i]), c.layers[i]) << what.toStdString();
            // Asked again, the same.
            EXPECT_EQ(names.layerOf(groups[i]), c.layers[i]) << what.toStdString();
            if (c.layers[i] != c.groups[i]) changed.emplace_back(c.groups[i], c.layers[i]);
        }
        EXPECT_EQ(names.layerOf(nullptr), L"0");
        EXPECT_EQ(names.changed(), changed);
    }
}

// Written, every record of a group's figures (the vertices and the end of a polyline too)
// carries the group's one layer name, the layers stay apart when read back, and the note after
// the export names each change.
TEST(DxfLayerNames, TheExportWritesThemAndSaysWhatItChanged) {
    GroupedDocument d;
    Na3DViewFigureGroup* slash = d.group(L"a/b");
    Na3DViewFigureGroup* plain = d.group(L"a_b");
    Na3DViewFigureGroup* zero = d.group(L"0");
    Na3DViewFigureGroup* upper = d.group(L"FLOOR");
    Na3DViewFigureGroup* unused = d.group(L"un:used");
    (void)unused;
    Na3DViewMaterial* m = d.doc.m_materials.front();
    d.add(new Na3DViewPoint(Na3DPoint(1, 0, 0), m), slash);
    NaPolyLine line;
    line.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 1}), 0);
    line.addSegment(Na3DSegment({1, 0, 1}, {1, 1, 0}), 0);
    d.add(new Na3DViewPolyLine(line, m), slash);
    d.add(new Na3DViewPoint(Na3DPoint(2, 0, 0), m), plain);
    d.add(new Na3DViewPoint(Na3DPoint(3, 0, 0), m), zero);
    d.add(new Na3DViewPoint(Na3DPoint(4, 0, 0), m), nullptr);
    d.add(new Na3DViewPoint(Na3DPoint(5, 0, 0), m), upper);
    d.add(new Na3DViewPoint(Na3DPoint(6, 0, 0), m), d.group(L"Floor"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layers.dxf"));
    std::wstring message;
    ASSERT_TRUE(naExportDxfFile(path, d.doc, message));
    EXPECT_EQ(message,
              L"次のグループ名は、DXFの画層名に使えない文字を含むか、ほかの画層名と重なるため、"
              L"変えて書き出しました。\na/b → a_b_2\n0 → 0_2\nFloor → Floor_2");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    using Records = std::vector<std::pair<QByteArray, QByteArray>>;
    const Records expected = {{"POINT", "a_b_2"},  {"POLYLINE", "a_b_2"}, {"VERTEX", "a_b_2"},
                              {"VERTEX", "a_b_2"}, {"VERTEX", "a_b_2"},   {"SEQEND", "a_b_2"},
                              {"POINT", "a_b"},    {"POINT", "0_2"},      {"POINT", "0"},
                              {"POINT", "FLOOR"},  {"POINT", "Floor_2"}};
    EXPECT_EQ(recordLayers(bytes), expected);

    // Read back, each group is a layer of its own; the figure without one joins none.
    CTalvixDoc back;
    NaDxfReadResult r = readDxfBytes(bytes, back);
    ASSERT_EQ(r.figures.size(), 7u);
    std::vector<std::wstring> groups;
    for (Na3DViewFigureGroup* g : r.items.groups()) groups.push_back(g->m_name);
    EXPECT_EQ(groups, (std::vector<std::wstring>{L"a_b_2", L"a_b", L"0_2", L"FLOOR", L"Floor_2"}));
    EXPECT_EQ(r.items.memberships().size(), 6u);

    // Nothing to change, nothing said.
    GroupedDocument fine;
    fine.add(new Na3DViewPoint(Na3DPoint(1, 0, 0), fine.doc.m_materials.front()),
             fine.group(L"Walls"));
    ASSERT_TRUE(naExportDxfFile(path, fine.doc, message));
    EXPECT_EQ(message, L"");
}

}  // namespace dxf_layer_names_test_file
