/*
 * Helpers shared by the property dialogs, which reduce a selection to one material, one overall
 * size and one bone check.
 */
#include "figures/basic/NaPropertyValues.h"

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/basic/NaBasicFigureCommon.h"

NaPropertyMaterial naGatherMaterial(const std::vector<Na3DViewFigureBase*>& figures) {
    NaPropertyMaterial m;
    if (figures.empty()) return m;
    m.material = figures[0]->getMaterial();
    m.colour = naDiffuseOf(m.material);
    for (Na3DViewFigureBase* f : figures)
        if (f->getMaterial() != m.material) m.mixed = true;
    return m;
}

double naFiguresSize(const std::vector<Na3DViewFigureBase*>& figures) {
    NaPointBounds all;
    for (Na3DViewFigureBase* f : figures) {
        // The three maxima come first, then the minima, and the box starts inside out. A figure
        // that adds nothing leaves it so and is skipped below; otherwise its huge values would
        // swamp the size.
        double box[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                         NaHugeValue,  NaHugeValue,  NaHugeValue};
        f->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        if (!(box[0] >= box[3] && box[1] >= box[4] && box[2] >= box[5])) continue;
        all.add(box[0], box[1], box[2]);
        all.add(box[3], box[4], box[5]);
    }
    return all.extent();
}

bool naAnyBoundToBone(const std::vector<Na3DViewFigureBase*>& figures) {
    for (Na3DViewFigureBase* f : figures)
        if (f->getGroup() && f->getGroup()->isBone()) return true;
    return false;
}
