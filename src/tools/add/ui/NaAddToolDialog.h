#pragma once

#include <functional>

#include "tools/add/ui/NaFieldDialog.h"

class NaDlgExpandButton;
class QFrame;
class QHBoxLayout;

// The modeless dialog of an interactive add tool. It opens at the top-left corner of the view
// manager's window without taking the focus from the views and stays while the tool runs.
//
// Its upper part (the colour row and the buttons the tool lays out in upper()) always shows; the
// lower part (body(): the coordinate fields) folds away with ">>" (1061). Whether it is folded is
// remembered by the tool across uses.
//
// Ending: every button that ends the tool calls endTool(), which the tool's handler connects to
// the view manager; the handler's destructor then finishes the tool and retires the dialog.
// Escape and the close box run reject().
class NaAddToolDialog : public NaFieldDialog {
    Q_OBJECT

public:
    NaAddToolDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                    ColourRow colourRow, bool collapsed);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void toggleCollapsed() { setCollapsed(!m_collapsed); }

    // Ends the tool (set by the tool's handler).
    std::function<void()> onEnd;
    void endTool() {
        if (onEnd) onEnd();
    }

protected:
    QHBoxLayout* upper() const { return m_upper; }
    QPushButton* addButton(int id, const QString& text);
    // Lays the parts out, shows the fields and the dialog at its place.
    void finishToolLayout();

private:
    bool m_collapsed;
    QHBoxLayout* m_upper;
    QFrame* m_lower = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
};
