#pragma once

#include <QPointer>

#include "app/NaCommandTarget.h"
#include "viewmanager/Na3DViewManager.h"

class CTalvixDoc;

// The document's stop on the command route: the menu commands the document handles itself
// (undo and redo, the history, colours, groups, materials, parts, textures, the world system)
// with the document's own availability rules, then the commands the higher folders registered
// with NaExtensions.
class NaDocumentCommands : public NaCommandTarget {
public:
    explicit NaDocumentCommands(CTalvixDoc& document, Na3DViewManager* manager = nullptr)
        : document_(document), manager_(manager) {}

    bool hasCommand(unsigned id) const override;
    void handleCommand(unsigned id) override;
    bool updateCommand(unsigned id, NaCommandState& state) const override;

private:
    CTalvixDoc& document_;
    // The manager is a widget of the main frame and may go before this object.
    QPointer<Na3DViewManager> manager_;
};
