#include "commands/NaBooleanCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "commands/NaCommandFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DOctree.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTSolidBase_ForTReduction.h"

namespace NaBooleanCommand {

namespace {

constexpr const wchar_t* kTwoMeshes = L"この操作は、三角形メッシュを二つ選択してから行って下さい。";
constexpr const wchar_t* kEmptyMesh =
    L"三角形のない三角形メッシュが選択されています。ブーリアン演算は実行できません。";
constexpr const wchar_t* kNoExtent =
    L"大きさのない三角形メッシュが選択されています。ブーリアン演算は実行できません。";
constexpr const wchar_t* kKernelFailed =
    L"三角形メッシュの交差を計算できなかったため、ブーリアン演算は実行されませんでした。";

// The size of the models in kernel coordinates.
constexpr double kKernelSize = 1000;
// In kernel coordinates: how far a border vertex of one piece may lie off a border side of
// another to count as lying on it, and how far from the side's ends (at least the rounding the
// points carry).
constexpr double kOnSide = 1e-6;
constexpr double kApart = 1e-6;

void boxOfPoints(double box[6], const NaTPolyMesh& solid) {
    box[0] = box[1] = box[2] = -NaHugeValue;
    box[3] = box[4] = box[5] = NaHugeValue;
    for (int i = 0; i < solid.getPointCount(); ++i) {
        const Na3DPoint& p = *solid.getPoint(i);
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], c[a]);
            box[a + 3] = std::min(box[a + 3], c[a]);
        }
    }
}

// The piece read out of a kernel solid.
Piece pieceOf(const NaTSolidBase<char>& solid) {
    Piece piece;
    piece.points.reserve(static_cast<size_t>(solid.getPointCount()));
    for (int i = 0; i < solid.getPointCount(); ++i) {
        const Na3DPoint& p = *solid.getPoint(i);
        piece.points.emplace_back(p.x, p.y, p.z);
    }
    solid.GetTriangleIndices(piece.i0, piece.i1, piece.i2);
    return piece;
}

// Vertices on straight stretches of the piece's open border go (the whole piece handed to the
// vertex-removal solid, judged as a part of the kernel's model whose points carry `rounding`).
void reduceWhole(Piece& piece, double rounding) {
    if (piece.i0.empty()) return;
    NaTPolyMesh_ForTReduction solid;
    std::vector<bool> accepted;
    if (!solid.setIndexedTriangles(accepted, piece.points, piece.i0, piece.i1, piece.i2)) return;
    solid.polygonReduction(true, kKernelSize, rounding);
    Piece out;
    out.points.resize(static_cast<size_t>(solid.getPointCount()));
    for (int i = 0; i < solid.getPointCount(); ++i)
        solid.getPoint(out.points[static_cast<size_t>(i)], i);
    solid.GetTriangleIndices(out.i0, out.i1, out.i2);
    piece = std::move(out);
}

