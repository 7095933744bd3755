/*
 * Wide-character Japanese texts as compile-time constants, `inline` so that every source including
 * the header shares one pointer per message; the kM texts concern bones, camera paths, lines and
 * joints, the kT texts textures.
 */
#pragma once

// The messages of the view manager's start commands.
namespace NaViewMessages {
inline constexpr const wchar_t* kM1 = L"ボーンに属している図形は動かせません。";
inline constexpr const wchar_t* kM2 = L"ボーンに属している図形の頂点は編集できません。";
inline constexpr const wchar_t* kM3 =
    L"この操作は、ポリラインからカメラ経路を作成してから行ってください。";
// The two adjacent literals join into one string, so only the `\n` breaks the line.
inline constexpr const wchar_t* kM4 =
    L"選択されている線は閉じています。\nこの操作は、線分や、閉じていないポリライン・曲線・円弧図形"
    L"を選択してから行って下さい。";
inline constexpr const wchar_t* kM5 =
    L"この操作は、関節（ボーン以外）に属している図形を選択、または部分選択してから行ってください。";
inline constexpr const wchar_t* kT1 = L"この操作は、図形にテクスチャを貼ってから実行してください。";
inline constexpr const wchar_t* kT2 =
    L"この操作は、テクスチャの貼られている面を選択してから行ってください。";
// Unlike kT1 and kT2, this and kT4 ask for nothing: they state how the texture is laid.
inline constexpr const wchar_t* kT3 = L"曲面には、その方向に沿ってテクスチャが貼られます。";
inline constexpr const wchar_t* kT4 = L"高さマップには、その高さ方向からテクスチャが貼られます。";
}  // namespace NaViewMessages
