#pragma once

#include "tools/add/NaFractalMountain.h"
#include "tools/add/ui/NaAddFieldsDialog.h"

// "フラクタル山の追加": a random mountain landscape at the 3D cursor, as a height field or, with
// "三角形メッシュで作成", as a flat-shaded triangle mesh. Every OK seeds the random draws with
// the clock.
class NaAddFractalMountainDlg : public NaAddFieldsDialog<NaFractalMountainFields> {
    Q_OBJECT
public:
    NaAddFractalMountainDlg(CTalvixDoc& document, Na3DViewManager* manager,
                            QWidget* parent = nullptr);
    static NaFractalMountainFields& rememberedFields();
    // The seed of the next OK (tests fix it; the clock's seconds otherwise).
    static std::function<uint32_t()>& seedSource();

protected:
    std::wstring check() override;
    bool build(std::wstring& message) override;
};
