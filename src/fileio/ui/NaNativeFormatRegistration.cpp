#include "fileio/ui/NaNativeFormatRegistration.h"

#include <QString>

#include "app/CTalvixApp.h"
#include "app/NaDocumentLink.h"
#include "app/NaExtensions.h"
#include "fileio/ui/NaNativeFileCommands.h"
#include "fileio/ui/NaNativeFormat.h"
#include "figures/basic/NaLogFont.h"
#include "viewmanager/Na3DViewManager.h"

void registerNativeFormat() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Text records are read on the loading thread; the system font they fall back on is looked
    // up here, on the user-interface thread, first.
    (void)naDefaultTextFont();
    NaExtensions::setDocumentFiles(&NaNativeFormat::instance());
    NaNativeFileCommands::registerCommands();
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        manager.droppedFileReader = [](const std::wstring& path, bool insert) {
            CTalvixApp* app = CTalvixApp::instance();
            NaDocumentLink* link = app ? app->document() : nullptr;
            if (!link) return false;
            const QString file = QString::fromStdWString(path);
            if (insert) return link->insertFile(file);
            if (!link->readFile(file)) return false;
            link->setPathName(file);
            app->recentFiles().add(file);
            return true;
        };
    });
}
