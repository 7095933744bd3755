#pragma once

#include <cstdint>
#include <memory>

#include "navigation/NaDialogToolHandler.h"

class Na3DViewMaterial;
class NaArrowDrawObject;
#include "navigation/ui/NaSetViewpointWithPosAndVDlg.h"

// Tool mode 14: an eye point and the vector to the point looked at, typed or given by two left
// clicks (a rubber line follows the mouse from the eye, an arrow shows the vector; a right click
// takes back the first point). When the tool ends without Cancel the main view goes into
// perspective and looks from the eye along the vector. A double click acts as OK. Nothing is
// recorded for undo.
class NaSetViewpointWithPosAndVHandler : public NaDialogToolHandler<NaSetViewpointWithPosAndVDlg> {
public:
    explicit NaSetViewpointWithPosAndVHandler(Na3DViewManager* manager);
    ~NaSetViewpointWithPosAndVHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

    const NaArrowDrawObject& arrow() const { return *m_arrow; }
    bool hasRubberLine() const { return m_line != 0; }

    // Puts the dialog's eye and direction on the main view when the tool was not cancelled.
    void applyEye();

private:
    void removeLine();

    std::unique_ptr<Na3DViewMaterial> m_material;
    std::unique_ptr<NaArrowDrawObject> m_arrow;
    uintptr_t m_line = 0;
    Na3DView* m_lineView = nullptr;
};
