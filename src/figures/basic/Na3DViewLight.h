#pragma once

#include <vector>

#include "document/NaDrawingWork.h"
#include "figures/basic/NaBasicFigureBase.h"
#include "figures/basic/NaLightFigure.h"

class CTalvixDoc;
class NaCommandComposite;
class Na3DVLightCPropCommand;

// The light figure (type 5): one NaLightFigure and its target, the tip of the direction
// (position + direction), which is the second control point. Lights have no material and no
// texture; the views draw a symbol per kind in the light's colour.
class Na3DViewLight : public NaBasicFigureBase {
public:
    // A parallel white light of strength 1 at the origin.
    Na3DViewLight();
    Na3DViewLight(const Na3DPoint& position, uint32_t colour, double strength, int kind);
    // The default light, then `other`'s light values and target.
    explicit Na3DViewLight(Na3DViewLight* other);

    NaLightFigure& light() { return *static_cast<NaLightFigure*>(m_geometry); }
    Na3DPoint& target() { return m_target; }
    void updateTarget() { m_target = light().m_position + light().m_direction; }
    // Copies the light values and the target; the base part stays.
    void assignLight(Na3DViewLight* other);

    bool canHaveMaterial() override { return false; }
    void setGeometry(Na3DFigure* geometry) override;
    void transform(const Na3DTMatrix& m) override;
    // The property entry: one light, its property dialog, then its record in the composite.
    // Several lights: only a message with their count per kind; nothing changes. False when the
    // dialog is cancelled.
    NaFigureType getType() override { return kFigLight; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    std::vector<Na3DPoint*> controlPoints() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void turnOver() override {}
    // Drawn unlit.
    std::uint64_t getDrawingWork() override { return naDrawingWork(1, kNaWorkPerUnlitFigure); }

    // The dialog for this light; the record of the change, or null on Cancel.
    Na3DVLightCPropCommand* runPropertyDialog(CTalvixDoc* document);

private:
    Na3DPoint m_target{1, 0, 0};
};
