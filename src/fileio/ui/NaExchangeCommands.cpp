#include "fileio/ui/NaExchangeCommands.h"

#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/CProgressDlg.h"
#include "app/CTalvixApp.h"
#include "app/Na3DViewFileDialog.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddFileCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/NaImportPlacement.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/exchange/NaStlFile.h"
#include "fileio/ui/NaFileOpenAndAddSizeDlg.h"
#include "fileio/ui/NaOutputStlDlg.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaConstants.h"
#include "document/NaViewCamera.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Progress of the loader thread into the dialog, whose setters are safe from that thread.
class DialogMonitor : public NaLoadMonitor {
public:
    DialogMonitor(CProgressDlg* dialog, CTalvixDoc& document)
        : m_dialog(dialog), m_document(document) {}
    void setPos(int percent) override {
        if (m_dialog) m_dialog->SetPos(percent);
    }
    void setSubText(const std::wstring& text) override {
        if (m_dialog) m_dialog->SetSubText(QString::fromStdWString(text));
    }
    bool stopRequested() const override { return m_dialog && m_dialog->isCancelled(); }

    // The dialog's modal loop runs the work. A cancel that ends the loop before the work has
    // started abandons it, so that the loader never waits for a loop that has ended.
    bool runOnUserThread(const std::function<void()>& work) override {
        // Without the dialog the user-interface thread waits for the loader to end.
        if (!m_dialog) {
            work();
            return true;
        }
        struct Call {
            std::mutex mutex;
            std::condition_variable done;
            bool started = false, finished = false, abandoned = false;
        };
        auto call = std::make_shared<Call>();
        QMetaObject::invokeMethod(
            m_dialog,
            [call, &work] {
                {
                    std::lock_guard lock(call->mutex);
                    if (call->abandoned) return;
                    call->started = true;
                }
                work();
                {
                    std::lock_guard lock(call->mutex);
                    call->finished = true;
                }
                call->done.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(call->mutex);
        while (!call->finished) {
            if (!call->started && m_dialog->isCancelled()) {
                call->abandoned = true;
                return false;
            }
            call->done.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }
    bool getMainViewCamera(NaViewCamera& camera) const override {
        Na3DViewManager* manager = dynamic_cast<Na3DViewManager*>(m_document.getViewHooks());
        Na3DView* view = manager ? manager->getMainView() : nullptr;
        if (!view || !view->frame || !view->frame->getCamera()) return false;
        camera = *view->frame->getCamera();
        return true;
    }
    void showTextures() override {
        if (!m_dialog) return;
        if (auto* manager = dynamic_cast<Na3DViewManager*>(m_document.getViewHooks()))
            manager->setDrawTexture(true);
    }

private:
    CProgressDlg* m_dialog;
    CTalvixDoc& m_document;
};

QString workFolderPath() {
    CTalvixApp* app = CTalvixApp::instance();
    if (!app || app->workFolder.empty()) return QString();
    QString folder = QString::fromStdWString(app->workFolder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void rememberFolderOf(const QString& path) {
    if (CTalvixApp* app = CTalvixApp::instance())
        app->SetWorkFolder(getFolderOfPath(path.toStdWString()));
}

void raiseRefreshFlags(CTalvixDoc& d) {
    d.m_sceneChanged = true;
    d.m_groupsChanged = true;
    d.m_materialsChanged = true;
    d.m_ucsListChanged = true;
    d.SetTextureListChanged();
    d.m_materialToSelect = nullptr;
}

void deleteFigures(std::vector<Na3DViewFigureBase*>& list) {
    for (Na3DViewFigureBase* f : list) delete f;
    list.clear();
}

// The import's placement at the 3D cursor, from the union of the new figures' boxes.
void placeAtCursor(std::vector<Na3DViewFigureBase*>& list, Na3DViewManager* manager, int sizeMode) {
    Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr;
    if (!cursor || list.empty()) return;
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    for (Na3DViewFigureBase* f : list) {
        double a[3], b[3];
        f->getBoundingBox(a[0], a[1], a[2], b[0], b[1], b[2]);
        for (int k = 0; k < 3; ++k) {
            if (a[k] > max[k]) max[k] = a[k];
            if (b[k] < min[k]) min[k] = b[k];
        }
    }
    if (max[0] < min[0]) return;
    NaImportCursor c;
    c.centre = cursor->m_center;
    c.size[0] = cursor->m_sizeX;
    c.size[1] = cursor->m_sizeY;
    c.size[2] = cursor->m_sizeZ;
    cursor->getAngles(c.angle[0], c.angle[1], c.angle[2]);
    const Na3DTMatrix m = naImportPlacementMatrix(max, min, c, sizeMode);
    for (Na3DViewFigureBase* f : list) f->transform(m);
}

}  // namespace

QString naLoadFilter() {
    return QStringLiteral(
        "読み込めるファイル (*.vlm *.dxf *.csv *.stl *.3ds *.igs *.iges);;"
        "Velmoraファイル(*.vlm) (*.vlm);;dxfファイル (*.dxf) (*.dxf);;csvファイル(*.csv) (*.csv);;"
        "stlファイル(*.stl) (*.stl);;3dsファイル(*.3ds) (*.3ds);;"
        "IGESファイル(*.igs, *.iges) (*.igs *.iges)");
}

NaLoadOutcome naLoadFileToList(CTalvixDoc& document, const QString& path,
                               std::vector<Na3DViewFigureBase*>& list, bool withDialog,
                               QWidget* parent) {
    const size_t before = list.size();
    NaExchangeReadResult result;
    bool reachable = true;
    auto work = [&](CProgressDlg* dialog) {
        if (dialog && !dialog->WaitUntilShown()) return;
        if (!QFileInfo(path).isFile()) {
            reachable = false;
            return;
        }
        DialogMonitor monitor(dialog, document);
        result = naReadExchangeFile(document, path, list, monitor);
    };
    bool cancelled = false;
    if (withDialog) {
        CProgressDlg dialog(parent);
        dialog.SetText(path + QStringLiteral("を読み込み中"));
        cancelled = !dialog.runLoader([&](CProgressDlg& d) { work(&d); });
    } else {
        std::thread loader([&] { work(nullptr); });
        loader.join();
    }
    // Messages come after the loader has ended, on this thread, in the reader's words.
    if (!reachable && withDialog) {
        naMessage(QStringLiteral("ファイルが開けません。"), QMessageBox::Warning, parent);
    } else if (!result.message.empty() && (withDialog || !result.unknownType)) {
        naMessage(QString::fromStdWString(result.message),
                  result.unknownType ? QMessageBox::NoIcon : QMessageBox::Warning, parent);
    }
    if (cancelled || result.stopped) {
        if (list.size() > before) {
            std::vector<Na3DViewFigureBase*> extra(list.begin() + static_cast<long>(before),
                                                   list.end());
            list.resize(before);
            deleteFigures(extra);
        }
        return NaLoadOutcome::Cancelled;
    }
    return list.size() > before ? NaLoadOutcome::Read : NaLoadOutcome::NothingRead;
}

bool naImportFile(CTalvixDoc& document, Na3DViewManager* manager, const QString& path,
                  QWidget* parent) {
    auto command = std::make_unique<NaAddFileCommand>(&document);
    const size_t groupCount = document.m_groups.size();
    std::vector<Na3DViewFigureBase*> list;
    const NaLoadOutcome outcome = naLoadFileToList(document, path, list, true, parent);
    if (outcome != NaLoadOutcome::Read) {
        // Whatever a reader appended to the document's own lists (materials, eye positions of a
        // file without figures) goes with the record, which deletes what it took.
        deleteFigures(list);
        command->undo();
        return false;
    }
    // New groups get names no group of the document has yet.
    std::vector<Na3DViewFigureGroup*> groups(
        document.m_groups.begin() + static_cast<long>(groupCount), document.m_groups.end());
    document.m_groups.resize(groupCount);
    for (Na3DViewFigureGroup* g : groups) {
        document.MakeUniqueName(g->m_name);
        document.m_groups.push_back(g);
    }
    {
        NaFileOpenAndAddSizeDlg dialog(parent);
        dialog.exec();
        const NaImportPlacementChoice choice = dialog.choice();
        if (choice.atCursor) placeAtCursor(list, manager, choice.sizeMode);
    }
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) hooks->beginUpdate();
    for (Na3DViewFigureBase* f : list) {
        document.m_figures.push_back(f);
        f->onAdded(&document);
    }
    document.AddCommand(command.release());
    document.RecountFigureTypes();
    raiseRefreshFlags(document);
    document.m_modified = true;
    if (hooks) hooks->endUpdate();
    return true;
}

void naOnFileImport(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    QWidget* parent = manager ? manager->window() : nullptr;
    if (manager) {
        manager->endTransientTool();
        manager->freezeViews();
    }
    Na3DViewFileDialog dialog(true, QString(), workFolderPath(), naLoadFilter(), parent);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().front();
        rememberFolderOf(path);
        naImportFile(context.document, manager, path, parent);
    }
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
    std::vector<const NaTPolyMesh*> meshes;
    for (Na3DViewFigureBase* f : document.m_figures) {
        if (f->getType() != kFigTriangleMesh || !f->isShown()) continue;
        if (const NaTPolyMesh* s = static_cast<Na3DViewTPolyMesh*>(f)->getSolid())
            meshes.push_back(s);
    }
    if (meshes.empty()) {
        naMessage(QStringLiteral("三角形メッシュがありません。三角形メッシュを作成してから実行して"
                                 "ください。"),
                  QMessageBox::NoIcon, parent);
        return;
    }
    if (manager) manager->freezeViews();
    NaOutputStlDlg variantDialog(parent);
    if (variantDialog.exec() == QDialog::Accepted) {
        Na3DViewFileDialog dialog(false, QStringLiteral("stl"), workFolderPath(),
                                  QStringLiteral("stlファイル (*.stl)"), parent);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString path = dialog.selectedFiles().front();
            rememberFolderOf(path);
            std::wstring message;
            const NaStlVariant variant =
                variantDialog.m_format == 1 ? NaStlVariant::Ascii : NaStlVariant::Binary;
            if (!naExportStlFile(path, meshes, variant, message))
                naMessage(QString::fromStdWString(message), QMessageBox::Warning, parent);
        }
    }
    if (manager) manager->unfreezeViews();
}
