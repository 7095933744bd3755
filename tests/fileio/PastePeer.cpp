// The second program of the clipboard test: started by the test program with "--paste-peer
// <report>", it runs the application, pastes through the menu keeping the figures where they
// were, and writes what it got into the report.
#include <QFile>
#include <QTest>
#include <QTextStream>

#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "document/Na3DViewMaterial.h"

int runPastePeer(const QString& reportPath) {
    NaAppSession s;
    if (!s.started()) return 2;
    NaAppSession::onNextDialog([](QDialog* d) {
        NaAppSession::clickButton(d, QStringLiteral("図形の位置を変更しない"));
        NaAppSession::clickButton(d, QStringLiteral("OK"));
    });
    if (!s.clickMenu({QStringLiteral("編集"), QStringLiteral("貼り付け")})) return 3;
    if (!QTest::qWaitFor([&s] { return !s.document().m_figures.empty(); }, 20000)) return 5;
    QFile out(reportPath);
    if (!out.open(QIODevice::WriteOnly)) return 4;
    QTextStream t(&out);
    t << "figures " << s.document().m_figures.size() << "\n";
    for (Na3DViewFigureBase* f : s.document().m_figures) {
        t << f->getType() << " " << QString::fromStdWString(f->getMaterial()->m_name);
        if (auto* p = dynamic_cast<Na3DViewPoint*>(f))
            t << " " << p->position().x << " " << p->position().y << " " << p->position().z;
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) t << " " << m->getTriangleCount();
        t << "\n";
    }
    return 0;
}
