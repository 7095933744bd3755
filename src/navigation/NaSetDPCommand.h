#pragma once

#include "document/NaCommandBase.h"
#include "foundation/Na3DTriangle.h"

class CTalvixDoc;

// The undo step of the drawing-plane tool ("描画平面の設定"). It holds the plane whose origin the
// views' drawing planes had before (or after) the move; undo and redo swap it with the main
// view's active plane and move every view's plane to the held origin, each view keeping its own
// axes. The views are reached through the document's view manager.
class NaSetDPCommand : public NaCommandBase {
public:
    explicit NaSetDPCommand(CTalvixDoc* document) : m_document(document) {}

    void getName(std::wstring& name) const override { name = L"描画平面の設定"; }
    // Stores the plane unless the command is undone; whether it stored it.
    bool setPlane(const Na3DTriangle& plane);
    const Na3DTriangle& plane() const { return m_plane; }

protected:
    bool doUndo() override { return swap(); }
    bool doRedo() override { return swap(); }

private:
    bool swap();

    CTalvixDoc* m_document;
    Na3DTriangle m_plane;
};
