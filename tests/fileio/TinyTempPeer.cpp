// The program of the tiny-temporary-folder test (NativeTinyTempTest.cpp): started by the test
// program with "--tiny-temp-peer <temporary folder> <work folder>" inside a mount namespace whose
// temporary folder is a small file system, it runs the application on a large document, saves
// it through the menu into the work folder, writes an auto-save copy, and ends the way the
// desktop ends it, keeping a recovery copy. What happened goes into <work folder>/report.txt.
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "NativeTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"

namespace {

// "<bytes> <triangles read back>" of a written document, or "missing".
QString describe(const QString& path) {
    if (!QFileInfo::exists(path)) return QStringLiteral("missing");
    CTalvixDoc back;
    size_t triangles = 0;
    if (nt::openInto(back, path.toStdWString()) && back.m_figures.size() == 1)
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(back.m_figures[0]))
            triangles = m->getTriangleCount();
    return QStringLiteral("%1 %2").arg(QFileInfo(path).size()).arg(triangles);
}

}  // namespace

int runTinyTempPeer(const QString& temporary, const QString& work) {
    qputenv("TMP", temporary.toLocal8Bit());
    QFile out(work + QStringLiteral("/report.txt"));
    if (!out.open(QIODevice::WriteOnly)) return 4;
    QTextStream report(&out);
    NaAppSession s;
    if (!s.started()) return 2;
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(nt::bumpyGrid(300, doc.m_materials[0]));
    doc.m_modified = true;

    const QString scene = work + QStringLiteral("/scene.vlm");
    NaAppSession::onNextDialog([&](QDialog* d) { NaAppSession::acceptFileDialog(d, scene); },
                               120000);
    s.clickMenu({QStringLiteral("ファイル"), QStringLiteral("名前をつけて保存")});
    NaAppSession::settle();
    report << "save " << describe(scene) << (doc.m_modified ? " modified" : "") << "\n";

    CTalvixApp* app = CTalvixApp::instance();
    app->SetAutoSaveInterval(1);
    app->SetAutoSaveFileCount(3);
    app->applyToOwners();
    app->SetAutoSave(true);
    const QString folder = QString::fromStdWString(CTalvixDoc::AutoSaveFolder());
    doc.m_modified = true;
    s.frame()->OnAutoSaveTimer();
    report << "autosave " << describe(folder + QStringLiteral("/scene~1.vlm")) << "\n";

    // Ended without the question: the recovery copy is the next numbered copy.
    doc.m_modified = true;
    s.answer = QMessageBox::Cancel;
    s.frame()->closeWithoutQuestion();
    NaAppSession::settle();
    report << "recovery " << describe(folder + QStringLiteral("/scene~2.vlm")) << "\n";
    report << "messages " << s.messages.join(QLatin1Char('|')) << "\n";
    return 0;
}
