#include "app/NaAppWorkspace.h"

#include <QStatusBar>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "document/CTalvixDoc.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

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

NaAppWorkspace::NaAppWorkspace(CMainFrame& frame, CTalvixApp* app)
    : frame_(&frame),
      app_(app),
      document_(std::make_unique<CTalvixDoc>()),
      manager_(makeManager(frame)),
      link_(*document_),
      historyBar_(&frame),
      managerCommands_(manager_),
      documentCommands_(*document_),
      managerSettings_(manager_),
      documentSettings_(*document_) {
    // The manager is the document's view: it registers itself as the document's view hooks.
    manager_->setDocument(document_.get());
    document_->setHistoryBar(&historyBar_);

    NaCommandRoute& route = frame.route();
    route.setTarget(NaCommandRoute::Stop::ViewManager, &managerCommands_);
    route.setTarget(NaCommandRoute::Stop::Document, &documentCommands_);
    route.setSelectionWait(&managerCommands_);

    CTalvixDoc* doc = document_.get();
    frame.setHistoryMoveHandler([doc](int position) { doc->MoveHistoryTo(position); });
    Na3DViewManager* manager = manager_;
    frame.setEndToolHandler([manager] { manager->endTool(); });
    frame.setIdlePromptSource([manager] {
        std::wstring prompt;
        manager->getPrompt(prompt);
        return prompt.empty() ? QStringLiteral("準備完了") : QString::fromStdWString(prompt);
    });
    QObject::connect(manager, &Na3DViewManager::statusTextChanged, &frame,
                     [f = &frame](const QString& text) { f->statusBar()->showMessage(text); });
    // Context-menu commands of the views take the frame's way like menu commands.
    QObject::connect(manager, &Na3DViewManager::commandRequested, &frame,
                     [f = &frame](unsigned id) { f->OnCommand(id); });
    link_.setTitleListener([f = &frame](const QString& title) {
        f->setWindowTitle(title + QStringLiteral(" - Velmora"));
    });

    if (app_) {
        app_->setDocument(&link_);
        app_->addSettingsOwner(&managerSettings_);
        app_->addSettingsOwner(&documentSettings_);
    }
}

NaAppWorkspace::~NaAppWorkspace() {
    if (app_) {
        app_->removeSettingsOwner(&documentSettings_);
        app_->removeSettingsOwner(&managerSettings_);
        if (app_->document() == &link_) app_->setDocument(nullptr);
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
    // The manager's current tool commits into the document as the manager goes, so the manager
    // goes first.
    delete manager_.data();
    document_.reset();
}

void NaAppWorkspace::createViews() {
    if (manager_) manager_->createViews();
}
