#pragma once

#include <functional>

#include "app/NaCommandTarget.h"

class CTalvixDoc;
class Na3DViewManager;
class NaDocumentFiles;

// What a command of a higher folder works on: the document and its one view manager.
struct NaExtensionContext {
    CTalvixDoc& document;
    Na3DViewManager* manager;  // null in tests that run commands without views
};

// The folders above the shell (figure kinds, tools, document commands, file formats) plug into
// it here, so that the shell never includes them: each folder has one registration function
// that main() calls before the application starts, and that tests call before they build a
// workspace.
//
// - Document commands answer at the document's stop of the command route, after the document's
//   own commands, with an optional enabling rule (without one the command is enabled).
// - View manager setups run on every view manager the workspace creates, before its views are
//   made: the place for tool factories and preparations.
//
// Registration happens once at start-up on the user-interface thread; a second registration of
// the same command id replaces the first.
class NaExtensions {
public:
    using Handler = std::function<void(NaExtensionContext&)>;
    using UpdateRule = std::function<bool(const NaExtensionContext&, NaCommandState&)>;
    using ManagerSetup = std::function<void(Na3DViewManager&)>;

    static void addDocumentCommand(unsigned id, Handler handler, UpdateRule rule = {});
    static bool hasDocumentCommand(unsigned id);
    // Runs the command; false when no folder registered it.
    static bool runDocumentCommand(unsigned id, NaExtensionContext& context);
    // Fills `state` from the command's rule; false when it has none.
    static bool updateDocumentCommand(unsigned id, const NaExtensionContext& context,
                                      NaCommandState& state);

    static void addManagerSetup(ManagerSetup setup);
    static void setUpManager(Na3DViewManager& manager);

    // The document file format the shell reads and writes documents with (not owned; null
    // while none is installed).
    static void setDocumentFiles(NaDocumentFiles* files);
    static NaDocumentFiles* documentFiles();
};
