/*
 * Copies the centre, angles and sizes out of a 3D cursor and back into one; restore without an
 * earlier take would write zero angles and zero sizes.
 */
#include "navigation/ui/NaCursorSnapshot.h"

#include "view/Na3DCursorDObject.h"

void NaCursorSnapshot::take(const Na3DCursorDObject& cursor) {
    center = cursor.m_center;
    cursor.getAngles(angles[0], angles[1], angles[2]);
    sizes[0] = cursor.m_sizeX;
    sizes[1] = cursor.m_sizeY;
    sizes[2] = cursor.m_sizeZ;
}

void NaCursorSnapshot::restore(Na3DCursorDObject& cursor) const {
    cursor.m_center = center;
    cursor.setAngles(angles[0], angles[1], angles[2]);
    cursor.m_sizeX = sizes[0];
    cursor.m_sizeY = sizes[1];
    cursor.m_sizeZ = sizes[2];
}
