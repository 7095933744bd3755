#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/add/NaTriangleSink.h"

// The fractal mountain of the add dialog: octaves of gradient noise summed over a square grid of
// 2^g + 1 heights a side (2^g the smallest power of two not below the larger division count),
// the valleys cut off at a floor, and a random window of the requested divisions taken out of it.

struct NaFractalMountainFields {
    NaPlaceFields place;
    float sizeX = 20, sizeY = 20;  // the landscape's extent along local X and Y
    float heightScale = 20;        // H
    int nx = 20, ny = 20;
    float bottom = 8;  // B: the floor lies at B - H / 2
    int mesh = 0;      // 1: a triangle mesh instead of a height field
};

// The largest division count along either axis: the grid then has 1025 x 1025 heights and ten
// octaves, which take well under a second.
inline constexpr int kNaFractalMaxDivisions = 1024;

// The generator of the mountain's random draws: 0..32767, the classic linear congruential
// sequence, seeded by the caller (the dialog seeds it with the clock).
class NaRandom15 {
public:
    explicit NaRandom15(uint32_t seed) : m_state(seed) {}
    int next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

// The summed grid and the window taken out of it.
struct NaFractalGrid {
    int octaves = 0;             // g
    int size = 1;                // n = 2^g + 1
    std::vector<float> heights;  // n * n, row-major (rows along local Y)
    int ox = 0, oy = 0;          // the window's first column and row
    int nx = 0, ny = 0;
    // Height of window column i (0..nx), row j (0..ny).
    float at(int i, int j) const { return heights[(oy + j) * size + (ox + i)]; }
};

std::wstring naCheckFractalMountain(const NaFractalMountainFields& f);
// Draws, in this order, rz, rx, ry (the noise offsets), then the window's column and row.
NaFractalGrid naFractalMountainGrid(const NaFractalMountainFields& f, NaRandom15& random);
// The window as a triangle mesh, two triangles per cell facing local +Z, columns outer.
void naGenerateFractalMesh(const NaFractalMountainFields& f, const NaFractalGrid& grid,
                           const NaPlacement& p, NaTriangleSink& sink);

class CTalvixDoc;
class Na3DViewHField;
class Na3DViewMaterial;

// The window as a height field figure (smooth shading on, the material given): its grid corner
// at the placed (-X/2, -Y/2, 0), its spacing X / nx by Y / ny, its angles the typed ones turned
// into world angles. Selected and appended as one undo step named `undoName`; null with
// `message` when memory ran out (nothing appended then).
Na3DViewHField* naAddFractalHeightField(CTalvixDoc& document, Na3DViewMaterial* material,
                                        const NaFractalMountainFields& f, const NaFractalGrid& grid,
                                        const std::wstring& undoName, std::wstring& message);
