#pragma once

#include <memory>
#include <string>
#include <vector>

#include "figures/basic/NaLogFont.h"
#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"

class Na3DNurbsCurve;
class NaPolyLine;

// The geometry of a text figure: lines of text (CR LF breaks) in a font, measured in font pixels
// and scaled into world units, laid out in the local XY plane (x along a line, y upwards, lines
// stacked downwards), anchored at its position by two alignment codes and turned by three
// angles. Width and height are derived: a change of text, font or scale is followed by one of
// the size operations, which measure the text again.
//
// Alignment: horizontal 0 left, 1 centre, 2 right; vertical 0 bottom, 1 centre, 2 top. Codes
// outside 0..2 (a damaged file) are treated as the nearest valid code.
class NaTextFigure : public Na3DFigure {
public:
    NaTextFigure();
    NaTextFigure(const NaTextFigure& other) = default;
    NaTextFigure& operator=(const NaTextFigure& other) = default;
    ~NaTextFigure() override = default;

    // The text's extent in pixels: the widest line (its advance plus the overhang of its last
    // character) and the sum of the line heights; an empty line measures as "l".
    void measureText(int& width, int& height, const NaLogFont* font = nullptr) const;
    void updateSize();
    // Sets the width (or height) and derives scale and the other side from the measured text.
    void setWidth(double w);
    void setHeight(double h);
    void setPosition(const Na3DPoint& p);
    void setRotation(double ax, double ay, double az);
    void updateMatrix();
    // Brings alignment codes from a file into 0..2.
    void clampAlignment();

    // World corners (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax).
    void getCorners(double xs[4], double ys[4], double zs[4]) const;
    Na3DPoint corner(int k) const;
    // Text and world corners of every line, in line order.
    void getLineRectangles(std::vector<std::wstring>& texts, std::vector<Na3DPoint>& corners) const;
    // The local point (x, y) in the world.
    Na3DPoint toWorld(double x, double y) const;

    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    // The glyph outlines for exploding, one entry per text line that has an outline, the last
    // line first: cubic curves, one per closed outline (a closed outline becomes an open curve
    // whose last point is its first); or polylines of straight segments, one per character.
    using CurveLines = std::vector<std::vector<std::unique_ptr<Na3DNurbsCurve>>>;
    using PolyLineLines = std::vector<std::vector<std::unique_ptr<NaPolyLine>>>;
    void makeOutlineCurves(CurveLines& out) const;
    void makeOutlinePolyLines(PolyLineLines& out) const;

    // The lines of a text: split at each LF, the character before it (the CR) dropped.
    static std::vector<std::wstring> splitLines(const std::wstring& text);

    std::wstring text;
    NaLogFont font;
    double scale = 1.0;
    double width = 0;
    double height = 0;
    signed char horizontalAlignment = 0;
    signed char verticalAlignment = 0;
    double angleX = 0, angleY = 0, angleZ = 0;
    Na3DPoint position;
    double placement[12];

private:
    void localRectangle(double& xmin, double& xmax, double& ymin, double& ymax) const;
};

// The pixel extent of one line in a font, measured as the text figure measures its lines.
void naMeasureTextLine(double& width, double& height, const std::wstring& line, const QFont& font);
