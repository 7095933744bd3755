/*
 * Answers document commands from a fixed table that pairs an id with a CTalvixDoc member function,
 * and passes ids outside the table to NaExtensions. The handler check, the running and the update
 * rule consult the table first, so an id listed there never reaches an extension.
 */
#include "app/NaDocumentCommands.h"

#include <algorithm>
#include <iterator>

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"

namespace {

using Handler = void (CTalvixDoc::*)();

struct DocumentCommand {
    unsigned id;
    Handler handler;
};

// The lookup stops at the first match, so ids must stay unique or a later entry could not be
// reached.
constexpr DocumentCommand kCommands[] = {
    {32832, &CTalvixDoc::OnUndo},
    {32833, &CTalvixDoc::OnRedo},
    {32873, &CTalvixDoc::OnClearHistory},
    {32782, &CTalvixDoc::OnSetPointColor},
    {32778, &CTalvixDoc::OnSetLineColor},
    {32780, &CTalvixDoc::OnSetFaceColor},
    {32795, &CTalvixDoc::OnChangeFigureColor},
    {32814, &CTalvixDoc::OnDeleteSelectedFigures},
    {33164, &CTalvixDoc::OnFigureAttributes},
    {33244, &CTalvixDoc::OnMakePart},
    {32810, &CTalvixDoc::OnGroup},
    {33130, &CTalvixDoc::OnAddToGroup},
    {32811, &CTalvixDoc::OnRemoveFromGroup},
    {32864, &CTalvixDoc::OnChangeMaterial},
    {32798, &CTalvixDoc::OnDeleteAllTextures},
    {33560, &CTalvixDoc::OnSwitchToWorldCoordSystem},
};

const DocumentCommand* find(unsigned id) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const DocumentCommand& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

}  // namespace

bool NaDocumentCommands::hasCommand(unsigned id) const {
    return find(id) != nullptr || NaExtensions::hasDocumentCommand(id);
}

void NaDocumentCommands::handleCommand(unsigned id) {
    if (const DocumentCommand* c = find(id)) {
        (document_.*(c->handler))();
        return;
    }
    // The context is built for each call because the manager may have been destroyed since the
    // last one; the pointer is then null.
    NaExtensionContext context{document_, manager_.data()};
    NaExtensions::runDocumentCommand(id, context);
}

bool NaDocumentCommands::updateCommand(unsigned id, NaCommandState& state) const {
    // Only commands that have a handler here get the document's rule: a rule without a handler
    // would show an item enabled that does nothing.
    if (!find(id)) {
        const NaExtensionContext context{document_, manager_.data()};
        return NaExtensions::updateDocumentCommand(id, context, state);
    }
    // False means that there is no rule, which leaves the command enabled and unmarked.
    if (!document_.RulesOnCommand(id)) return false;
    state.enabled = document_.IsCommandEnabled(id);
    return true;
}
