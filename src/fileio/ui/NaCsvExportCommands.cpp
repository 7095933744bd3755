/*
 * Turns figures into CSV text, one line for each point, segment or triangle, and saves it to a
 * file the user chooses. The shape exports pick the shown figures by command number and build the
 * whole text before the dialog opens, so an empty text can end in a message instead. The vertex
 * export works on the selection: it waits for figures to be picked and writes their distinct
 * points. Both finish in the same saving helper, which reports a failed write.
 */
#include "fileio/ui/NaCsvExportCommands.h"

#include <QFileInfo>

#include "app/Na3DViewFileDialog.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/NaCsvFile.h"
#include "fileio/ui/NaExchangeCommands.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaWriteFailureMessage.h"
#include "mesh/NaPolyLine.h"
#include "platform/NaSafeFileWriter.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Flattens the points into one line, x, y, z each. The buffer has nine places, so a call may pass
// three points at most; a segment from (0,0,0) to (1,2,3) fills six of them with 0,0,0,1,2,3.
void appendPoints(QByteArray& out, std::initializer_list<const Na3DPoint*> points) {
    double v[9];
    int n = 0;
    for (const Na3DPoint* p : points) {
        v[n++] = p->x;
        v[n++] = p->y;
        v[n++] = p->z;
    }
    naAppendCsvLine(out, v, n);
}

void appendTriangle(QByteArray& out, const Na3DTriangle& t) {
    appendPoints(out, {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()});
}

// The save dialog for a CSV text, then the file through the safe writer.
void saveCsv(const QByteArray& text, const QString& filter, QWidget* parent) {
    Na3DViewFileDialog dialog(false, QStringLiteral("csv"), naWorkFolderPath(), filter, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    // Remembered before writing, so the folder is kept even when the write fails.
    naRememberFolderOf(path);
    NaSafeFileWriter writer(path);
    // The steps run in this order and stop at the first failure; a write shorter than the text
    // counts as one, and such a file is not committed.
    if (!writer.open(QIODevice::WriteOnly) || writer.write(text) != text.size() ||
        !writer.commit()) {
        writer.cancelWriting();
        naMessage(QString::fromStdWString(naWriteFailureMessage(writer)), QMessageBox::Warning,
                  parent);
    }
}

}  // namespace

QByteArray naCsvExportText(CTalvixDoc& document, unsigned command) {
    QByteArray out;
    for (Na3DViewFigureBase* f : document.m_figures) {
        // The casts below rely on this test for a geometry that is not null, and on the type
        // number for its class.
        if (!f->isShown() || !f->m_geometry) continue;
        const int type = f->getType();
        if (command == 32816 && type == kFigPoint) {
            appendPoints(out, {static_cast<const Na3DPoint*>(f->m_geometry)});
        } else if (command == 32817 && type == kFigSegment) {
            auto* s = static_cast<Na3DSegment*>(f->m_geometry);
            appendPoints(out, {&s->getPoint0(), &s->getPoint1()});
        } else if (command == 32817 && type == kFigPolyline) {
            const NaPolyLine& line = static_cast<Na3DViewPolyLine*>(f)->polyline();
            for (int i = 0; i < line.getSegmentCount(); ++i) {
                // A named local, because appendPoints takes the addresses of its end points and
                // they must live until the call returns.
                Na3DSegment s = line.getSegment(i).first;
                appendPoints(out, {&s.getPoint0(), &s.getPoint1()});
            }
        } else if (command == 32818 && type == kFigTriangle) {
            appendTriangle(out, *static_cast<Na3DTriangle*>(f->m_geometry));
        } else if (command == 32818 && type == kFigTriangleMesh) {
            const NaTPolyMesh* solid = static_cast<Na3DViewTPolyMesh*>(f)->getSolid();
            // One triangle is refilled for each index; its coordinates are already in the text
            // before the next pass overwrites it.
            Na3DTriangle t;
            for (int i = 0; i < solid->getTriangleCount(); ++i) {
                solid->getTriangle(t, i);
                appendTriangle(out, t);
            }
        }
    }
    return out;
}

void naOnExportCsv(NaExtensionContext& context, unsigned command) {
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    const QByteArray text = naCsvExportText(context.document, command);
    // Tested before the running tool is ended, so a command with nothing to export leaves that
    // tool alone.
    if (text.isEmpty()) {
        const char* message = command == 32816 ? "表示されている点がありません。"
                              : command == 32817
                                  ? "表示されている線分やポリラインがありません。"
                                  : "表示されている三角形や三角形メッシュがありません。";
        naMessage(QString::fromUtf8(message), QMessageBox::NoIcon, parent);
        return;
    }
    if (manager) manager->endTransientTool();
    const QString filter =
        command == 32816 ? QStringLiteral("csvファイル(点) (*.csv)")
        : command == 32817 ? QStringLiteral("csvファイル（線分） (*.csv);;すべてのファイル (*)")
                           : QStringLiteral("csvファイル（三角形） (*.csv);;すべてのファイル (*)");
    saveCsv(text, filter, parent);
}

// The points of all figures are gathered before duplicates are dropped, so a point shared by two
// figures is written once. Two triangles with a common edge give six vertices but four lines. This
// relies on getVertices appending to the list.
QByteArray naVertexExportText(const std::vector<Na3DViewFigureBase*>& figures) {
    std::vector<Na3DPoint> all;
    for (Na3DViewFigureBase* f : figures) f->getVertices(all);
    QByteArray out;
    for (const Na3DPoint& p : naDistinctPoints(all)) appendPoints(out, {&p});
    return out;
}

void naOnExportVertices(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    if (!manager) return;
    NaSelectionRequest request;
    request.commandId = 32863;
    request.acceptWhole = true;
    request.acceptPart = false;
    std::vector<int> indices;
    // Leaving here needs no clean-up, since the views are frozen only after a selection was made.
    if (!manager->waitForSelection(indices, request)) return;
    manager->endTransientTool();
    manager->freezeViews();
    std::vector<Na3DViewFigureBase*> figures;
    // The figures are found by their selected flag, which gives document order. Visibility is not
    // tested, so hidden ones are included.
    for (Na3DViewFigureBase* f : context.document.m_figures)
        if (f->isSelected()) figures.push_back(f);
    saveCsv(naVertexExportText(figures), QStringLiteral("csvファイル(点) (*.csv)"),
            manager->window());
    // Reached after a cancelled dialog or a failed write too, because saveCsv handles both itself
    // and simply returns.
    manager->unfreezeViews();
}
