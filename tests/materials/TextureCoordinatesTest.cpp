#include <gtest/gtest.h>

#include <QString>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/texture/NaTextureCoordinates.h"

namespace {

constexpr double kEps = 5e-05;

NaTextureFrame axisFrame(const wchar_t* direction, double rotation = 0) {
    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    return naTextureFrame(direction, rotation, identity, identity, identity, identity);
}

Na3DPoint toFrame(const NaTextureFrame& f, const Na3DPoint& p) {
    Na3DPoint out;
    f.toFrame.transformPoint(out, p);
    return out;
}

NaTextureMapping unitMapping(int method) {
    NaTextureMapping m;
    m.method = method;
    m.box.add(Na3DPoint(-1, -1, -1));
    m.box.add(Na3DPoint(1, 1, 1));
    return m;
}

}  // namespace

TEST(TextureFrame, DirectionsGiveTheirAxesAndRotationTurnsAboutZ) {
    struct Case {
        const wchar_t* direction;
        Na3DPoint frameOfPoint;  // the frame coordinates of the user point (1, 2, 3)
    };
    const Case cases[] = {{L"Ｘ軸正から", {2, 3, 1}},  {L"Ｘ軸負から", {-2, 3, -1}},
                          {L"Ｙ軸正から", {-1, 3, 2}}, {L"Ｙ軸負から", {1, 3, -2}},
                          {L"Ｚ軸正から", {1, 2, 3}},  {L"Ｚ軸負から", {-1, 2, -3}}};
    for (const Case& c : cases) {
        const NaTextureFrame f = axisFrame(c.direction);
        const Na3DPoint p = toFrame(f, Na3DPoint(1, 2, 3));
        EXPECT_NEAR(p.x, c.frameOfPoint.x, 1e-9)
            << QString::fromWCharArray(c.direction).toStdString();
        EXPECT_NEAR(p.y, c.frameOfPoint.y, 1e-9);
        EXPECT_NEAR(p.z, c.frameOfPoint.z, 1e-9);
        Na3DPoint back;
        f.fromFrame.transformPoint(back, p);
        EXPECT_NEAR((back - Na3DPoint(1, 2, 3)).length(), 0, 1e-9) << "T⁻¹ undoes T";
    }
    // Rotating the texture by 90 degrees turns the frame by -90 about z'.
    const Na3DPoint r = toFrame(axisFrame(L"Ｚ軸正から", 90), Na3DPoint(1, 0, 0));
    EXPECT_NEAR(r.x, 0, 1e-9);
    EXPECT_NEAR(r.y, -1, 1e-9);
}

