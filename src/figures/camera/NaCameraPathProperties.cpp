/*
 * Builds the texts of the camera path dialogs from key counts and eye path lengths, and checks the
 * name entered.
 */
#include "figures/camera/NaCameraPathProperties.h"

#include <locale>
#include <sstream>

#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/camera/NaCameraPathFigure.h"

std::wstring naFormatPathLength(double length) {
    std::wostringstream out;
    // Keeps the decimal point and leaves out digit grouping whatever the global locale is; 1234567
    // comes out as 1.23457e+06.
    out.imbue(std::locale::classic());
    out << length;
    return out.str();
}

std::wstring naCameraPathInfoText(const NaCameraPathFigure& path) {
    return L"頂点数:" + std::to_wstring(path.getKeyCount()) + L"\r\n長さ：" +
           naFormatPathLength(path.eyePathLength());
}

std::wstring naCameraPathsSummaryText(const std::vector<Na3DViewFigureBase*>& paths) {
    int keys = 0;
    double length = 0;
    int count = 0;
    for (Na3DViewFigureBase* f : paths) {
        auto* p = dynamic_cast<Na3DViewCameraPath*>(f);
        // Other figures are left out of the count as well as of the sums.
        if (!p) continue;
        ++count;
        keys += p->path().getKeyCount();
        length += p->path().eyePathLength();
    }
    return std::to_wstring(count) + L"本のカメラ経路\r\n総頂点数:" + std::to_wstring(keys) +
           L"\r\n総延長：" + naFormatPathLength(length);
}

std::wstring naCheckCameraPathName(const std::wstring& name) {
    // Only the empty string is refused; a name made of spaces passes.
    return name.empty() ? L"名前を指定して下さい。" : std::wstring();
}
