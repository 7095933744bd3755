#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"
#include "subdiv/kernel/Na3DSubdivSurface.h"

// One face of a subdivision surface as an independent piece that knows its bounding box and
// splits into pieces covering the refined surface of that face. Repeated splitting of the
// pieces whose boxes meet a ray locates hits on the limit surface.
//
// Boxes are six doubles: max x, y, z, then min x, y, z.
class Na3DSubdivSurface_OneFace : public Na3DFigure {
public:
    ~Na3DSubdivSurface_OneFace() override = default;

    using Na3DFigure::getBoundingBox;
    // The stored box (as of the last updateBoundingBox).
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    // 1 for a patch piece, 0 for a local-mesh piece.
    virtual int getType() const = 0;
    virtual std::unique_ptr<Na3DSubdivSurface_OneFace> clone() const = 0;
    // Appends the sub-pieces (four for a patch, one per corner for a local mesh).
    virtual void split(std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out) = 0;
    virtual bool isRegular() const = 0;
    virtual void updateBoundingBox() = 0;
    // The piece's centre and a normal scaled by the reciprocal of its squared length.
    virtual void getCentre(Na3DPoint& point, Na3DPoint& vector) const = 0;
    // The mean texture coordinates of the piece in `channel`; false (nothing written) when it
    // has none there.
    virtual bool getCentreTexCoords(float& u, float& v, int64_t& texture, int channel) const = 0;

protected:
    double m_box[6] = {0, 0, 0, 0, 0, 0};
};

// A regular quad: the 4 x 4 control net (row by row) of a uniform bicubic patch covering the
// quad between control points 5, 6, 10 and 9. Texture records hold four (u, v) pairs in grid
// order: top-left, top-right, bottom-left, bottom-right.
class Na3DSubdivSurface_OneFaceSimple : public Na3DSubdivSurface_OneFace {
public:
    explicit Na3DSubdivSurface_OneFaceSimple(int channelCount);

    bool transform(const Na3DTMatrix& m) override;
    int getType() const override { return 1; }
    std::unique_ptr<Na3DSubdivSurface_OneFace> clone() const override;
    // One regular Catmull-Clark step of the net: the four 4 x 4 windows of the 5 x 5 result,
    // covering the quarters at the corners 5, 6, 9 and 10 in that order. The parent stays.
    void split(std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out) override;
    bool isRegular() const override { return true; }
    void updateBoundingBox() override;
    void getCentre(Na3DPoint& point, Na3DPoint& vector) const override;
    bool getCentreTexCoords(float& u, float& v, int64_t& texture, int channel) const override;

    void getControlPoints(std::vector<Na3DPoint>& out) const;

    int m_channelCount;
    Na3DPoint m_points[16];
    NaSubdivTexArray m_tex;
};

// The mesh of a local-mesh piece; it may run the step that moves only its central face.
class Na3DSubdivSurface_LocalMesh : public Na3DSubdivSurface {
public:
    using Na3DSubdivSurface::Na3DSubdivSurface;
    void subdivideAroundFace(const Face* centre) { catmullClarkStep(true, centre); }
};

// Any other face: a private copy of the face (the central face, first in the copy's face list)
// and of the faces around its corners. After split the piece's mesh has changed: it may then
// only be destroyed.
class Na3DSubdivSurface_OneFaceComplex : public Na3DSubdivSurface_OneFace {
public:
    explicit Na3DSubdivSurface_OneFaceComplex(int channelCount);

    bool transform(const Na3DTMatrix& m) override;
    int getType() const override { return 0; }
    std::unique_ptr<Na3DSubdivSurface_OneFace> clone() const override;
    // A Catmull-Clark step of the own mesh that moves only the central face's corners, then one
    // piece per quad of the central face, in corner order.
    void split(std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out) override;
    bool isRegular() const override { return false; }
    void updateBoundingBox() override;
    void getCentre(Na3DPoint& point, Na3DPoint& vector) const override;
    bool getCentreTexCoords(float& u, float& v, int64_t& texture, int channel) const override;

    void getFaceCorners(std::vector<Na3DPoint>& out) const;
    bool isSplit() const { return m_split; }

    Na3DSubdivSurface_LocalMesh m_mesh;
    NaHalfEdgeStructBase_Face* m_central = nullptr;

private:
    bool m_split = false;
};
