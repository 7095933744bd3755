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

bool naAnyBoundToBone(const std::vector<Na3DViewFigureBase*>& figures) {
    for (Na3DViewFigureBase* f : figures)
        if (f->getGroup() && f->getGroup()->isBone()) return true;
    return false;
}