TEST(TextureMapping, BoxFacesAndTies) {
    struct Case {
        Na3DPoint normal;
        int face;
    };
    const Case cases[] = {{{-1, 0, 0}, 1}, {{1, 0, 0}, 2},  {{0, -1, 0}, 3}, {{0, 1, 0}, 4},
                          {{0, 0, -1}, 5}, {{0, 0, 1}, 6},  {{1, 1, 0}, 4},  {{1, 0, 1}, 6},
                          {{1, 1, 1}, 6},  {{-1, -1, 0}, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(naBoxFace(c.normal), c.face) << c.normal.x << c.normal.y << c.normal.z;

    // Face 1 (seen from −x) runs u from maxY to minY, so the picture is not mirrored.
    NaTextureMapping m = unitMapping(3);
    const Na3DPoint corners[3] = {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}};
    float u[3] = {}, v[3] = {};
    naMapPolygon(m, corners, 3, Na3DPoint(-1, 0, 0), false, u, v);
    EXPECT_FLOAT_EQ(u[0], 0);
    EXPECT_FLOAT_EQ(u[1], 1);
    EXPECT_FLOAT_EQ(v[2], 1);
}

TEST(TextureMapping, CylinderSeamAndSpherePoles) {
    NaTextureMapping m = unitMapping(1);
    // u grows from the −x' side through −y': (−1,0) is 0, (0,−1) a quarter, (1,0) a half.
    const Na3DPoint ring[3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 1}};
    float u[3] = {}, v[3] = {};
    naMapPolygon(m, ring, 3, {}, false, u, v);
    EXPECT_NEAR(u[0], 0, 1e-6);
    EXPECT_NEAR(u[1], 0.25, 1e-6);
    EXPECT_NEAR(u[2], 0.5, 1e-6);
    EXPECT_NEAR(v[2], 1, 1e-6);

    // Across the seam: one corner just before the end of the texture, one just after its
    // start; the low corner is raised by |hc| so the triangle does not squeeze the whole texture.
    const Na3DPoint seam[3] = {{-1, 0.1, 0}, {-1, -0.1, 0}, {-0.9, -0.1, 0.5}};
    naMapPolygon(m, seam, 3, {}, false, u, v);
    EXPECT_GT(u[0], 0.95f);
    EXPECT_GT(u[1], 1.0f) << "raised past the seam";
    EXPECT_GT(u[2], 1.0f);
    EXPECT_LT(std::fabs(u[1] - u[0]), 0.1f);

    // The sphere: a corner at the centre gets (0, 0); a pole takes its longitude from its
    // neighbours and sits at the top.
    NaTextureMapping s = unitMapping(2);
    const Na3DPoint pole[3] = {{0, 0, 1}, {-1, 0, 0}, {-1, -0.2, 0}};
    naMapPolygon(s, pole, 3, {}, false, u, v);
    EXPECT_NEAR(v[0], 1.0, 1e-4) << "latitude π/2 maps to vs + vc/2 + 0.5";
    EXPECT_NEAR(v[1], 0.5, 1e-6);
    const Na3DPoint centre[3] = {{0, 0, 0}, {-1, 0, 0}, {-1, -0.5, 0}};
    u[0] = v[0] = 7;
    naMapPolygon(s, centre, 3, {}, false, u, v);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(v[0], 0);
}

// A parallel placement on a triangle figure: the ε-widened box puts the corners just inside
// 0..1; an edge-on triangle is refused and keeps its coordinates; a height field in the same
// selection would still take a placement record.
TEST(TexturePlacement, ParallelOnATriangleAndRefusals) {
    CTalvixDoc doc;
    NaOpenGLTexture texture;
    Na3DViewTriangle tri(Na3DTriangle({0, 0, 0}, {2, 0, 0}, {0, 1, 0}), nullptr);
    NaTextureTargets targets{{&tri}, {{}}};
    NaTexturePlacementSettings s;
    s.referenceX = 1;
    s.referenceY = 0.5f;
    const NaTextureFrame frame = axisFrame(L"Ｚ軸正から");
    ASSERT_TRUE(naApplyTexturePlacement(doc, targets, s, &texture, frame));
    const NaTriangleTexCoords* rec = tri.ownMapping();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->texture, &texture);
    EXPECT_NEAR(rec->u[0], kEps / (2 + 2 * kEps), 1e-7);
    EXPECT_NEAR(rec->u[1], 1 - kEps / (2 + 2 * kEps), 1e-6);
    EXPECT_NEAR(rec->v[2], 1 - kEps / (1 + 2 * kEps), 1e-6);

    // Moving the reference point by dx shifts u by −dx / width.
    s.referenceX = 1.5f;
    ASSERT_TRUE(naApplyTexturePlacement(doc, targets, s, &texture, frame));
    EXPECT_NEAR(rec->u[0], kEps / (2 + 2 * kEps) - 0.5 / (2 + 2 * kEps), 1e-6);

    // Without a texture, or seen edge-on, nothing is written.
    const float before = rec->u[1];
    EXPECT_FALSE(naApplyTexturePlacement(doc, targets, s, nullptr, frame));
    EXPECT_FALSE(naApplyTexturePlacement(doc, targets, s, &texture, axisFrame(L"Ｘ軸正から")))
        << "the triangle lies in z = 0: from +x it has no height";
    EXPECT_EQ(rec->u[1], before);
    s.channel = 1;
    Na3DViewTriangle other(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr);
    NaTextureTargets second{{&other}, {{}}};
    EXPECT_TRUE(naApplyTexturePlacement(doc, second, s, &texture, frame));
    EXPECT_EQ(other.ownMapping(), nullptr) << "triangle figures take channel 0 only";
}
