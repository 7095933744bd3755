#pragma once

#include "app/NaCommandTarget.h"

class CTalvixDoc;

// The document's stop on the command route: the menu commands the document handles itself
// (undo and redo, the history, colours, groups, materials, parts, textures, the world system)
// with the document's own availability rules.
class NaDocumentCommands : public NaCommandTarget {
public:
    explicit NaDocumentCommands(CTalvixDoc& document) : document_(document) {}

    bool hasCommand(unsigned id) const override;
    void handleCommand(unsigned id) override;
    bool updateCommand(unsigned id, NaCommandState& state) const override;

private:
    CTalvixDoc& document_;
};
