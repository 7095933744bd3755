#pragma once

#include <string>

#include "tools/add/ui/NaFieldDialog.h"

// The frame every modal add dialog shares (see NaFieldDialog for the controls).
//
// OK runs, in this order: readFields, check (the dialog's own validation, which may correct
// values silently), remember (only while "設定の保存" is checked; it is checked again at every
// opening), build (the figure is made and appended as one undo step); then the dialog closes and
// the views redraw. A failing check or build shows its message and keeps the dialog open with
// the typed values. A colour chosen with "変更..." stays in the document after Cancel.
class NaAddDialog : public NaFieldDialog {
    Q_OBJECT

public:
    NaAddDialog(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                ColourRow colourRow = ColourRow::Material, bool rememberBox = true,
                QWidget* parent = nullptr);

    bool rememberChecked() const;

public slots:
    void accept() override;

protected:
    // The dialog's own validation; may correct fields. Empty accepts.
    virtual std::wstring check() { return {}; }
    // Copies the fields into the class's remembered defaults.
    virtual void remember() {}
    // Builds and appends the figure; false with a message (or without, to stay open silently).
    virtual bool build(std::wstring& message) = 0;

    // The colour row, the body and the "設定の保存"/OK/Cancel row; call once after the body is
    // complete.
    void finishLayout();

private:
    QCheckBox* m_remember = nullptr;
};
