#pragma once

// The fields of the dialogs that add triangle-mesh primitives, as the dialogs exchange them
// (32-bit floats and ints), with the values a dialog class starts with in a new run of the
// program. Positions and angles (degrees) are in the current user coordinate system.

struct NaPlaceFields {
    float x = 0, y = 0, z = 0;
    float ax = 0, ay = 0, az = 0;
};

// Types: 0 latitude and longitude rings, 1 subdivided icosahedron, 2 subdivided cube.
struct NaSphereFields {
    NaPlaceFields place;
    float radius = 10;
    int vertical = 12;    // latitude bands; the division count of types 1 and 2
    int horizontal = 12;  // longitude sectors (type 0)
    int type = 0;
};

struct NaBoxFields {
    NaPlaceFields place;
    float sx = 20, sy = 20, sz = 20;
    int nx = 1, ny = 1, nz = 1;
};

// The cylinder stands on the middle of its axis.
struct NaCylinderFields {
    NaPlaceFields place;
    float radius = 10, height = 10;
    int sectors = 12;
    int rows = 1;
    int top = 1, bottom = 1;
};

// The cone stands on the centre of its base.
struct NaConeFields {
    NaPlaceFields place;
    float radius = 10, height = 20;
    int sectors = 12;
    int bottom = 1;
};

struct NaConeStageFields {
    NaPlaceFields place;
    float topRadius = 5, bottomRadius = 10, height = 10;
    int sectors = 12;
    int top = 1, bottom = 1;
};

struct NaDiscFields {
    NaPlaceFields place;
    float radius = 10;
    int sectors = 20;
    int rings = 1;
};

struct NaRoundBoxFields {
    NaPlaceFields place;
    float sx = 20, sy = 20, sz = 20;
    int nx = 1, ny = 1, nz = 1;
    int roundDivisions = 4;
    float roundRadius = 2.5f;
};

// The rounded cylinder and the rounded cone share their fields.
struct NaRoundRevolutionFields {
    NaPlaceFields place;
    float radius = 10, height = 20;
    int sectors = 12;
    float roundRadius = 2.5f;
    int roundDivisions = 4;
};

// Both radii are measured from the axis: the outer one to the outermost points of the tube.
struct NaTorusFields {
    NaPlaceFields place;
    float inner = 7.5f, outer = 15;
    unsigned aroundAxis = 12, aroundTube = 12;
};

struct NaPipeFields {
    NaPlaceFields place;
    float outer = 10, inner = 5, height = 10;
    unsigned sectors = 12, rows = 1;
    int top = 1, bottom = 1;
};

struct NaPlaneFields {
    NaPlaceFields place;
    float width = 20, height = 20;
    int columns = 1, rows = 1;
};

struct NaPyramidFields {
    NaPlaceFields place;  // the centre of the base
    float side = 10, height = 10;
    int bottom = 1;
};

// Kinds: 0 tetrahedron, 1 cube, 2 octahedron, 3 dodecahedron, 4 icosahedron.
struct NaRegularSolidFields {
    NaPlaceFields place;
    float sx = 20, sy = 20, sz = 20;
    int kind = 0;
};
