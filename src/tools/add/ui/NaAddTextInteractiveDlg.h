#pragma once

#include <string>

#include "figures/basic/NaLogFont.h"
#include "foundation/Na3DPoint.h"
#include "tools/add/ui/NaAddToolDialog.h"

class Na3DView;
class Na3DViewTextFigure;

// "文字列の追加", the dialog of the add-text tool. A click places a new text figure at once (one
// undo step "図形の追加"); further clicks and every change of a field move and edit that text in
// place, until "追加して次へ" finishes it and the next click starts another. The fields are in
// the current user coordinate system. The text and the folded state are remembered; the font
// (the default text font) and the alignment start anew at every use.
//
// While the dialog lives the undo history is locked below this use's texts; Undo of the text
// being edited makes the next click add a new one.
class NaAddTextInteractiveDlg : public NaAddToolDialog {
    Q_OBJECT

public:
    struct Remembered {
        std::wstring text;
        bool collapsed = true;
    };
    static Remembered& remembered();

    NaAddTextInteractiveDlg(CTalvixDoc& document, Na3DViewManager* manager);

    // A click at a world point with the surface normal there, in a view.
    void placeText(const Na3DPoint& point, const Na3DPoint& normal, Na3DView* view);
    void addNewText();
    // Writes the fields into the document's last figure when it is a text.
    void updateLastText();
    // After Undo and Redo: a new text comes next exactly when this use's texts are all gone.
    void syncWithHistory();
    void storeRemembered();
    void releaseHistory();

    std::wstring text;
    float textHeight = 10;
    float origin[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    int horizontalAlign = 0;
    int verticalAlign = 0;
    int alignToNormal = 0;
    NaLogFont font;
    bool isNewText = true;
    int figureCountAtStart = 0;

public slots:
    void addNext();
    void chooseFont();
    void accept() override { endTool(); }
    void reject() override { endTool(); }

protected:
    void colourChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fieldLeft();
    void enableAddNext();
    QPushButton* m_addNext;
    bool m_locked = false;
};
