/*
 * Builds a triangle strip or fan from two rails of vertex numbers that grow in step. extend must
 * see n = 1, which starts both rails, before any larger n, because it reads their last entries.
 */
#include "tools/add/NaMeshToolRails.h"

#include <cstddef>

void NaMeshToolRails::extend(int n, int orientation) {
    if (n == 0) return;
    if (n == 1) {
        a = {orientation == 0 ? 1 : 0};
        b = {orientation == 0 ? 0 : 1};
        return;
    }
    bool onA = orientation == 0;
    // Orientation 2 alternates: a repeated end of a means that b moved last. Vertices 0 to 4 give
    // (0, 1, 2), (2, 1, 3), (2, 3, 4).
    if (orientation == 2) onA = n == 2 || (a.size() >= 2 && a[a.size() - 1] == a[a.size() - 2]);
    if (onA) {
        a.push_back(n);
        b.push_back(b.back());
    } else {
        a.push_back(a.back());
        b.push_back(n);
    }
}

void NaMeshToolRails::dropLast() {
    if (!a.empty()) a.pop_back();
    if (!b.empty()) b.pop_back();
}

std::vector<std::array<int, 3>> NaMeshToolRails::triangles() const {
    std::vector<std::array<int, 3>> out;
    for (std::size_t i = 1; i < a.size() && i < b.size(); ++i) {
        if (a[i - 1] == a[i])
            out.push_back({a[i - 1], b[i - 1], b[i]});
        else
            out.push_back({a[i - 1], b[i - 1], a[i]});
    }
    return out;
}
