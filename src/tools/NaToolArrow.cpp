/*
 * Creates a tool's arrow with an empty segment and hands its pointer to the view manager, while
 * ownership stays here.
 */
#include "tools/NaToolArrow.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/Na3DSegment.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/Na3DViewManager.h"

NaToolArrow::NaToolArrow(Na3DViewManager& manager) {
    CTalvixDoc* doc = manager.document();
    m_material.reset(doc ? doc->GetMaterialByColor(0xFFFFFF, false, false)
                         : new Na3DViewMaterial(L"white"));
    m_arrow = std::make_unique<NaArrowDrawObject>(Na3DSegment(), 0, m_material.get());
    manager.addToolDrawObject(m_arrow.get());
}

// Defined where both member types are complete, which unique_ptr needs to delete them.
NaToolArrow::~NaToolArrow() = default;
