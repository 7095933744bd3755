/*
 * Keeps process-wide tables of command handlers, their optional enabling rules and view manager
 * setups, and answers run and update requests from them. The tables are created on first use, so
 * registering does not depend on the order of static initialization.
 */
#include "app/NaExtensions.h"

#include <map>
#include <vector>

namespace {

struct Registered {
    NaExtensions::Handler handler;
    NaExtensions::UpdateRule rule;
};

std::map<unsigned, Registered>& documentCommands() {
    static std::map<unsigned, Registered> commands;
    return commands;
}

std::vector<NaExtensions::ManagerSetup>& managerSetups() {
    static std::vector<NaExtensions::ManagerSetup> setups;
    return setups;
}

}  // namespace

void NaExtensions::addDocumentCommand(unsigned id, Handler handler, UpdateRule rule) {
    if (!handler) {
        // An empty handler removes the command, so a stored handler can always be called without a
        // test.
        documentCommands().erase(id);
        return;
    }
    documentCommands()[id] = Registered{std::move(handler), std::move(rule)};
}

bool NaExtensions::hasDocumentCommand(unsigned id) {
    return documentCommands().count(id) != 0;
}

bool NaExtensions::runDocumentCommand(unsigned id, NaExtensionContext& context) {
    const auto it = documentCommands().find(id);
    if (it == documentCommands().end()) return false;
    // A copy: the handler may register commands itself.
    const Handler handler = it->second.handler;
    // Without the copy, a handler that replaced or removed its own id would destroy the function
    // while it runs.
    handler(context);
    return true;
}

bool NaExtensions::updateDocumentCommand(unsigned id, const NaExtensionContext& context,
                                         NaCommandState& state) {
    const auto it = documentCommands().find(id);
    // False means either an unknown command or one without a rule; hasDocumentCommand() tells them
    // apart.
    if (it == documentCommands().end() || !it->second.rule) return false;
    return it->second.rule(context, state);
}

namespace {
NaDocumentFiles* g_documentFiles = nullptr;
}

void NaExtensions::setDocumentFiles(NaDocumentFiles* files) {
    g_documentFiles = files;
}

NaDocumentFiles* NaExtensions::documentFiles() {
    return g_documentFiles;
}

void NaExtensions::addManagerSetup(ManagerSetup setup) {
    if (setup) managerSetups().push_back(std::move(setup));
}

void NaExtensions::setUpManager(Na3DViewManager& manager) {
    // Runs in registration order. A setup must not add another one, as growing the vector would
    // invalidate this loop.
    for (const ManagerSetup& setup : managerSetups()) setup(manager);
}