uint64_t edgeKey(int a, int b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// For each triangle of the piece, bit k set when its side k (corner k to corner k + 1) has no
// triangle running it the other way. The sides are sorted once by their undirected ends and
// compared within each run: a hash table of a few hundred thousand sides spent most of its time
// allocating nodes, and a search per side most of its time waiting for memory.
std::vector<unsigned char> openSides(const Piece& piece) {
    const size_t n = piece.i0.size();
    struct Side {
        uint64_t ends;  // lower end, higher end
        uint32_t slot;  // triangle * 3 + k
        bool upward;    // runs from the lower end to the higher one
    };
    std::vector<Side> sides;
    sides.reserve(3 * n);
    for (size_t t = 0; t < n; ++t) {
        const int c[3] = {piece.i0[t], piece.i1[t], piece.i2[t]};
        for (int k = 0; k < 3; ++k) {
            const int a = c[k], b = c[(k + 1) % 3];
            sides.push_back({edgeKey(std::min(a, b), std::max(a, b)),
                             static_cast<uint32_t>(3 * t + static_cast<size_t>(k)), a < b});
        }
    }
    std::sort(sides.begin(), sides.end(),
              [](const Side& x, const Side& y) { return x.ends < y.ends; });
    std::vector<unsigned char> open(n, 0);
    for (size_t i = 0; i < sides.size();) {
        size_t j = i;
        bool up = false, down = false;
        for (; j < sides.size() && sides[j].ends == sides[i].ends; ++j)
            (sides[j].upward ? up : down) = true;
        for (size_t k = i; k < j; ++k)
            if (!(sides[k].upward ? down : up))
                open[sides[k].slot / 3] |= static_cast<unsigned char>(1u << (sides[k].slot % 3));
        i = j;
    }
    return open;
}

// Vertices on straight stretches of the piece's open border go. Only the triangles around the
// border can change: a removed border vertex takes its fan with it, and every triangle of that
// fan touches the border. So the vertex-removal solid gets those triangles alone (a piece of a
// dense model has a hundred times more), and the result is spliced back. Their band has an open
// edge of its own towards the rest, which may run straight through a point (three points of a
// finely divided surface in a line); a point the removal takes there is no border point, so
// the band is tried again with that point's triangles in it, which puts the point inside. Should
// that not settle in a few tries, or the band not be much smaller than the piece, the whole
// piece is reduced instead.
void reduceBorder(Piece& piece, double rounding) {
    const size_t n = piece.i0.size();
    if (n == 0) return;
    const std::vector<unsigned char> open = openSides(piece);
    std::vector<char> onBorder(piece.points.size(), 0);
    for (size_t t = 0; t < n; ++t) {
        if (!open[t]) continue;
        const int c[3] = {piece.i0[t], piece.i1[t], piece.i2[t]};
        for (int k = 0; k < 3; ++k)
            if (open[t] & (1u << k))
                onBorder[static_cast<size_t>(c[k])] =
                    onBorder[static_cast<size_t>(c[(k + 1) % 3])] = 1;
    }
    // The points whose triangles make the band: the border's, and those of the band's own edge
    // that an earlier try took.
    std::vector<char> inside = onBorder;
    constexpr int kTries = 4;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::vector<size_t> band;
        for (size_t t = 0; t < n; ++t)
            if (inside[static_cast<size_t>(piece.i0[t])] ||
                inside[static_cast<size_t>(piece.i1[t])] ||
                inside[static_cast<size_t>(piece.i2[t])])
                band.push_back(t);
        if (band.empty()) return;  // closed: nothing to remove
        if (band.size() * 4 > n) break;

        // The band with its own point numbering; each point found again by its exact position.
        Piece sub;
        std::vector<int> local(piece.points.size(), -1);
        std::vector<int> global;
        std::map<std::tuple<double, double, double>, int> byPosition;
        auto localOf = [&](int g) {
            int& l = local[static_cast<size_t>(g)];
            if (l < 0) {
                l = static_cast<int>(global.size());
                global.push_back(g);
                const Na3DPoint& p = piece.points[static_cast<size_t>(g)];
                sub.points.push_back(p);
                byPosition.emplace(std::make_tuple(p.x, p.y, p.z), g);
            }
            return l;
        };
        for (size_t t : band) {
            sub.i0.push_back(localOf(piece.i0[t]));
            sub.i1.push_back(localOf(piece.i1[t]));
            sub.i2.push_back(localOf(piece.i2[t]));
        }
        if (byPosition.size() != global.size()) break;  // two points at one place: no key
        reduceWhole(sub, rounding);

        // Back to the piece's numbering; every point of the band that is gone must have been on
        // the border.
        std::vector<int> mapped(sub.points.size(), -1);
        std::vector<char> kept(global.size(), 0);
        bool unknown = false;
        for (size_t i = 0; i < sub.points.size(); ++i) {
            const Na3DPoint& p = sub.points[i];
            auto it = byPosition.find(std::make_tuple(p.x, p.y, p.z));
            if (it == byPosition.end()) {
                unknown = true;
                break;
            }
            mapped[i] = it->second;
            kept[static_cast<size_t>(local[static_cast<size_t>(it->second)])] = 1;
        }
        if (unknown) break;
        bool edgeTaken = false;
        for (size_t l = 0; l < global.size(); ++l)
            if (!kept[l] && !onBorder[static_cast<size_t>(global[l])]) {
                inside[static_cast<size_t>(global[l])] = 1;
                edgeTaken = true;
            }
        if (edgeTaken) continue;

        // The triangles off the band as they were, then the band's; points no triangle uses go.
        Piece out;
        std::vector<char> inBand(n, 0);
        for (size_t t : band) inBand[t] = 1;
        std::vector<int> renumber(piece.points.size(), -1);
        auto use = [&](int g) {
            int& r = renumber[static_cast<size_t>(g)];
            if (r < 0) {
                r = static_cast<int>(out.points.size());
                out.points.push_back(piece.points[static_cast<size_t>(g)]);
            }
            return r;
        };
        auto emit = [&](int a, int b, int c) {
            out.i0.push_back(use(a));
            out.i1.push_back(use(b));
            out.i2.push_back(use(c));
        };
        for (size_t t = 0; t < n; ++t)
            if (!inBand[t]) emit(piece.i0[t], piece.i1[t], piece.i2[t]);
        for (size_t t = 0; t < sub.i0.size(); ++t)
            emit(mapped[static_cast<size_t>(sub.i0[t])], mapped[static_cast<size_t>(sub.i1[t])],
                 mapped[static_cast<size_t>(sub.i2[t])]);
        piece = std::move(out);
        return;
    }
    reduceWhole(piece, rounding);
}

