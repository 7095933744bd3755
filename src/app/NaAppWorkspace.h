#pragma once

#include <QPointer>
#include <memory>

#include "app/NaDocumentCommands.h"
#include "app/NaDocumentShellLink.h"
#include "app/NaFrameHistoryBar.h"
#include "app/NaFramePaneHost.h"
#include "app/NaViewManagerCommands.h"
#include "app/NaWorkspaceSettings.h"
#include "document/Na3DViewCameraSource.h"
#include "viewmanager/Na3DViewManager.h"

class CMainFrame;
class CTalvixApp;
class CTalvixDoc;

// The main view's camera, which a user coordinate system captures the first time it is asked
// for its viewpoint.
class NaMainViewCameraSource : public Na3DViewCameraSource {
public:
    explicit NaMainViewCameraSource(Na3DViewManager* manager) : manager_(manager) {}
    const NaViewCamera* getMainViewCamera() const override;

private:
    QPointer<Na3DViewManager> manager_;
};

// The single document with its view manager, joined to the main frame: the manager fills the
// frame's central area and is the document's view; the manager and the document are the first
// two stops of the frame's command route; the document's history drives the frame's undo list;
// the application reaches the document through its link and hands both their settings.
//
// Created once the frame exists; it must go before the frame goes (it takes its stops off the
// frame's route), and a frame that went first is tolerated.
class NaAppWorkspace {
public:
    // `app` may be null (then no settings and no document link are registered).
    NaAppWorkspace(CMainFrame& frame, CTalvixApp* app);
    ~NaAppWorkspace();
    NaAppWorkspace(const NaAppWorkspace&) = delete;
    NaAppWorkspace& operator=(const NaAppWorkspace&) = delete;

    // The view manager creates its four 3D views (before the settings are loaded).
    void createViews();

    CTalvixDoc& document() { return *document_; }
    Na3DViewManager* viewManager() const { return manager_; }
    NaDocumentShellLink& link() { return link_; }

private:
    QPointer<CMainFrame> frame_;
    CTalvixApp* app_;
    std::unique_ptr<CTalvixDoc> document_;
    QPointer<Na3DViewManager> manager_;
    Na3DViewManager* registeredManager_ = nullptr;
    NaDocumentShellLink link_;
    NaFrameHistoryBar historyBar_;
    NaFramePaneHost paneHost_;
    NaMainViewCameraSource cameraSource_;
    NaViewManagerCommands managerCommands_;
    NaDocumentCommands documentCommands_;
    NaViewManagerSettings managerSettings_;
    NaDocumentSettings documentSettings_;
};
