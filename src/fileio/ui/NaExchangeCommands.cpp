/*
 * Carries out the import command and the STL, DXF and VRML export commands, from the dialogs to
 * the message at the end. Once a path is chosen, its folder becomes the work folder, where the
 * next dialog starts, and the path goes to the reader or writer of the format. Import, STL and DXF
 * freeze the views before their dialogs and release them at the end, so a return added in between
 * would leave them frozen. The import also hands over a callback that can move the new figures to
 * the 3D cursor. A null manager is allowed: the view steps are skipped and the dialogs get no
 * parent.
 */
#include "fileio/ui/NaExchangeCommands.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

#include "app/CTalvixApp.h"
#include "app/Na3DViewFileDialog.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/NaImportPlacement.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/exchange/NaDxfExport.h"
#include "fileio/exchange/NaStlFile.h"
#include "fileio/exchange/NaVrmlWriter.h"
#include "fileio/ui/NaFileIODlg.h"
#include "fileio/ui/NaFileOpenAndAddSizeDlg.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "fileio/ui/NaOutputStlDlg.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaBoxValues.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The import's placement at the 3D cursor, from the union of the new figures' boxes.
void placeAtCursor(std::vector<Na3DViewFigureBase*>& list, Na3DViewManager* manager, int sizeMode) {
    Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr;
    // Without a cursor or without figures nothing moves, and the figures keep the coordinates they
    // were read with.
    if (!cursor || list.empty()) return;
    // The box starts inside out, so the first real figure replaces every bound. Figures spanning 0
    // to 2 and 5 to 6 in x end with max 6 and min 0.
    double max[3] = {-NaEmptyBoxBound, -NaEmptyBoxBound, -NaEmptyBoxBound};
    double min[3] = {NaEmptyBoxBound, NaEmptyBoxBound, NaEmptyBoxBound};
    for (Na3DViewFigureBase* f : list) {
        double a[3], b[3];
        // The maximum corner comes first, then the minimum, the same order in which
        // naImportPlacementMatrix takes them below.
        f->getBoundingBox(a[0], a[1], a[2], b[0], b[1], b[2]);
        for (int k = 0; k < 3; ++k) {
            if (a[k] > max[k]) max[k] = a[k];
            if (b[k] < min[k]) min[k] = b[k];
        }
    }
    // Still inside out means that no figure supplied usable bounds, so there is nothing to place.
    if (max[0] < min[0]) return;
    NaImportCursor c;
    c.centre = cursor->m_center;
    c.size[0] = cursor->m_sizeX;
    c.size[1] = cursor->m_sizeY;
    c.size[2] = cursor->m_sizeZ;
    cursor->getAngles(c.angle[0], c.angle[1], c.angle[2]);
    // One matrix, made from the common box, moves all the figures, which keeps their positions
    // relative to each other.
    const Na3DTMatrix m = naImportPlacementMatrix(max, min, c, sizeMode);
    for (Na3DViewFigureBase* f : list) f->transform(m);
}

}  // namespace

QString naWorkFolderPath() {
    CTalvixApp* app = CTalvixApp::instance();
    // Returned before the slash is added, since an empty folder would otherwise become "/", the
    // root.
    if (!app || app->workFolder.empty()) return QString();
    QString folder = QString::fromStdWString(app->workFolder);
    // The ending slash marks the path as a folder; without it the file dialog would take the last
    // folder name for a file name.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void naRememberFolderOf(const QString& path) {
    if (CTalvixApp* app = CTalvixApp::instance())
        app->SetWorkFolder(getFolderOfPath(path.toStdWString()));
}

QString naLoadFilter() {
    // The first entry joins the patterns of all the others, so a new format needs its pattern
    // there as well as an entry of its own. Qt separates entries by ";;".
    return QStringLiteral(
        "読み込めるファイル (*.vlm *.dxf *.csv *.stl *.3ds *.igs *.iges);;"
        "Velmoraファイル(*.vlm) (*.vlm);;dxfファイル (*.dxf) (*.dxf);;csvファイル(*.csv) (*.csv);;"
        "stlファイル(*.stl) (*.stl);;3dsファイル(*.3ds) (*.3ds);;"
        "IGESファイル(*.igs, *.iges) (*.igs *.iges)");
}

