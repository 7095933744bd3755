#pragma once

#include <string>
#include <vector>

class Na3DViewFigureBase;
class NaCameraPathFigure;

// The texts and the check of the camera-path property dialog, without widgets.

// A length as the dialogs show it: six significant digits, fixed or exponent notation, whichever
// is shorter.
std::wstring naFormatPathLength(double length);
// "頂点数:" key count, CR LF, "長さ：" length of the eye polyline.
std::wstring naCameraPathInfoText(const NaCameraPathFigure& path);
// For several paths: the count + "本のカメラ経路", "総頂点数:" the sum of the key counts, "総延長："
// the sum of the lengths; CR LF between the lines.
std::wstring naCameraPathsSummaryText(const std::vector<Na3DViewFigureBase*>& paths);
// OK's check of the name; empty accepts.
std::wstring naCheckCameraPathName(const std::wstring& name);
