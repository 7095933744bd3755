/*
 * Holds the constant description of each deformation tool in one static table and finds rows by
 * kind or by mode. Callers get references or pointers into that table, so they stay valid and must
 * not be freed.
 */
#include "tools/deform/NaDeformToolInfo.h"

namespace {

using K = NaDeformKind;
using F = NaDeformFrameKind;
using R = NaDeformRangeLimits;

// Rows must follow the order of NaDeformKind's values, because the lookup by kind indexes without
// checking. The profile counts match the maps: 3 with profileOfThree, 4 with profileOfFour, and 0
// for bend, which reads no profile.
const NaDeformToolInfo kTools[] = {
    {K::Twist, 34, 33032, 76, 33605, F::Axis, L"ねじる",
     L"左ドラッグ：図形をねじります。　右ドラッグ：ねじれる範囲を指定します。", 360, 0, false, 266,
     1010, L"ねじり角度：", L"範囲：", L"ねじれ方：", 3, R::ZeroToOne},
    {K::Bend, 35, 33033, 77, 33610, F::Centred, L"曲げる",
     L"左ドラッグ：図形を曲げます。　右ドラッグ：曲がる範囲を指定します。", 180, 5e-05, false, 267,
     1010, L"曲げ角度：", L"曲げ範囲：", nullptr, 0, R::None},
    {K::Taper, 36, 33036, 78, 33606, F::Axis, L"先細り",
     L"左ドラッグ：図形の先を細くします。　右ドラッグ：変形する範囲を指定します。", 2, 0, true, 268,
     1379, L"先細りの量：", L"範囲：", L"先細りの仕方：", 4, R::ZeroToOne},
    {K::Wring, 37, 33063, 79, 33607, F::Axis, L"絞る",
     L"左ドラッグ：図形を絞ります。　右ドラッグ：変形する範囲を指定します。", 2, 0, true, 292, 1379,
     L"絞り量：", L"範囲：", L"絞る方式：", 4, R::ZeroToOne},
    {K::Shear, 38, 33038, 80, 33609, F::Rotated, L"せん断",
     L"左ドラッグ：図形をせん断変形させます。　右ドラッグ：変形する範囲を指定します。", 2, 0, true,
     270, 1379, L"せん断量：", L"範囲：", L"せん断の仕方：", 3, R::ZeroToOne},
    // The range part of the prompt reads as its siblings do.
    {K::Crush, 39, 33039, 81, 33608, F::Axis, L"縮める/伸ばす",
     L"左ドラッグ：図形を縮めたり伸ばしたりします。　右ドラッグ：変形する範囲を指定します。", 2, 0,
     true, 271, 1379, L"縮め量：", L"範囲：", L"縮み方：", 3, R::ZeroToOne},
    {K::Pinch, 40, 33040, 82, 33611, F::Centred, L"つまむ",
     L"左ドラッグ：図形をつまみます。　右ドラッグ：変形する範囲を指定します。", 2, 0, true, 272,
     1379, L"つまみ量：", L"範囲：", L"変形の仕方：", 4, R::MinimumZero},
};

}  // namespace

const NaDeformToolInfo& naDeformToolInfo(NaDeformKind kind) {
    return kTools[static_cast<int>(kind)];
}

// Normal and animated modes lead to the same row, so the caller must tell them apart itself; a
// mode of no deformation tool gives null.
const NaDeformToolInfo* naDeformToolInfoForMode(int mode) {
    for (const NaDeformToolInfo& t : kTools)
        if (t.mode == mode || t.animatedMode == mode) return &t;
    return nullptr;
}

// Only twist has a separate animated name; other kinds ignore the flag.
const wchar_t* naDeformHistoryName(const NaDeformToolInfo& info, bool animated) {
    return animated && info.kind == NaDeformKind::Twist ? L"ねじる（アニメーション）" : info.name;
}
