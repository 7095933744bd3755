#include "fileio/ui/NaNativeFormatRegistration.h"

#include <QString>

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "fileio/ui/NaNativeFileCommands.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "figures/basic/NaLogFont.h"
#include "viewmanager/Na3DViewManager.h"

void registerNativeFormat() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Text records are read on the loading thread; the system font they fall back on is looked
    // up here, on the user-interface thread, first.
    (void)naDefaultTextFont();
    NaExtensions::setDocumentFiles(&NaLoadingFrame::instance());
    NaNativeFileCommands::registerCommands();
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        manager.droppedFileReader = [&manager](const std::wstring& path, bool insert) {
            CTalvixDoc* doc = manager.getDocument();
            if (!doc) return false;
            const QString file = QString::fromStdWString(path);
            return insert ? naInsertFile(*doc, file) : naOpenDroppedFile(*doc, file);
        };
    });
}
