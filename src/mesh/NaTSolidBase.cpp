/*
 * Instantiates the solid for two value types and tests erase marks, false for null or other record
 * types.
 */
#include "mesh/NaTSolidBase.h"

#include "mesh/NaTSForCutting_TAddedDataForCut.h"

bool NaTSolidBase_isMarkedForErase(const NaTSolidBase_AddedData* record) {
    const auto* cut = dynamic_cast<const NaTSForCutting_TAddedDataForCut*>(record);
    return cut && cut->erase == 1;
}

template class NaTSolidBase<char>;
template class NaTSolidBase<NaOpenGLFrame_TextureData*>;
