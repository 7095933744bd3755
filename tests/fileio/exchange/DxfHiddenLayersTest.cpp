// The DXF export of hidden figures: the layer of a group whose figures are all hidden is written
// off, so that the drawing opens with them hidden, here and in an independent library.
#include <gtest/gtest.h>

#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/Na3DViewSegment.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/Na3DSegment.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace dxf_hidden_layers_test_file {

namespace {

// A segment at height z in `group` (none for null), shown or hidden.
void addSegment(CTalvixDoc& doc, Na3DViewFigureGroup* group, double z, bool shown) {
    auto* f = new Na3DViewSegment(Na3DSegment({0, 0, z}, {1, 0, z}), doc.m_materials[0]);
    f->m_shown = shown;
    doc.m_figures.push_back(f);
    if (group) group->addFigure(f, nullptr);
}

Na3DViewFigureGroup* addGroup(CTalvixDoc& doc, const wchar_t* name) {
    auto* g = new Na3DViewFigureGroup(name, 0);
    doc.m_groups.push_back(g);
    return g;
}

QByteArray exported(CTalvixDoc& doc) {
    NaDxfWriter dxf;
    naWriteDxfDocument(dxf, doc);
    return dxf.bytes();
}

}  // namespace

// A group of hidden figures only (with a name in the legacy code page), a group of a shown and a
// hidden one, a shown group: read back, the figures of the first are hidden and every other is
// shown (the layer of the mixed group stays on); the independent library finds the drawing
// sound and that layer off. A drawing without such a group has no layer table.
TEST(DxfHiddenLayers, TheLayerOfAGroupOfHiddenFiguresIsWrittenOff) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* hidden = addGroup(doc, L"隠し線");
    Na3DViewFigureGroup* mixed = addGroup(doc, L"Mixed");
    Na3DViewFigureGroup* shown = addGroup(doc, L"Shown");
    addSegment(doc, hidden, 1, false);
    addSegment(doc, mixed, 2, true);
    addSegment(doc, hidden, 3, false);
    addSegment(doc, mixed, 4, false);
    addSegment(doc, shown, 5, true);
    const QByteArray bytes = exported(doc);

    CTalvixDoc back;
    const NaDxfReadResult r = readDxfBytes(bytes, back);
    ASSERT_EQ(r.figures.size(), 5u);
    std::vector<bool> shownBack;
    for (const Na3DViewFigureBase* f : r.figures) shownBack.push_back(f->m_shown);
    EXPECT_EQ(shownBack, (std::vector<bool>{false, true, false, true, true}));
    ASSERT_EQ(r.items.groups().size(), 3u);
    EXPECT_EQ(r.items.groups()[0]->m_name, L"隠し線");

    const EzdxfRun run =
        runEzdxf(bytes,
                 "import sys, ezdxf\n"
                 "d = ezdxf.readfile(sys.argv[1])\n"
                 "a = d.audit()\n"
                 "print('audit', len(a.errors), len(a.fixes))\n"
                 "for name in ('隠し線', 'Mixed', 'Shown'):\n"
                 "    off = d.layers.has_entry(name) and d.layers.get(name).is_off()\n"
                 "    print(name, 'off' if off else 'on')\n");
    if (run.available) {
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.lines, (QStringList{QStringLiteral("audit 0 0"), QStringLiteral("隠し線 off"),
                                          QStringLiteral("Mixed on"), QStringLiteral("Shown on")}));
    }

    for (Na3DViewFigureBase* f : doc.m_figures) f->m_shown = true;
    EXPECT_FALSE(exported(doc).contains("TABLES"));
    if (!run.available)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library's reading of the layers did not run";
}

}  // namespace dxf_hidden_layers_test_file
