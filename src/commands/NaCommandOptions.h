#pragma once

// What the option dialogs of the mesh and polyline commands gather, as plain values, with the
// checks their OK buttons make. The dialogs (commands/ui) fill these; the commands take them
// through an `ask` function, so tests give the values a user would confirm. The initial values
// are those the dialogs show the first time the program opens them.

#include <string>

// "ポリライン内部に三角形メッシュ作成": the plane the polyline is projected on (0 automatic,
// 1 XY, 2 YZ, 3 ZX, 4 the given normal). Not remembered between openings.
struct NaFaceInPLineOptions {
    int plane = 0;
    float normal[3] = {0.0f, 0.0f, 1.0f};
};
// Empty when the options may be confirmed, else the message the dialog shows.
std::wstring checkFaceInPLineOptions(const NaFaceInPLineOptions& o);

// "ポリラインの二次元オフセット" (shared by the curve and surface offsets): the distance.
struct NaOffsetOptions {
    float distance = 0.0f;
};

// "丸み付け" of polyline corners. `figureSize` as for the interpolation below.
struct NaRoundCornerOptions {
    float radius = 5.0f;
    int divisions = 10;
    double figureSize = 0;
};
// Refuses no divisions, and a radius of 0 or one too small beside the figures' size
// (naTooThinBeside).
std::wstring checkRoundCornerOptions(const NaRoundCornerOptions& o);

// "面取り" of polyline corners: the length cut off on each side of a corner.
struct NaChamferOptions {
    float length = 5.0f;
};

// "曲線で補間": segments per chain given as a count (mode 0) or a length (mode 1). `figureSize`
// is the size of the figures the command works on (naFiguresSize), which the command fills in
// before it asks and the dialog keeps; 0 when none is known.
struct NaInterpolationOptions {
    int mode = 0;
    int count = 20;
    float length = 1.0f;
    double figureSize = 0;
};
// Refuses a length of 0 or one too short beside the figures' size (naTooThinBeside).
std::wstring checkInterpolationOptions(const NaInterpolationOptions& o);

// "選択された線分の分割": pieces per segment, span or arc (at least 2). Not remembered.
struct NaDivideLinesOptions {
    int count = 2;
};

// "文字列の分解": outline curves (0) or outline polylines (1).
struct NaDecomposeTextOptions {
    int kind = 0;
};

// "三角形メッシュの部分分割": divide the surroundings too. The mode and angle are kept for the
// dialog's hidden controls; the command always divides flat, at edge midpoints.
struct NaMeshDivisionOptions {
    int mode = 0;
    int surroundings = 0;
    float angle = 90.0f;
};

// "べベル": inward and upward amounts, section shape (0 straight, 1 convex arc, 2 concave arc,
// 3 step) and divisions. `figureSize` as for the interpolation: the size of the meshes.
struct NaBevelOptions {
    float inward = 1.0f;
    float upward = 1.0f;
    int shape = 0;
    int divisions = 1;
    double figureSize = 0;
};
// Refuses amounts that are both 0 or too small beside the meshes' size (naTooThinBeside).
std::wstring checkBevelOptions(const NaBevelOptions& o);

// "三角形メッシュを丸める": subdivision kind (0 Catmull-Clark, 1 Doo-Sabin, 2 Loop), steps,
// whether neighbouring triangles are joined into quads first, and the angle that allows it.
struct NaRoundMeshOptions {
    int kind = 0;
    int steps = 2;
    int joinQuads = 1;
    float angle = 10.0f;
};

// "三角形メッシュの凹凸を減らす".
struct NaFlattenMeshOptions {
    int steps = 1;
    int joinQuads = 1;
    float angle = 10.0f;
};

// "頂点の位置を合わせる": the largest distance over which a vertex snaps.
struct NaHarmonizeOptions {
    float distance = 0.01f;
};

// "三角形メッシュのブーリアン演算": 0 交差計算, 1 和演算, 2 積演算.
struct NaBooleanOptions {
    int choice = 0;
};
