#pragma once

#include "document/NaCommandComposite.h"

class CTalvixDoc;

// A change of the document's animation time with the joint poses it brought: the children are
// the poses' records. The command keeps the other time: made before the change, it holds the time
// the document had then; every undo and redo swaps it with the document's time and undoes or
// redoes the children (undo swaps first, redo last).
//
// Callers either file it in the history, or take it back at once with `swapTimeAndUndo` and
// delete it (copying and exporting write the figures as posed at time 0 that way).
class NaChangeAnimationTimeCommand : public NaCommandComposite {
public:
    // Remembers the document's present time.
    explicit NaChangeAnimationTimeCommand(CTalvixDoc* document);

    // Puts the remembered time back and undoes the poses, without telling the views and without
    // touching the undone state; a second call does nothing.
    void swapTimeAndUndo();

    CTalvixDoc* m_document;
    float m_otherTime;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void swapTime();
    void refresh();

    bool m_takenBack = false;
};
