#pragma once

class NaOpenGLTexture;

// The texture placement of one texture channel of a height field: grid point (column i, row j)
// has u = offsetU + scaleU * i / (columns - 1) and v = offsetV + scaleV * j / (rows - 1). The
// texture belongs to the document's texture list.
struct NaHFieldTexMapping {
    float offsetU = 0;
    float offsetV = 0;
    float scaleU = 1;
    float scaleV = 1;
    NaOpenGLTexture* texture = nullptr;
};
