#pragma once

#include "tools/add/NaHFieldFromImage.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

// "画像から高さマップの作成": a height field from an image file, one grid height per pixel, in
// world coordinates. Every number starts at 0 (or at the 3D cursor's box); only the image's path
// carries over to the next opening, whenever the dialog closes. The material starts as the
// document's first one.
class NaMakeHFieldFromBitmapDlg : public NaAddFieldsDialog<NaHFieldImageFields> {
    Q_OBJECT
public:
    NaMakeHFieldFromBitmapDlg(CTalvixDoc& document, Na3DViewManager* manager,
                              QWidget* parent = nullptr);
    ~NaMakeHFieldFromBitmapDlg() override;

    static NaHFieldImageFields& rememberedFields();
    // The filter of "参照...", readable image files first.
    static QString imageFilter();

public slots:
    // "参照...": false when no file was chosen.
    bool browse();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};
