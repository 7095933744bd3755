// Sizes of the add dialogs' solids that make no solid beside the primitive's other sizes (a
// radius of 1e-6, which a typed 0 becomes in the field, or of 2e-6, on a cylinder 10 high) are
// refused with a message that names the limit, a millionth of the primitive's largest size; a
// size of 0 keeps its own refusal; whatever reaches the solid, it locks without a crash; and
// primitives the size of a small part add alike at every model scale.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaMeshPrimitives.h"
#include "tools/add/ui/NaAddMeshDlgs.h"

using namespace tools_test;

namespace add_thin_sizes_test_file {

namespace {

const std::wstring kRadius = L"半径は、０より大きな値を指定して下さい。";
const std::wstring kHeight = L"高さは、0より大きな値を指定して下さい。";
const std::wstring kSize = L"大きさは、0より大きな値を指定して下さい。";

// The refusal of a size at most a millionth of the largest size of the primitive.
std::wstring thin(const std::wstring& what, const std::wstring& limit,
                  const std::wstring& largest) {
    return what + L"は、" + limit + L"（図形の最大寸法 " + largest +
           L" の百万分の一）より大きな値を指定して下さい。";
}

TEST(AddThinSizes, ChecksRefuseSizesThatMakeNoSolidBesideTheOthersNamingTheLimit) {
    struct Case {
        std::string what;
        std::function<std::wstring(float)> check;
        std::wstring zero, thin;  // the refusals of 0 and of a size of next to nothing
    };
    const Case cases[] = {
        {"cylinder radius",
         [](float v) {
             NaCylinderFields f;
             f.radius = v;
             return naCheckCylinder(f);
         },
         kRadius, thin(L"半径", L"1e-05", L"10")},
        {"cylinder height",
         [](float v) {
             NaCylinderFields f;
             f.height = v;
             return naCheckCylinder(f);
         },
         kHeight, thin(L"高さ", L"1e-05", L"10")},
        {"cone radius",
         [](float v) {
             NaConeFields f;
             f.radius = v;
             return naCheckCone(f);
         },
         kRadius, thin(L"半径", L"2e-05", L"20")},
        {"cone stage top radius",
         [](float v) {
             NaConeStageFields f;
             f.topRadius = v;
             return naCheckConeStage(f);
         },
         kRadius, thin(L"半径(上)", L"1e-05", L"10")},
        {"cone stage bottom radius",
         [](float v) {
             NaConeStageFields f;
             f.bottomRadius = v;
             return naCheckConeStage(f);
         },
         kRadius, thin(L"半径(下)", L"1e-05", L"10")},
        {"rounded box size",
         [](float v) {
             NaRoundBoxFields f;
             f.sy = v;
             return naCheckRoundBox(f);
         },
         kSize, thin(L"大きさ", L"2e-05", L"20")},
        {"rounded box rounding",
         [](float v) {
             NaRoundBoxFields f;
             f.roundRadius = v;
             return naCheckRoundBox(f);
         },
         L"丸め半径は、0より大きな値を指定して下さい。", thin(L"丸め半径", L"2e-05", L"20")},
        {"rounded cylinder radius",
         [](float v) {
             NaRoundRevolutionFields f;
             f.radius = v;
             return naCheckRoundCylinder(f);
         },
         kRadius, thin(L"半径", L"2e-05", L"20")},
        {"rounded cone height",
         [](float v) {
             NaRoundRevolutionFields f;
             f.height = v;
             return naCheckRoundCone(f);
         },
         kHeight, thin(L"高さ", L"1e-05", L"10")},
        {"torus tube",
         [](float v) {
             NaTorusFields f;
             f.inner = f.outer - v;
             return naCheckTorus(f);
         },
         L"外径と内径には、異なる値を指定して下さい。", thin(L"外径と内径の差", L"1.5e-05", L"15")},
        {"torus inner radius",
         [](float v) {
             NaTorusFields f;
             f.inner = v;
             return naCheckTorus(f);
         },
         thin(L"内径", L"1.5e-05", L"15"), thin(L"内径", L"1.5e-05", L"15")},
        {"pipe inner radius",
         [](float v) {
             NaPipeFields f;
             f.inner = v;
             return naCheckPipe(f);
         },
         kRadius, thin(L"内径", L"1e-05", L"10")},
        {"pipe wall",
         [](float v) {
             NaPipeFields f;
             f.inner = f.outer - v;
             return naCheckPipe(f);
         },
         L"外径は内径よりも大きな値を入力して下さい。", thin(L"外径と内径の差", L"1e-05", L"10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.check(0), c.zero);
        // The field's smallest value, which a typed 0 becomes, and twice that: beside the
        // default sizes of 10 to 20, no solid.
        for (float v : {1e-6f, 2e-6f}) {
            SCOPED_TRACE(v);
            EXPECT_EQ(c.check(v), c.thin);
        }
        // A thousandth of the other sizes is a solid.
        EXPECT_EQ(c.check(0.01f), L"");
    }
    // A radius of 1e-5 beside a height of 20 is at the limit of 2e-5 and below it.
    NaCylinderFields tall;
    tall.height = 20;
    tall.radius = 1e-5f;
    EXPECT_EQ(naCheckCylinder(tall), thin(L"半径", L"2e-05", L"20"));
    tall.radius = 3e-5f;
    EXPECT_EQ(naCheckCylinder(tall), L"");
    // A primitive small all over is a solid.
    NaCylinderFields small;
    small.radius = 1e-6f;
    small.height = 2e-6f;
    EXPECT_EQ(naCheckCylinder(small), L"");
}

TEST(AddThinSizes, WhateverSizeReachesTheSolidItLocksWithoutACrash) {
    // The generators called without their check, as another caller may: the solid refuses the
    // triangles whose corners it takes for one point and locks the rest, closed where the
    // primitive is small all over.
    struct Case {
        float radius, height;
        bool closed;
    };
    const Case cases[] = {{1e-6f, 10, false},
                          {2e-6f, 10, false},
                          {1e-6f, 2e-6f, true},
                          {1e-4f, 1e-4f, true},
                          {10, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + " " + std::to_string(c.height));
        CTalvixDoc doc;
        NaCylinderFields f;
        f.radius = c.radius;
        f.height = c.height;
        std::wstring message;
        NaMeshAddOptions options;
        options.undoName = L"円柱の追加";
        Na3DViewTPolyMesh* mesh = naAddMeshFigure(
            doc, nullptr, options,
            [&](NaTriangleSink& sink) { naGenerateCylinder(f, naIdentityPlacement(), sink); },
            message);
        ASSERT_NE(mesh, nullptr);
        const NaTPolyMesh* solid = mesh->getSolid();
        EXPECT_EQ(solid->checkConsistency(false, true), "");
        if (c.closed) {
            EXPECT_TRUE(solid->isClosed());
            EXPECT_EQ(solid->getTriangleCount(), 48);
        }
    }
}

TEST(AddThinSizes, PrimitivesOfAPartsSizeAddAlikeAtEveryScale) {
    // Primitives the size of a sensor housing drawn in metres (radii of 0.8 to 2.35 mm), and the
    // same at 1/1000 to 10^6 times that: each is added as a closed solid with every triangle it
    // is made of, and the volume scaled back is the one at unit scale.
    struct Case {
        const char* what;
        std::function<std::wstring(double, NaTriangleSink&)> make;
    };
    const NaPlacement place = naIdentityPlacement();
    const Case cases[] = {
        {"sphere",
         [&](double s, NaTriangleSink& sink) {
             NaSphereFields f;
             f.radius = float(2.35e-3 * s);
             f.vertical = 24;
             f.horizontal = 48;
             if (std::wstring m = naCheckSphere(f); !m.empty()) return m;
             naGenerateSphere(f, place, sink);
             return std::wstring();
         }},
        {"cylinder",
         [&](double s, NaTriangleSink& sink) {
             NaCylinderFields f;
             f.radius = float(0.8e-3 * s);
             f.height = float(1.2e-3 * s);
             f.sectors = 96;
             if (std::wstring m = naCheckCylinder(f); !m.empty()) return m;
             naGenerateCylinder(f, place, sink);
             return std::wstring();
         }},
        {"pipe",
         [&](double s, NaTriangleSink& sink) {
             NaPipeFields f;
             f.outer = float(2.35e-3 * s);
             f.inner = float(0.5e-3 * s);
             f.height = float(1.2e-3 * s);
             f.sectors = 96;
             if (std::wstring m = naCheckPipe(f); !m.empty()) return m;
             naGeneratePipe(f, place, sink);
             return std::wstring();
         }},
        {"rounded cylinder",
         [&](double s, NaTriangleSink& sink) {
             NaRoundRevolutionFields f;
             f.radius = float(2.35e-3 * s);
             f.height = float(1.2e-3 * s);
             f.roundRadius = float(0.2e-3 * s);
             f.sectors = 96;
             if (std::wstring m = naCheckRoundCylinder(f); !m.empty()) return m;
             naGenerateRoundCylinder(f, place, sink);
             return std::wstring();
         }},
        {"torus",
         [&](double s, NaTriangleSink& sink) {
             NaTorusFields f;
             f.inner = float(0.5e-3 * s);
             f.outer = float(2.35e-3 * s);
             f.aroundAxis = f.aroundTube = 48;
             if (std::wstring m = naCheckTorus(f); !m.empty()) return m;
             naGenerateTorus(f, place, sink);
             return std::wstring();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int triangles = 0;
        double volume = 0;
        for (double scale : {1.0, 1e-3, 1e-2, 1e2, 1e4, 1e6}) {
            SCOPED_TRACE(scale);
            NaTriangleList list;
            ASSERT_EQ(c.make(scale, list), L"");
            CTalvixDoc doc;
            std::wstring message;
            NaMeshAddOptions options;
            options.undoName = L"追加";
            Na3DViewTPolyMesh* mesh = naAddMeshFigure(
                doc, nullptr, options, [&](NaTriangleSink& sink) { c.make(scale, sink); }, message);
            ASSERT_NE(mesh, nullptr);
            const NaTPolyMesh* solid = mesh->getSolid();
            EXPECT_EQ(solid->checkConsistency(true, true), "");
            EXPECT_EQ(solid->getTriangleCount(), static_cast<int>(list.triangles.size()));
            const double v = volumeOf(list) / (scale * scale * scale);
            if (scale == 1.0) {
                triangles = solid->getTriangleCount();
                volume = v;
            }
            EXPECT_EQ(solid->getTriangleCount(), triangles);
            // The fields are 32-bit floats.
            EXPECT_NEAR(v, volume, 1e-5 * volume);
        }
    }
}

// Every test starts its dialog class from the values of a new program run.
class AddThinSizesDialog : public ::testing::Test {
protected:
    void SetUp() override { NaAddCylinderDlg::rememberedFields() = NaCylinderFields{}; }
    CTalvixDoc doc;
    MessageCatcher messages;
};

TEST_F(AddThinSizesDialog, AThinRadiusIsRefusedNamingTheLimitAndTheDialogStaysOpen) {
    struct Case {
        const char *radius, *height;
        std::wstring refusal;
    };
    const Case cases[] = {{"0", "10", thin(L"半径", L"1e-05", L"10")},
                          {"0.000002", "10", thin(L"半径", L"1e-05", L"10")},
                          {"0.00001", "20", thin(L"半径", L"2e-05", L"20")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        messages.texts.clear();
        NaAddCylinderDlg dlg(doc, nullptr);
        dlg.show();
        type(&dlg, 1143, QString::fromLatin1(c.radius));
        type(&dlg, 1121, QString::fromLatin1(c.height));
        click(&dlg, 1);
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.refusal)});
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_history.empty());
}

}  // namespace

}  // namespace add_thin_sizes_test_file