// Puts back into the border sides of every piece the border vertices of the other pieces that
// lie on them.
void restoreSharedBorderVertices(std::vector<Piece>& pieces, double rounding) {
    const double sideReach = std::max(kOnSide, rounding), apart = std::max(kApart, rounding);
    // Every border vertex of every piece, each position once.
    std::vector<std::vector<unsigned char>> open(pieces.size());
    std::map<std::tuple<double, double, double>, int> ids;
    std::vector<Na3DPoint> border;
    double box[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                     NaHugeValue,  NaHugeValue,  NaHugeValue};
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        open[k] = openSides(piece);
        for (size_t t = 0; t < piece.i0.size(); ++t) {
            if (!open[k][t]) continue;
            const int c[3] = {piece.i0[t], piece.i1[t], piece.i2[t]};
            for (int e = 0; e < 3; ++e) {
                if (!(open[k][t] & (1u << e))) continue;
                for (int end = 0; end < 2; ++end) {
                    const Na3DPoint& p = piece.points[static_cast<size_t>(c[(e + end) % 3])];
                    if (ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(border.size()))
                            .second) {
                        border.push_back(p);
                        const double q[3] = {p.x, p.y, p.z};
                        for (int a = 0; a < 3; ++a) {
                            box[a] = std::max(box[a], q[a]);
                            box[a + 3] = std::min(box[a + 3], q[a]);
                        }
                    }
                }
            }
        }
    }
    if (border.empty()) return;
    const float grow = 1e-3f;
    Na3DOctree<int> index(static_cast<float>(box[0]) + grow, static_cast<float>(box[1]) + grow,
                          static_cast<float>(box[2]) + grow, static_cast<float>(box[3]) - grow,
                          static_cast<float>(box[4]) - grow, static_cast<float>(box[5]) - grow);
    for (size_t i = 0; i < border.size(); ++i) {
        const float x = static_cast<float>(border[i].x), y = static_cast<float>(border[i].y),
                    z = static_cast<float>(border[i].z);
        index.insert(x + grow, y + grow, z + grow, x - grow, y - grow, z - grow,
                     static_cast<int>(i));
    }

    std::vector<int> found;
    for (size_t k = 0; k < pieces.size(); ++k) {
        Piece& piece = pieces[k];
        std::unordered_map<int, int> local;  // border id -> point index in this piece
        Piece out;
        out.points = piece.points;
        const size_t n = piece.i0.size();
        for (size_t t = 0; t < n; ++t) {
            const int c[3] = {piece.i0[t], piece.i1[t], piece.i2[t]};
            std::vector<int> onSide[3];
            bool any = false;
            for (int e = 0; e < 3 && open[k][t]; ++e) {
                if (!(open[k][t] & (1u << e))) continue;
                const Na3DPoint& a = piece.points[static_cast<size_t>(c[e])];
                const Na3DPoint& b = piece.points[static_cast<size_t>(c[(e + 1) % 3])];
                const Na3DPoint d = b - a;
                const double len2 = d.squaredLength();
                if (len2 <= 0.0) continue;
                const double len = std::sqrt(len2);
                found.clear();
                index.findInBox(found, static_cast<float>(std::max(a.x, b.x)) + grow,
                                static_cast<float>(std::max(a.y, b.y)) + grow,
                                static_cast<float>(std::max(a.z, b.z)) + grow,
                                static_cast<float>(std::min(a.x, b.x)) - grow,
                                static_cast<float>(std::min(a.y, b.y)) - grow,
                                static_cast<float>(std::min(a.z, b.z)) - grow, 2);
                std::vector<std::pair<double, int>> hits;
                for (int id : found) {
                    const Na3DPoint& q = border[static_cast<size_t>(id)];
                    const double s = dotProduct(q - a, d) / len2;
                    if (s * len <= apart || (1.0 - s) * len <= apart) continue;
                    if ((a + d * s - q).length() > sideReach) continue;
                    hits.emplace_back(s, id);
                }
                if (hits.empty()) continue;
                std::sort(hits.begin(), hits.end());
                for (const auto& h : hits) {
                    auto it = local.find(h.second);
                    if (it == local.end()) {
                        it = local.emplace(h.second, static_cast<int>(out.points.size())).first;
                        out.points.push_back(border[static_cast<size_t>(h.second)]);
                    }
                    onSide[e].push_back(it->second);
                }
                any = true;
            }
            auto emit = [&out](int a, int b, int c2) {
                out.i0.push_back(a);
                out.i1.push_back(b);
                out.i2.push_back(c2);
            };
            if (!any) {
                emit(c[0], c[1], c[2]);
                continue;
            }
            const int sidesWithPoints = (onSide[0].empty() ? 0 : 1) + (onSide[1].empty() ? 0 : 1) +
                                        (onSide[2].empty() ? 0 : 1);
            if (sidesWithPoints == 1) {
                // Fan from the corner opposite the side: the new triangles keep the direction.
                const int e = !onSide[0].empty() ? 0 : (!onSide[1].empty() ? 1 : 2);
                std::vector<int> run{c[e]};
                run.insert(run.end(), onSide[e].begin(), onSide[e].end());
                run.push_back(c[(e + 1) % 3]);
                for (size_t j = 0; j + 1 < run.size(); ++j)
                    emit(run[j], run[j + 1], c[(e + 2) % 3]);
            } else {
                // Points on several sides: fan the polygon around the triangle's centroid, which
                // lies strictly inside it.
                std::vector<int> loop;
                for (int e = 0; e < 3; ++e) {
                    loop.push_back(c[e]);
                    loop.insert(loop.end(), onSide[e].begin(), onSide[e].end());
                }
                const Na3DPoint& p0 = piece.points[static_cast<size_t>(c[0])];
                const Na3DPoint& p1 = piece.points[static_cast<size_t>(c[1])];
                const Na3DPoint& p2 = piece.points[static_cast<size_t>(c[2])];
                const int m = static_cast<int>(out.points.size());
                out.points.push_back((p0 + p1 + p2) * (1.0 / 3.0));
                for (size_t j = 0; j < loop.size(); ++j)
                    emit(loop[j], loop[(j + 1) % loop.size()], m);
            }
        }
        piece = std::move(out);
    }
}

}  // namespace

