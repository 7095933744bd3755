#pragma once

#include "tools/add/NaBlockRefAdd.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

class QListWidget;

// "パーツ図形の追加": places a reference to one of the document's parts, in world coordinates,
// with the size it shall have or the part's own size. It has no colour, no material and no
// "設定の保存"; the list index and the own-size check box are remembered for the program's run
// whenever the dialog closes, by OK or by Cancel. The document must hold at least one part.
class NaAddBlockRefDlg : public NaAddFieldsDialog<NaBlockRefAddFields> {
    Q_OBJECT
public:
    NaAddBlockRefDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    ~NaAddBlockRefDlg() override;

    static NaBlockRefAddFields& rememberedFields();
    QListWidget* partList() const { return m_list; }

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;

private:
    Na3DViewFigureBlock* selectedPart() const;
    void takePartSize();
    void ownSizeClicked();
    void partChanged(int row);
    void enableSizes();

    QListWidget* m_list;
    QCheckBox* m_ownSize;
};
