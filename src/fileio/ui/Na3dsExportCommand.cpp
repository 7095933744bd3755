/*
 * Runs the 3ds export command from the first check to the final message. It stops early when no
 * mesh can be written, warns when some will be left out, asks for a path, and hands the document
 * with a copy of the main view's camera to the writer. The manager may be null, in which case
 * messages have no parent window and a default camera is used.
 */
#include "fileio/ui/Na3dsExportCommand.h"

#include "app/CTalvixApp.h"
#include "app/Na3DViewFileDialog.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "app/NaMessageDlg.h"
#include "app/NaPathUtils.h"
#include "document/CTalvixDoc.h"
#include "document/NaViewCamera.h"
#include "fileio/exchange/Na3dsWriter.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

void naOnExport3ds(NaExtensionContext& context) {
    CTalvixDoc& document = context.document;
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    if (manager) manager->endTransientTool();
    // A file without faces would be taken for a success and refused by the next program.
    if (!na3dsHasWritableMesh(document)) {
        // No mesh is writable here, so finding a too large one means that size is the reason;
        // otherwise there is no mesh at all.
        naMessage(na3dsHasTooLargeMesh(document)
                      ? QStringLiteral("三角形数が65535を超える三角形メッシュは出力できません。三角形"
                                       "数が65535以下の三角形メッシュがないため、出力を中止しまし"
                                       "た。")
                      : QStringLiteral("三角形メッシュがありません。三角形メッシュを作成してから実行"
                                       "してください。"),
                  QMessageBox::NoIcon, parent);
        return;
    }
    // Reached only with at least one writable mesh: of two meshes with 70000 and 100 triangles,
    // the second is still exported.
    if (na3dsHasTooLargeMesh(document)) {
        NaMessageDlg note(QStringLiteral("メッセージ"), parent);
        note.message = QStringLiteral(
            "三角形数が65535を超える三角形メッシュがありました。これらの三角形メッシュは出力されま"
            "せん。");
        note.exec();
    }
    QString initial;
    CTalvixApp* app = CTalvixApp::instance();
    if (app && !app->workFolder.empty()) {
        initial = QString::fromStdWString(app->workFolder);
        // The slash marks the path as a folder: "/home/work" becomes "/home/work/".
        if (!initial.endsWith(QLatin1Char('/'))) initial += QLatin1Char('/');
    }
    Na3DViewFileDialog dialog(false, QStringLiteral("3ds"), initial,
                              QStringLiteral("3dsファイル (*.3ds)"), parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    // Remembered before the export runs, so the folder is kept even if writing fails.
    if (app) app->SetWorkFolder(getFolderOfPath(path.toStdWString()));
    // The eye positions are seen through the main view's camera (its window shape).
    NaViewCamera camera;
    if (Na3DView* view = manager ? manager->getMainView() : nullptr)
        if (view->frame && view->frame->getCamera()) camera = *view->frame->getCamera();
    std::wstring message;
    // The message serves both outcomes: the reason after a failure, a note after a success, and
    // empty when there is nothing to tell.
    if (!naExport3dsFile(path, document, camera, message))
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, parent);
    else if (!message.empty())  // the figures the file could not hold
        naMessage(QString::fromStdWString(message), QMessageBox::NoIcon, parent);
}
