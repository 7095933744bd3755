// Joints: skinning a million points with four influences each against a plain loop over packed
// points, CCD solves of 2-, 10- and 30-joint chains, and one inverse-kinematics drag step on a
// skinned mesh of 100,000 vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaCommandComposite.h"
#include "document/NaJointTransfer.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "groups/NaInverseKinematicsDrag.h"
#include "groups/NaInverseKinematicsSolver.h"
#include "mesh/NaTPolyMesh.h"

namespace {

constexpr int kSkinPoints = 1000000;

// Four bind matrices (turns about Z and shifts) and their weights.
struct FourBones {
    FourBones() {
        for (int k = 0; k < 4; ++k) {
            joints.push_back(std::make_unique<Na3DViewFigureGroup>(L"j", 2));
            const double a = 0.1 * (k + 1), c = std::cos(a), s = std::sin(a);
            const double m[12] = {c, -s, 0, 0.5 * k, s, c, 0, -0.25 * k, 0, 0, 1, 0.1 * k};
            std::copy(m, m + 12, matrices[k]);
        }
    }
    std::vector<std::unique_ptr<Na3DViewFigureGroup>> joints;
    double matrices[4][12];
    const double weights[4] = {0.1, 0.2, 0.3, 0.4};
};

Na3DPoint skinPoint(int i) {
    return Na3DPoint(i % 1000 * 0.01, i / 1000 * 0.01, (i % 7) * 0.1);
}

// The member record's path: the transfer blends the record's bind matrices for every point.
void BM_SkinMillionPointsFourInfluences(benchmark::State& state) {
    FourBones bones;
    Na3DViewFigureGroup::OneFigData data;
    data.m_bonePoints = new std::vector<NaBoneInfPoint*>();
    data.m_bonePoints->reserve(kSkinPoints);
    std::vector<Na3DPoint> present;
    present.reserve(kSkinPoints);
    for (int i = 0; i < kSkinPoints; ++i) {
        auto* p = new NaBoneInfPoint(skinPoint(i));
        p->resize(4);
        for (uint32_t k = 0; k < 4; ++k)
            p->setInfluence(bones.joints[(i + k) % 4].get(), bones.weights[k], k);
        data.m_bonePoints->push_back(p);
        present.push_back(*p);
    }
    for (int k = 0; k < 4; ++k) {
        Na3DViewFigureGroup::BindMatrix b;
        std::copy(bones.matrices[k], bones.matrices[k] + 12, b.m);
        data.m_bindMatrices.emplace_back(bones.joints[k].get(), b);
    }
    NaJointTransfer transfer;
    transfer.setData(bones.joints[0].get(), &data, present);
    std::vector<Na3DPoint> moved;
    for (auto _ : state) {
        transfer.transferPoints(present, moved);
        benchmark::DoNotOptimize(moved.data());
    }
    state.SetItemsProcessed(state.iterations() * kSkinPoints);
}
BENCHMARK(BM_SkinMillionPointsFourInfluences)->Unit(benchmark::kMillisecond);

// The same four matrices and weights applied to packed points by a plain loop.
void BM_SkinMillionPointsPlainLoop(benchmark::State& state) {
    FourBones bones;
    struct Packed {
        double x, y, z;
        uint8_t joint[4];
        double weight[4];
    };
    std::vector<Packed> points(kSkinPoints);
    for (int i = 0; i < kSkinPoints; ++i) {
        const Na3DPoint p = skinPoint(i);
        points[i] = {p.x, p.y, p.z, {}, {}};
        for (int k = 0; k < 4; ++k) {
            points[i].joint[k] = static_cast<uint8_t>((i + k) % 4);
            points[i].weight[k] = bones.weights[k];
        }
    }
    std::vector<double> out(3 * static_cast<size_t>(kSkinPoints));
    for (auto _ : state) {
        for (int i = 0; i < kSkinPoints; ++i) {
            const Packed& p = points[i];
            double x = 0, y = 0, z = 0;
            for (int k = 0; k < 4; ++k) {
                const double* m = bones.matrices[p.joint[k]];
                const double w = p.weight[k];
                x += w * (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]);
                y += w * (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]);
                z += w * (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
            }
            out[3 * i] = x, out[3 * i + 1] = y, out[3 * i + 2] = z;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSkinPoints);
}
BENCHMARK(BM_SkinMillionPointsPlainLoop)->Unit(benchmark::kMillisecond);

// A chain of n rotation joints 1 apart along X, all turning about Z; the marker is the last
// joint's end.
struct Chain {
    explicit Chain(int n) {
        for (int i = 0; i < n; ++i) {
            auto* g = new Na3DViewFigureGroup(L"j", 2);
            g->setCentre(Na3DPoint(i, 0, 0));
            g->setXAxis(Na3DPoint(1, 0, 0));
            g->setZAxis(Na3DPoint(0, 0, 1));
            g->updateJointMatrices();
            if (!joints.empty()) {
                g->m_parent = joints.back();
                joints.back()->addChild(g);
            }
            joints.push_back(g);
            doc.m_groups.push_back(g);
        }
        marker = std::make_unique<NaJointVDrawObject>(joints.back(), true);
    }
    CTalvixDoc doc;
    std::vector<Na3DViewFigureGroup*> joints;
    std::unique_ptr<NaJointVDrawObject> marker;
};

// Each solve starts from the previous solution, as the solves of a drag do; the target moves
// between two reachable points.
void BM_CcdSolve(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Chain chain(n);
    const Na3DPoint targets[2] = {Na3DPoint(0.55 * n, 0.35 * n, 0), Na3DPoint(0.35 * n, 0.55 * n, 0)};
    int k = 0;
    for (auto _ : state) {
        NaInverseKinematicsSolver::solve(chain.joints.back(), *chain.marker, targets[k]);
        k ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["miss"] = (chain.marker->getPosition() - targets[k ^ 1]).length();
}
BENCHMARK(BM_CcdSolve)->Arg(2)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

// A 400 x 250 grid (100,651 vertices) from x = 0 to 20, bound to shoulder, elbow and hand bones;
// each iteration is one mouse move of a drag of the hand: the previous solve taken back, the
// chain solved, the skin moved with its undo record.
void BM_InverseKinematicsDragStep(benchmark::State& state) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* joints[3];
    for (int i = 0; i < 3; ++i) {
        auto* g = new Na3DViewFigureGroup(L"j", 2);
        g->setCentre(Na3DPoint(10 * i, 0, 0));
        g->setXAxis(Na3DPoint(1, 0, 0));
        g->setZAxis(Na3DPoint(0, 0, 1));
        g->setBoneJoint(true);
        g->updateJointMatrices();
        if (i > 0) {
            g->m_parent = joints[i - 1];
            joints[i - 1]->addChild(g);
        }
        joints[i] = g;
        doc.m_groups.push_back(g);
    }
    const int nu = 400, nv = 250;
    NaTPolyMesh* solid = benchGridMesh(
        nu, nv, [&](int i, int j) { return Na3DPoint(20.0 * i / nu, -1 + 2.0 * j / nv, 0); });
    auto* mesh = new Na3DViewTPolyMesh();
    mesh->setMaterial(doc.m_materials.front());
    mesh->setGeometry(solid);
    doc.m_figures.push_back(mesh);
    joints[0]->addFigure(mesh, true);

    NaJointVDrawObject hand(joints[2], false);
    const Na3DPoint targets[2] = {Na3DPoint(12, 9, 0), Na3DPoint(9, 12, 0)};
    {
        NaInverseKinematicsDrag drag(&doc, &hand, nullptr);
        int k = 0;
        for (auto _ : state) {
            drag.solve(targets[k]);
            k ^= 1;
        }
        state.counters["vertices"] = static_cast<double>((nu + 1) * (nv + 1));
        delete drag.finish();
    }
    for (Na3DViewFigureGroup* g : doc.m_groups) g->removeAllFigures();
}
BENCHMARK(BM_InverseKinematicsDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
