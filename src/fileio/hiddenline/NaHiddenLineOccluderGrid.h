#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/Na3DTriangle.h"

// The triangles that can hide a line, as the window shows them. Every triangle, widened a little
// beyond what the hiding test accepts, is cut to its part in front of the viewer, projected, and
// entered in the cells of a grid over the window that its picture covers: a long thin triangle
// takes the cells along it, not those of its bounding box. An eye ray shows as a point of the
// window, so only the triangles of that point's cell can meet it.
class NaHiddenLineOccluderGrid {
public:
    // `matrix`: world to window, 16 values row by row (x and y divided by the fourth row);
    // `width` and `height`: the window; `nearW`: the fourth row's value on the near side of the
    // view volume, where eye rays start (not zero, the same sign in front of the viewer);
    // `queries`: about how many eye rays will ask.
    NaHiddenLineOccluderGrid(const std::vector<Na3DTriangle>& triangles, const double matrix[16],
                             int width, int height, double nearW, long long queries);

    // The triangles that an eye ray from the near side to a point may meet, the ray's start and
    // end showing at the window points (ox, oy) and (x, y): each once, as a range valid until the
    // next call. Every triangle where the points are far outside the window.
    std::pair<const int*, const int*> candidates(double x, double y, double ox, double oy);

    // The widening of a picture in the window (pixels), beside one of 1e-9 of its coordinates.
    static constexpr double kPictureWidening = 1e-3;

    // The slack of mayMeet for an eye ray that shows at window point (x, y) and within `reach`
    // of it.
    static double slackAt(double x, double y, double reach) {
        return reach + kPictureWidening + 1e-6 * (std::fabs(x) + std::fabs(y));
    }
    // False when triangle g's picture lies clearly apart from the window point (x, y), by more
    // than `slack` (slackAt): the eye ray cannot meet the triangle then. A triangle not wholly in
    // front of the viewer is never ruled out this way.
    bool mayMeet(int g, double x, double y, double slack) const {
        const float* side = &m_sides[9 * static_cast<size_t>(g)];
        const double s = slack + m_sideSlack[g];
        return !(side[0] * x + side[1] * y + side[2] < -s ||
                 side[3] * x + side[4] * y + side[5] < -s ||
                 side[6] * x + side[7] * y + side[8] < -s);
    }

private:
    // The picture of a triangle: its widened corners cut to the part in front of the viewer,
    // projected (up to four points; none when nothing is in front).
    int picture(const Na3DTriangle& t, double px[4], double py[4], bool* whole = nullptr) const;
    void project(const Na3DPoint& p, double& x, double& y) const;
    // Finds the fans: triangles wholly in front whose pictures share a corner with many others.
    void findFans(const std::vector<Na3DTriangle>& triangles);
    // Takes the triangles of fan `hub` listed in [begin, end) whose wedges turn toward the
    // window point (x, y), within `slack` (slackAt).
    template <class F>
    void takeFan(int hub, int begin, int end, double x, double y, double slack, F&& take) const;
    // Keeps the three sides of a whole triangle's picture (three points) for mayMeet.
    void keepSides(int g, const double px[3], const double py[3]);
    // Calls f(cell) for every cell a picture of `count` points covers.
    template <class F>
    void forEachCell(const double px[4], const double py[4], int count, F&& f) const;
    int column(double x) const;
    int row(double y) const;

    double m_matrix[16];
    int m_count;
    // The fourth row's sign in front of the viewer and the value below which nothing is in front.
    double m_sign = 1, m_front = 0;
    // False when the view gives no front side: every triangle is then a candidate everywhere.
    bool m_gridded = false;
    // Queries outside this range of the window take every triangle.
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    // The grid: origin, cell side, size, and each cell's triangles.
    double m_gx = 0, m_gy = 0, m_cell = 1;
    int m_cols = 0, m_rows = 0;
    std::vector<int> m_cellStart, m_cellTriangles;
    // The fans: the hub's window point, the widest turn of a triangle's wedge and how far a
    // widened picture reaches beyond the triangle's own. Per triangle its fan (or -1), the
    // direction from the hub of its wedge's first side (0 to 2 pi) and the wedge's turn. Each
    // cell lists the triangles of fans first, by fan and direction (with their fan and
    // direction beside them), then the others from m_cellQuiet on.
    struct Fan {
        double x, y, widest, widening;
    };
    std::vector<Fan> m_fans;
    std::vector<int> m_hub;
    std::vector<double> m_from, m_width;
    std::vector<int> m_cellQuiet, m_cellHubs;
    std::vector<double> m_cellFrom;
    // Per triangle, the sides of its picture as three lines a x + b y + c = 0 with (a, b) of unit
    // length and the picture on the positive side, and the rounding of their single precision;
    // a triangle whose picture has no sides kept has an infinite slack.
    std::vector<float> m_sides;
    std::vector<float> m_sideSlack;
    // Scratch of queries over several cells, or of every triangle.
    std::vector<int> m_found, m_seen;
    int m_query = 0;
    bool m_foundAll = false;
};