int kernelMode(int choice) {
    switch (choice) {
        case 1:
            return 2;
        case 2:
            return 1;
        default:
            return 0;
    }
}

const wchar_t* stepName(int choice) {
    switch (choice) {
        case 1:
            return L"三角形メッシュの和演算";
        case 2:
            return L"三角形メッシュの積演算";
        default:
            return L"三角形メッシュの交差計算";
    }
}

bool normalisation(Normalisation& out, const double boxA[6], const double boxB[6]) {
    double extent = -NaHugeValue;
    for (const double* b : {boxA, boxB})
        for (int a = 0; a < 3; ++a) extent = std::max(extent, b[a] - b[a + 3]);
    if (!std::isfinite(extent) || !(extent > 0.0)) return false;
    double c[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = (std::max(boxA[a], boxB[a]) + std::min(boxA[a + 3], boxB[a + 3])) * 0.5;
        if (!std::isfinite(c[a])) return false;
    }
    out.extent = extent;
    out.scale = kKernelSize / extent;
    out.inverse = 1.0 / out.scale;
    out.centre = Na3DPoint(c[0], c[1], c[2]);
    return true;
}

void cleanUpPieces(std::vector<Piece>& pieces, double rounding) {
    for (Piece& piece : pieces) reduceBorder(piece, rounding);
    restoreSharedBorderVertices(pieces, rounding);
}

