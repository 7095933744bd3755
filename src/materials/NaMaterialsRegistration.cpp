#include "materials/NaMaterialsRegistration.h"

#include "app/CMainFrame.h"
#include "app/NaExtensions.h"
#include "app/NaFramePane.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "materials/material/NaMaterialPreview.h"
#include "materials/plugins/NaFunctionalPluginRegistry.h"
#include "materials/plugins/NaPluginMediator.h"
#include "materials/paint/Na3DPaintHandler.h"
#include "materials/texture/NaSetTextureHandler.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "materials/ui/NaSetupMaterialDlg.h"
#include "materials/ui/NaTextureAllFaces.h"
#include "viewmanager/Na3DViewManager.h"

void registerMaterialDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    naInstallFunctionalPluginLibraries();
    Na3DViewMaterial::setPreviewRenderer(&naRenderMaterialPreview);
    // One texture over every triangle and mesh, while one of them is shown.
    NaExtensions::addDocumentCommand(
        32796, naOnTextureAllFaces, [](const NaExtensionContext& c, NaCommandState& state) {
            state.enabled = c.document.m_shownPerType[kFigTriangle] != 0 ||
                            c.document.m_shownPerType[kFigTriangleMesh] != 0;
            return true;
        });
    NaPropertyDialog::materialChooser() = [](CTalvixDoc* document, int& index, QWidget* parent) {
        return naSelectMaterial(document, index, parent);
    };
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        Na3DViewManager* m = &manager;
        manager.selectMaterialHook = [m](int& index) {
            return naSelectMaterial(m->document(), index, m->window());
        };
        // The material editor and the material list live in the main frame's tool panes 4 and
        // 5 (hidden until their commands show them), bound to this manager's document.
        if (auto* frame = qobject_cast<CMainFrame*>(m->window())) {
            auto* editor = new NaSetupMaterialDlg(nullptr, nullptr);
            editor->setWindowFlags(Qt::Widget);
            frame->toolPane(4)->setHostedDialog(editor, true);
            editor->setDocument(m->document(), m);
            auto* list = NaSelectMaterialDlg::createPane(true, nullptr);
            list->setWindowFlags(Qt::Widget);
            frame->toolPane(5)->setHostedDialog(list, true);
            list->attach(m);
            // The texture list lives in tool pane 6.
            auto* textures = NaSelectTextureDlg::createPane(nullptr);
            textures->setWindowFlags(Qt::Widget);
            frame->toolPane(6)->setHostedDialog(textures, true);
            textures->attach(m);
            // The frame makes its floating panes 200 pixels square, which squeezes the editor
            // below what its controls need; the panes take their contents' size, side by side
            // rather than over each other.
            Na3DViewFramePane* listPane = frame->toolPane(5);
            Na3DViewFramePane* editorPane = frame->toolPane(4);
            Na3DViewFramePane* texturePane = frame->toolPane(6);
            for (Na3DViewFramePane* pane : {listPane, editorPane, texturePane}) pane->adjustSize();
            editorPane->move(listPane->frameGeometry().topRight() + QPoint(1, 0));
            texturePane->move(listPane->frameGeometry().topLeft() -
                              QPoint(0, texturePane->frameGeometry().height() + 1));
        }
        // The texture placement tool (mode 29).
        manager.registerToolFactory(
            29, [](Na3DViewManager& mm, const NaToolStartArgs& args) -> Na3DViewHandler* {
                auto* h = new NaSetTextureHandler(&mm, args.surfacesOnly);
                h->start(args.figures, args.wholeFlags);
                return h;
            });
        // The 3D paint tool (mode 62).
        manager.registerToolFactory(
            62, [](Na3DViewManager& mm, const NaToolStartArgs& args) -> Na3DViewHandler* {
                auto* h = new Na3DPaintHandler(&mm);
                h->start(args.figures);
                return h;
            });
        // The plug-ins reach the 3D cursor of this manager's views while it lives.
        auto* mediator = new NaPluginMediator(manager.window(), manager.document(), m);
        QObject::connect(m, &QObject::destroyed, [mediator] { delete mediator; });
    });
}
