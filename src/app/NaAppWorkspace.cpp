/*
 * Builds the document and its view manager, joins them to the main frame and the application, and
 * undoes the registrations on destruction. Commands, undo-list moves and prompt requests come in
 * from the frame through its route and handlers and end in the manager or the document. Status
 * text, coordinates and the window title flow the other way, back to the frame. Much of this
 * wiring holds bare pointers, so the order of steps in the destructor matters. createViews() is a
 * separate step that follows construction.
 */
#include "app/NaAppWorkspace.h"

#include <QStatusBar>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The manager becomes a child of the frame's area, so the widget tree may delete it before the
// workspace does; that is why manager_ is a QPointer.
Na3DViewManager* makeManager(CMainFrame& frame) {
    QWidget* area = frame.viewManagerArea();
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* manager = new Na3DViewManager(area);
    manager->setObjectName(QStringLiteral("viewManager"));
    layout->addWidget(manager);
    return manager;
}

}  // namespace

// Members are built in the order the header declares them, so document_ and manager_ must stay
// declared ahead of the members that take them here.
NaAppWorkspace::NaAppWorkspace(CMainFrame& frame, CTalvixApp* app)
    : frame_(&frame),
      app_(app),
      document_(std::make_unique<CTalvixDoc>()),
      manager_(makeManager(frame)),
      link_(*document_),
      historyBar_(&frame),
      paneHost_(&frame),
      cameraSource_(manager_),
      managerCommands_(manager_),
      documentCommands_(*document_, manager_),
      managerSettings_(manager_),
      documentSettings_(*document_) {
    // The manager is the document's view: it registers itself as the document's view hooks.
    manager_->setDocument(document_.get());
    document_->setHistoryBar(&historyBar_);
    manager_->setToolPaneHost(&paneHost_);
    // The higher folders' tools register their factories on the new manager.
    NaExtensions::setUpManager(*manager_);

    NaCommandRoute& route = frame.route();
    route.setTarget(NaCommandRoute::Stop::ViewManager, &managerCommands_);
    route.setTarget(NaCommandRoute::Stop::Document, &documentCommands_);
    route.setSelectionWait(&managerCommands_);

    CTalvixDoc* doc = document_.get();
    // This handler and the next two capture bare pointers, so the destructor empties them before
    // the manager and the document go.
    frame.setHistoryMoveHandler([doc](int position) { doc->MoveHistoryTo(position); });
    Na3DViewManager* manager = manager_;
    frame.setEndToolHandler([manager] { manager->endTool(); });
    frame.setIdlePromptSource([manager] {
        std::wstring prompt;
        manager->getPrompt(prompt);
        return prompt.empty() ? QStringLiteral("準備完了") : QString::fromStdWString(prompt);
    });
    // With the frame as context object, Qt drops the connection when either side is destroyed.
    QObject::connect(manager, &Na3DViewManager::statusTextChanged, &frame,
                     [f = &frame](const QString& text) { f->statusBar()->showMessage(text); });
    QObject::connect(manager, &Na3DViewManager::coordinateTextsChanged, &frame,
                     [f = &frame](const QString& x, const QString& y, const QString& z) {
                         f->setCoordinateTexts(x, y, z);
                     });
    // Context-menu commands of the views take the frame's way like menu commands, and their
    // items show the states the frame's route gives the main menus.
    QObject::connect(manager, &Na3DViewManager::commandRequested, &frame,
                     [f = &frame](unsigned id) { f->OnCommand(id); });
    // The manager keeps this callback, so the frame is watched through a QPointer; once it is gone
    // the answer is a default state.
    manager->commandStateSource = [f = QPointer<CMainFrame>(&frame)](unsigned id) {
        NaViewCommandState st;
        if (!f) return st;
        const NaCommandState route = f->route().queryState(id);
        st.enabled = route.enabled;
        st.checkable = route.checkable;
        st.checked = route.checked;
        return st;
    };
    link_.setTitleListener([f = &frame](const QString& title) {
        f->setWindowTitle(title + QStringLiteral(" - Velmora"));
    });

    if (app_) {
        app_->setDocument(&link_);
        // Kept as a plain address because manager_ turns null when the manager dies, and the
        // destructor must still recognise its own registration.
        registeredManager_ = manager_;
        app_->setViewManager(registeredManager_);
        app_->addSettingsOwner(&managerSettings_);
        app_->addSettingsOwner(&documentSettings_);
    }
}

NaAppWorkspace::~NaAppWorkspace() {
    if (app_) {
        app_->removeSettingsOwner(&documentSettings_);
        app_->removeSettingsOwner(&managerSettings_);
        // Cleared only while it is still this workspace's link, so a document registered since
        // then stays in place.
        if (app_->document() == &link_) app_->setDocument(nullptr);
        // Compared by address: the manager itself may have gone with the frame.
        if (app_->GetViewManager() == registeredManager_) app_->setViewManager(nullptr);
    }
    if (CMainFrame* frame = frame_) {
        NaCommandRoute& route = frame->route();
        route.setTarget(NaCommandRoute::Stop::ViewManager, nullptr);
        route.setTarget(NaCommandRoute::Stop::Document, nullptr);
        route.setSelectionWait(nullptr);
        frame->setHistoryMoveHandler({});
        frame->setEndToolHandler({});
        frame->setIdlePromptSource({});
    }
    document_->setHistoryBar(nullptr);
    if (manager_) manager_->setToolPaneHost(nullptr);
    // The manager's current tool commits into the document as the manager goes, so the manager
    // goes first.
    delete manager_.data();
    document_.reset();
}

const NaViewCamera* NaMainViewCameraSource::getMainViewCamera() const {
    const Na3DView* main = manager_ ? manager_->getMainView() : nullptr;
    return main ? main->frame->getCamera() : nullptr;
}

void NaAppWorkspace::createViews() {
    // A repeated call finds the views already there and leaves them alone.
    if (!manager_ || manager_->viewCount() > 0) return;
    manager_->createViews();
    // The world system takes its first viewpoint from the main view.
    if (Na3DViewUserCoordSystemData* world = document_->GetUserCoordSystem(0))
        world->viewManager = &cameraSource_;
}