void run(CTalvixDoc& document, const Ask& ask, StageTimes* times) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark = Clock::now();
    // Time since the last lap, into `slot` when the caller measures.
    auto lap = [&mark, times](double StageTimes::*slot) {
        const Clock::time_point now = Clock::now();
        if (times) times->*slot = std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    NaCommandFrame frame(document, kCommandId);
    std::vector<int> selection;
    NaCommandSelection request;
    request.types = {kFigTriangleMesh};
    request.whole = true;
    request.part = true;
    if (!frame.select(request, selection)) return;

    // The meshes selected as a whole, anywhere in the list; bone-bound ones left out.
    std::vector<int> meshes;
    bool boneSkipped = false;
    for (int i = 0; i < frame.figureCount(); ++i) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (f->getType() != kFigTriangleMesh || !f->isSelected()) continue;
        if (NaCommandFrame::isBoneBound(f)) {
            boneSkipped = true;
            continue;
        }
        meshes.push_back(i);
    }
    if (meshes.size() != 2) {
        NaCommandFrame::message(boneSkipped ? kNaBoneVertexMessage : kTwoMeshes);
        return;
    }
    auto* figureA = static_cast<Na3DViewTPolyMesh*>(frame.figure(meshes[0]));
    auto* figureB = static_cast<Na3DViewTPolyMesh*>(frame.figure(meshes[1]));
    NaTPolyMesh* solidA = figureA->getSolid();
    NaTPolyMesh* solidB = figureB->getSolid();
    // The kernel needs triangles to start from; an empty mesh has nothing to cut.
    if (!solidA || !solidB || solidA->getTriangleCount() == 0 || solidB->getTriangleCount() == 0) {
        NaCommandFrame::message(kEmptyMesh);
        return;
    }
    const bool restricted = !solidA->isClosed() || !solidB->isClosed();

    NaBooleanOptions options;
    if (ask && !ask(options, restricted)) return;
    if (restricted) options.choice = 0;
    const int choice = std::clamp(options.choice, 0, 2);

    mark = Clock::now();
    double boxA[6], boxB[6];
    boxOfPoints(boxA, *solidA);
    boxOfPoints(boxB, *solidB);
    Normalisation map;
    if (!normalisation(map, boxA, boxB)) {
        NaCommandFrame::message(kNoExtent);
        return;
    }
    lap(&StageTimes::normalise);

    frame.beginUpdate();
    frame.setWaitCursor(true);
    // The kernel copies its inputs itself, so the meshes go to it as they are, moved into kernel
    // coordinates for the call; every point is then put back exactly as it was (a transform
    // back would leave rounding in the sources, which undo brings back).
    // Puts the points back when the kernel returns, or when it throws.
    struct Moved {
        NaTPolyMesh* solids[2];
        std::vector<Na3DPoint> kept[2];
        void restore() {
            for (int k = 0; k < 2; ++k) {
                NaTPolyMesh* s = solids[k];
                if (!s || kept[k].empty()) continue;
                for (int i = 0; i < s->getPointCount(); ++i)
                    *s->getPoint(i) = kept[k][static_cast<size_t>(i)];
                s->recalcBoundingBox();
                kept[k].clear();
            }
        }
        ~Moved() { restore(); }
    } moved{{solidA, solidB != solidA ? solidB : nullptr}, {}};
    for (int k = 0; k < 2; ++k) {
        NaTPolyMesh* s = moved.solids[k];
        if (!s) continue;
        moved.kept[k].reserve(static_cast<size_t>(s->getPointCount()));
        for (int i = 0; i < s->getPointCount(); ++i) {
            Na3DPoint& p = *s->getPoint(i);
            moved.kept[k].push_back(p);
            p = Na3DPoint((p.x - map.centre.x) * map.scale, (p.y - map.centre.y) * map.scale,
                          (p.z - map.centre.z) * map.scale);
        }
        s->recalcBoundingBox();
    }
    lap(&StageTimes::scale);

    std::vector<NaTSolidBase<char>*> outA, outB;
    const bool ok = booleanOperationOfSolids(outA, outB, *solidA, *solidB, kernelMode(choice));
    moved.restore();
    lap(&StageTimes::kernel);
    if (!ok) {
        for (auto* s : outA) delete s;
        for (auto* s : outB) delete s;
        frame.endUpdate(false);
        NaCommandFrame::message(kKernelFailed);
        return;
    }

    // Pieces of A, then of B, each in the kernel's order; cleaned up together so that pieces
    // meeting along a cut curve keep the same vertices there.
    std::vector<Piece> pieces;
    std::vector<int> sourceOf;
    for (auto* s : outA) {
        pieces.push_back(pieceOf(*s));
        sourceOf.push_back(0);
        delete s;
    }
    for (auto* s : outB) {
        pieces.push_back(pieceOf(*s));
        sourceOf.push_back(1);
        delete s;
    }
    // The meshes' points were rounded at their world coordinates: far from the origin that is
    // more, in kernel units, than the kernel's own arithmetic leaves.
    const double magnitude = std::max(naBoxMagnitude(boxA), naBoxMagnitude(boxB));
    cleanUpPieces(pieces, map.scale * NaSolidJoinRule::rounding(magnitude));
    frame.setWaitCursor(false);
    lap(&StageTimes::cleanUp);

    auto* add = new NaAddCommand(&document);
    auto* step = new NaCommandComposite(stepName(choice));
    step->add(add);
    Na3DViewTPolyMesh* sources[2] = {figureA, figureB};
    for (size_t k = 0; k < pieces.size(); ++k) {
        Piece& piece = pieces[k];
        for (Na3DPoint& p : piece.points)
            p = Na3DPoint(p.x * map.inverse + map.centre.x, p.y * map.inverse + map.centre.y,
                          p.z * map.inverse + map.centre.z);
        auto* solid = new NaTPolyMesh;
        std::vector<bool> accepted;
        if (!solid->setIndexedTriangles(accepted, piece.points, piece.i0, piece.i1, piece.i2)) {
            delete solid;
            continue;
        }
        Na3DViewTPolyMesh* source = sources[sourceOf[k]];
        auto* f = new Na3DViewTPolyMesh;
        f->copyDisplayAttributes(source);
        f->setMaterial(source->getMaterial());
        f->setGeometry(solid);
        f->m_smoothingAngle = source->m_smoothingAngle;
        f->setSmoothDrawing(source->isSmoothDrawing());
        f->updateNormals();
        frame.append(add, f, source->getGroup());
    }
    lap(&StageTimes::figures);
    step->add(frame.erase(meshes));
    frame.record(step);
    frame.endUpdate();
    lap(&StageTimes::record);
}

}  // namespace NaBooleanCommand
