/*
 * Exchanges a metaball figure's kept state with its present one. The constructor copies the state
 * from the figure, and doUndo swaps it item by item while the figure's factor is unregistered and
 * its batch mode is on. The shape goes through exchangeShape, which the per-kind template
 * supplies. The warp chain is held as a private clone, which the destructor deletes.
 */
#include "figures/metaball/Na3DVMetaCPropCommand.h"

#include <utility>

#include "document/Na3DViewMaterial.h"
#include "figures/metaball/Na3DViewMetaFigure.h"
#include "implicit/Na3DVImplicitFactorBase.h"
#include "implicit/Na3DVImplicitWarp.h"

Na3DVMetaCPropCommandBase::Na3DVMetaCPropCommandBase(CTalvixDoc* document,
                                                     Na3DViewMetaFigure* figure)
    : m_selected(figure->isSelected()),
      m_weight(figure->factor()->m_weight),
      m_softness(figure->factor()->m_softness),
      m_warp(figure->getWarp() ? static_cast<Na3DVImplicitWarp*>(figure->getWarp()->clone())
                               : nullptr),
      m_material(figure->getMaterial()),
      m_figure(figure),
      m_document(document) {}

Na3DVMetaCPropCommandBase::~Na3DVMetaCPropCommandBase() {
    delete m_warp;
}

bool Na3DVMetaCPropCommandBase::doUndo() {
    Na3DViewMetaFigure* f = m_figure;
    const bool registered = f->isInDocument();
    // Remembered so that a figure outside the document is not registered by the swap.
    if (registered) f->registerFactor(false);
    f->setBatch(true);

    exchangeShape();
    Na3DVImplicitFactorBase* factor = f->factor();
    std::swap(factor->m_weight, m_weight);
    std::swap(factor->m_softness, m_softness);

    // Cloned before setWarp replaces the chain. The figure receives the kept chain and the record
    // holds the clone from then on.
    Na3DVImplicitWarp* present =
        f->getWarp() ? static_cast<Na3DVImplicitWarp*>(f->getWarp()->clone()) : nullptr;
    f->setWarp(m_warp);
    m_warp = present;

    m_material = f->setMaterial(m_material);
    // The factor carries a colour of its own, so it is refreshed after the material has changed.
    if (Na3DViewMaterial* now = f->getMaterial()) factor->setColourPacked(now->m_diffuseColor);

    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;

    f->setBatch(false);
    if (registered) f->registerFactor(true);
    return true;
}
