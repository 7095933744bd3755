/*
 * Turns the scene, as one view shows it, into a line drawing and delivers it to the clipboard or a
 * file. The command copies the view's size and camera, has the destination chosen, runs the
 * computation on the calling thread and then hands the result to one of two output helpers.
 * Control passes between these steps through the Destination, whose empty path selects the
 * clipboard. A refusal while choosing ends the command before any computation, and the views stay
 * frozen from the choice until the output is done.
 */
#include "fileio/ui/NaHiddenLineCommand.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>

#include "app/Na3DViewFileDialog.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "app/NaModelessProgressDlg.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaViewCamera.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/hiddenline/NaHiddenLineOutput.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"
#include "fileio/ui/NaExchangeCommands.h"
#include "fileio/ui/NaHideLinesDlg.h"
#include "foundation/NaWriteFailureMessage.h"
#include "platform/NaSafeFileWriter.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

constexpr unsigned kCommand = 33134;

// Where the drawing goes, settled before anything is computed.
struct Destination {
    QString path;  // empty: the clipboard
    // Read only by writeFile; the clipboard always receives a metafile whatever this holds.
    bool metafile = true;
};

// False means the command ends quietly: the user cancelled, or has already been told here what
// went wrong.
bool chooseDestination(Destination& out, QWidget* parent) {
    NaHideLinesDlg options(parent);
    if (options.exec() != QDialog::Accepted) return false;
    if (options.m_output == 0) {
        if (!QGuiApplication::clipboard()) {
            naMessage(QStringLiteral("クリップボードを開くことが出来ません。"),
                      QMessageBox::Warning, parent);
            return false;
        }
        return true;
    }
    Na3DViewFileDialog dialog(
        false, QStringLiteral("dxf"), naWorkFolderPath(),
        QStringLiteral("dxfファイル(*.dxf) (*.dxf);;拡張メタファイル(*.emf) (*.emf)"), parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString path = dialog.selectedFiles().front();
    // Remembered before the write check, so the folder is kept even when the file turns out not to
    // be writable.
    naRememberFolderOf(path);
    out.metafile = naIsMetafilePath(path);
    // A folder that takes no file is found out now, before anything is computed. The new file
    // itself is made only when the drawing is written (beside the old one, which stays as it is
    // until the drawing is complete), so that no temporary waits through the computation.
    NaSafeFileWriter probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        naMessage(QString::fromStdWString(naWriteFailureMessage(probe)), QMessageBox::Warning,
                  parent);
        return false;
    }
    out.path = path;
    return true;
}

void compute(NaHiddenLineDrawing& drawing, const NaViewCamera& camera, int width, int height,
             const std::vector<Na3DViewFigureBase*>& figures, QWidget* parent) {
    // The window reports only (the computation has no cancel); it belongs to the main window,
    // above which the window manager then keeps it.
    NaModelessProgressDlg progress(parent);
    progress.setText(QStringLiteral("陰線処理の計算中..."));
    progress.show();
    // Paints at once, since this function does not return to the event loop until the computation
    // has finished.
    progress.repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    NaHiddenLineRemoval run;
    run.setupFromCamera(camera, width, height);
    // The callback holds progress by reference, which is sound because the window outlives the run
    // call below. A negative done carries no count, so the last detail text stays.
    run.setProgress([&progress](double fraction, int done, int count) {
        progress.setProgress(fraction);
        if (done >= 0) progress.setDetailText(QStringLiteral("%1/%2").arg(done).arg(count));
    });
    run.run(figures, drawing);
    QApplication::restoreOverrideCursor();
}

// Writes the drawing to the destination's file; what to tell the user on failure, empty on
// success.
QString writeFile(const Destination& destination, const NaHiddenLineDrawing& drawing, int width,
                  int height) {
    NaSafeFileWriter file(destination.path);
    if (!file.open(QIODevice::WriteOnly))
        return QString::fromStdWString(naWriteFailureMessage(file));
    bool ok;
    if (destination.metafile) {
        const QByteArray bytes = naHiddenLineMetafile(drawing.pieces, width, height);
        // The order matters: a short write skips the commit, so an incomplete metafile never
        // replaces the old file.
        ok = file.write(bytes) == bytes.size() && file.commit();
    } else {
        NaDxfWriter dxf(&file);
        naWriteHiddenLineDxf(dxf, drawing.runs, height);
        // As above, commit is tried only after the flush has succeeded.
        ok = dxf.flush() && file.commit();
    }
    if (ok) return QString();
    file.cancelWriting();
    return QString::fromStdWString(naWriteFailureMessage(file));
}

bool copyToClipboard(const NaHiddenLineDrawing& drawing, int width, int height) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kEmfMimeType),
                  naHiddenLineMetafile(drawing.pieces, width, height));
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    // setMimeData returns nothing, so success is judged by asking the clipboard whether it now
    // offers the format.
    const QMimeData* now = clipboard->mimeData();
    return now && now->hasFormat(QString::fromLatin1(kEmfMimeType));
}

}  // namespace

bool naIsMetafilePath(const QString& path) {
    // The length test wants more than the bare extension: ".emf" has 4 characters and gives false,
    // while "a.EMF" has 5 and gives true.
    return path.size() > 4 &&
           QFileInfo(path).suffix().compare(QStringLiteral("emf"), Qt::CaseInsensitive) == 0;
}

bool naHiddenLineRemovalEnabled(const NaExtensionContext& context) {
    if (context.manager) {
        NaViewCommandState state;
        // When the manager handles the command, its answer is final, even if it is disabled. The
        // counts below serve only when there is no manager or it does not handle the command.
        if (context.manager->onUpdateCommand(kCommand, state)) return state.enabled;
    }
    const CTalvixDoc& d = context.document;
    for (int type : {kFigSegment, kFigTriangle, kFigTriangleMesh, kFigPolyline, kFigNurbsCurve,
                     kFigNurbsSurface})
        if (d.m_shownPerType[type] != 0) return true;
    return false;
}

void naOnHiddenLineRemoval(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    if (!manager) return;
    // Without a focused view the main view is drawn.
    Na3DView* view = manager->getFocusedView() ? manager->getFocusedView() : manager->getMainView();
    if (!view || !view->frame) return;
    QWidget* parent = manager->window();
    // The drawing is in the view's pixels, and its eye rays are spread over them.
    const int width = view->clientWidth(), height = view->clientHeight();
    if (width < 1 || height < 1) {
        naMessage(QStringLiteral("ビューの大きさが0のため、陰線処理ができません。"),
                  QMessageBox::Warning, parent);
        return;
    }
    // A copy, so the drawing keeps the viewpoint of this moment while the dialogs are open.
    const NaViewCamera camera = *view->frame->getCamera();

    // The early returns all lie above this line. From here a cancelled choice or a failed write
    // still reaches unfreezeViews at the end; a return added in between would leave the views
    // frozen.
    manager->freezeViews();
    Destination destination;
    if (chooseDestination(destination, parent)) {
        NaHiddenLineDrawing drawing;
        compute(drawing, camera, width, height, context.document.m_figures, parent);
        // An empty path means the clipboard was chosen, because chooseDestination sets the path
        // only after the file check has passed.
        if (destination.path.isEmpty()) {
            if (!copyToClipboard(drawing, width, height))
                naMessage(QStringLiteral("クリップボードへのコピーが失敗しました。"),
                          QMessageBox::Warning, parent);
        } else if (const QString failure = writeFile(destination, drawing, width, height);
                   !failure.isEmpty()) {
            naMessage(failure, QMessageBox::Warning, parent);
        }
    }
    manager->unfreezeViews();
}
