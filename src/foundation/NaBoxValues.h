#pragma once

// Reads a box kept as six values (max x, y, z, min x, y, z), in single or double precision,
// into the six outputs of the getBoundingBox calls.
template <class T>
void naUnpackBox(const T box[6], double& maxX, double& maxY, double& maxZ, double& minX,
                 double& minY, double& minZ) {
    maxX = box[0];
    maxY = box[1];
    maxZ = box[2];
    minX = box[3];
    minY = box[4];
    minZ = box[5];
}
