// The smallest files of what other programs write at the edges of their formats, opened as the
// user opens them and written back as a DXF drawing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/PeerReader.h"
#include "foundation/NaLegacyText.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace edge_files_test_file {

namespace {

// The entity records of the ENTITIES section of a drawing we wrote, as "TYPE|layer" (the vertices
// and ends of polylines left out).
QStringList entityRecords(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    QStringList out;
    bool inEntities = false;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1].chopped(1);
        if (code == 2 && value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (code == 0 && value == "ENDSEC") break;
        if (code == 0 && value != "VERTEX" && value != "SEQEND")
            out << QString::fromLatin1(value) + QLatin1Char('|');
        if (code == 8 && !out.isEmpty() && out.back().endsWith(QLatin1Char('|')))
            out.back() += QString::fromStdWString(naLegacyToWide(value.toStdString()));
    }
    return out;
}

}  // namespace

// Each file opens as other programs open it, with the note it calls for: a value too small for a
// double is 0 (STL, CSV), a normal that is no number and words after the keywords are passed
// over (STL), a coordinate "nan" is told as a value that is no number (DXF). What the export
// cannot write it tells (a polyline whose points coincide), and a layer name keeps no character
// the file's code page lacks. The drawing written holds what it should, and an independent
// library's audit finds nothing wrong with it.
TEST(EdgeFiles, OpenAsOtherProgramsOpenThemAndWriteBackClean) {
    const QByteArray facetEnd = "endloop\nendfacet\nendsolid\n";
    const QByteArray entities = "0\nSECTION\n2\nENTITIES\n";
    const QByteArray line = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
    const QByteArray end = "0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* file;  // its extension gives the format
        QByteArray bytes;
        size_t figures;         // read
        std::wstring opened;    // the message after the open
        std::wstring exported;  // the note after the export
        QStringList written;    // the entity records of the export
    } cases[] = {
        {"underflow.stl",
         "solid\nfacet normal 0 0 1\nouter loop\nvertex 1e-400 0 0\nvertex 1 0 0\nvertex 0 1 0\n" +
             facetEnd,
         1,
         L"",
         L"",
         {QStringLiteral("3DFACE|0")}},
        {"slicer.stl",
         "solid\nfacet normal +inf -inf weirdvalue\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
         "vertex 0 1 0\nendloop weird\nendfacet words\nendsolid\n",
         1,
         L"",
         L"",
         {QStringLiteral("3DFACE|0")}},
        {"underflow.csv",
         "1e-400,0,-2e-324\n1,2,3\n",
         2,
         L"",
         L"",
         {QStringLiteral("POINT|0"), QStringLiteral("POINT|0")}},
        {"nan.dxf",
         entities + "0\nLINE\n8\n0\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n" + line + end,
         1,
         L"数値として読めない値を含む図形1個は、読み込みませんでした。",
         L"",
         {QStringLiteral("LINE|0")}},
        {"coincident.dxf",
         entities + "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n5\n20\n5\n10\n5\n20\n5\n" + line + end,
         2,
         L"",
         L"点が重なって長さのないポリライン1個は書き出されていません。",
         {QStringLiteral("LINE|0")}},
        {"german.dxf",
         "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\n"
         "ENDSEC\n" +
             entities + QByteArray(line).replace("8\n0\n", "8\nPlankopf Linien d\xFCnn\n") + end,
         1,
         L"",
         L"次のグループ名は、DXFの画層名に使えない文字を含むか、ほかの画層名と重なるため、"
         L"変えて書き出しました。\nPlankopf Linien dünn → Plankopf Linien d_nn",
         {QStringLiteral("LINE|Plankopf Linien d_nn")}},
    };
    QTemporaryDir dir;
    bool audited = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        CTalvixDoc doc;
        NaLoadMonitor monitor;
        std::vector<Na3DViewFigureBase*> figures;
        NaExchangeReadResult r =
            naReadExchangeFile(doc, path, naExchangeKindOf(path), figures, monitor);
        EXPECT_EQ(r.message, c.opened);
        ASSERT_EQ(figures.size(), c.figures);
        r.items.commit();
        doc.m_figures.insert(doc.m_figures.end(), figures.begin(), figures.end());

        const QString back = dir.filePath(QStringLiteral("back.dxf"));
        std::wstring note;
        ASSERT_TRUE(naExportDxfFile(back, doc, note));
        EXPECT_EQ(note, c.exported);
        QFile written(back);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_EQ(entityRecords(bytes), c.written);

        // The layer names as they stand in the file: an escape would show as one.
        const EzdxfRun run = runEzdxf(bytes,
                                      "import sys, ezdxf\n"
                                      "d = ezdxf.readfile(sys.argv[1])\n"
                                      "a = d.audit()\n"
                                      "print('audit', len(a.errors), len(a.fixes))\n"
                                      "for e in a.errors + a.fixes: print(e.message)\n"
                                      "for e in d.modelspace(): print(e.dxftype(), e.dxf.layer, "
                                      "sep='|')\n");
        if (!run.available) continue;
        audited = true;
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.lines, QStringList{QStringLiteral("audit 0 0")} + c.written);
    }
    if (!audited)
        GTEST_SKIP() << "ezdxf (Debian package python3-ezdxf) is not installed: the independent "
                        "library's audit of the written drawings did not run";
}

}  // namespace edge_files_test_file