bool naImportFile(CTalvixDoc& document, Na3DViewManager* manager, const QString& path,
                  QWidget* parent) {
    return naMergeFile(
        document, path, true,
        [manager, parent](std::vector<Na3DViewFigureBase*>& figures) {
            NaFileOpenAndAddSizeDlg dialog(parent);
            dialog.exec();
            // The choice is read from the dialog however it was closed; atCursor alone decides
            // whether the figures are moved.
            const NaImportPlacementChoice choice = dialog.choice();
            if (choice.atCursor) placeAtCursor(figures, manager, choice.sizeMode);
        },
        parent);
}

void naOnFileImport(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    if (manager) {
        manager->endTransientTool();
        manager->freezeViews();
    }
    NaFileIODlg dialog(true, QStringLiteral("vlm"), naWorkFolderPath(), naLoadFilter(), parent);
    if (dialog.exec() == QDialog::Accepted && !dialog.path().isEmpty()) {
        const QString path = dialog.path();
        naRememberFolderOf(path);
        naImportFile(context.document, manager, path, parent);
    }
    // Also runs after a cancelled dialog or a failed import, so the views are released and redrawn
    // on every path.
    if (manager) {
        manager->unfreezeViews();
        manager->redrawViews(0);
    }
}

void naOnExportStl(NaExtensionContext& context) {
    CTalvixDoc& document = context.document;
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    if (manager) manager->endTransientTool();
    // Collected once, before any dialog: the meshes and triangles go to the writer, and leftOut
    // feeds the note after a successful export.
    const NaStlShownMeshes shown = naStlShownMeshes(document);
    if (shown.empty()) {
        naMessage(QStringLiteral("三角形メッシュがありません。三角形メッシュを作成してから実行して"
                                 "ください。"),
                  QMessageBox::NoIcon, parent);
        return;
    }
    // Frozen only after the check for an empty result, so the return above has nothing to release.
    if (manager) manager->freezeViews();
    NaOutputStlDlg variantDialog(parent);
    // The variant is asked first and the path second; cancelling either one writes nothing and
    // falls through to the unfreeze.
    if (variantDialog.exec() == QDialog::Accepted) {
        Na3DViewFileDialog dialog(false, QStringLiteral("stl"), naWorkFolderPath(),
                                  QStringLiteral("stlファイル (*.stl)"), parent);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString path = dialog.selectedFiles().front();
            naRememberFolderOf(path);
            std::wstring message;
            // Format 1 selects text; any other value gives binary.
            const NaStlVariant variant =
                variantDialog.m_format == 1 ? NaStlVariant::Ascii : NaStlVariant::Binary;
            // A failed export shows only the error. The note about figures left out is built just
            // for a file that was written.
            if (!naExportStlFile(path, shown.meshes, variant, message, shown.triangles))
                naMessage(QString::fromStdWString(message), QMessageBox::Warning, parent);
            else if (const std::wstring note = naStlLeftOutMessage(shown.leftOut); !note.empty())
                naMessage(QString::fromStdWString(note), QMessageBox::NoIcon, parent);
        }
    }
    if (manager) manager->unfreezeViews();
}

void naOnExportDxf(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    if (manager) {
        manager->endTransientTool();
        manager->freezeViews();
    }
    Na3DViewFileDialog dialog(false, QStringLiteral("dxf"), naWorkFolderPath(),
                              QStringLiteral("dxfファイル (*.dxf)"), parent);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().front();
        naRememberFolderOf(path);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::wstring message;
        const bool written = naExportDxfFile(path, context.document, message);
        // Restored before any message, because the override would otherwise keep the wait cursor
        // over the message box.
        QApplication::restoreOverrideCursor();
        // The writer uses the same string for an error and for a note, so the returned flag
        // decides which kind of box is shown.
        if (!written)
            naMessage(QString::fromStdWString(message), QMessageBox::Warning, parent);
        else if (!message.empty())  // the figures the file could not hold
            naMessage(QString::fromStdWString(message), QMessageBox::NoIcon, parent);
    }
    if (manager) manager->unfreezeViews();
}

void naOnExportVrml(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    Na3DViewFileDialog dialog(false, QStringLiteral("wrl"), naWorkFolderPath(),
                              QStringLiteral("vrml 1.0ファイル (*.wrl)"), parent);
    // No views are frozen in this command, so it can return at once.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    naRememberFolderOf(path);
    std::wstring message;
    // Told whether the file failed or was written without some figures (the note then).
    naExportVrmlFile(path, context.document, message);
    if (!message.empty()) naMessage(QString::fromStdWString(message), QMessageBox::NoIcon, parent);
}
