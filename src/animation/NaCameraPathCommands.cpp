#include "animation/NaCameraPathCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/NaPropertyValues.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaCameraPathCommands {

namespace {

// A vector without a direction: the look a key is given to mean "none yet" is exactly zero, and
// any other has a direction however short it is (a path along a small part).
bool isZeroVector(const Na3DPoint& v) {
    return naDirection(v, 0.0) == Na3DPoint();
}

// Applies `edit` to every key of each selected camera path, one swap record per path.
template <class Edit>
void editEveryKey(CTalvixDoc& doc, unsigned id, const wchar_t* name, Edit edit) {
    NaCommandFrame frame(doc, id);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigCameraPath};
    if (!frame.select(request, indices)) return;
    frame.beginUpdate();
    auto* composite = new NaCommandComposite(name);
    for (int i : indices) {
        auto* figure = dynamic_cast<Na3DViewCameraPath*>(frame.figure(i));
        if (!figure) continue;
        composite->add(new NaChangeFigureCommand(figure));
        NaCameraPathFigure& path = figure->path();
        for (int k = 0; k < path.getKeyCount(); ++k) edit(path, k);
        figure->rebindToBone();
    }
    frame.record(composite);
    frame.endUpdate();
}

// The curve through `points`, sampled at N + 1 parameters spread evenly over its range (the last
// capped at the range's end). False when the curve cannot be built.
bool sampleThrough(std::vector<Na3DPoint>& out, const std::vector<Na3DPoint>& points, int n) {
    Na3DNurbsCurve curve;
    if (!NaCurveSurfaceOps::makeInterpolatingCurve(curve, points, false)) return false;
    double u0 = 0, u1 = 0;
    if (!curve.getParamRange(u0, u1)) return false;
    out.clear();
    for (int i = 0; i <= n; ++i) {
        Na3DPoint p;
        if (!curve.getPoint(p, std::min(u1, u0 + (u1 - u0) * i / n))) return false;
        out.push_back(p);
    }
    return true;
}

// The chain of keys 33060 builds: eye points and look-at and up vectors.
struct KeyChain {
    // Eyes are one within the points' 1e-7 as it stands for figures of this size.
    double same = NaPointEqualLimit;
    std::vector<Na3DPoint> eyes, looks, ups;
    void add(const Na3DPoint& eye, const Na3DPoint& look = {}, const Na3DPoint& up = {}) {
        eyes.push_back(eye);
        looks.push_back(look);
        ups.push_back(up);
    }
    // A point that continues the chain where it ends is not repeated.
    void addJoining(const Na3DPoint& eye) {
        if (!eyes.empty() && naSameWithin(eyes.back(), eye, same)) return;
        add(eye);
    }
};

}  // namespace

Na3DPoint tiltedUp(const Na3DPoint& direction) {
    // The angles of the direction itself, whatever the length it comes with.
    double ay = 0, az = 0;
    getRotateAnglesXToDirection(ay, az, naDirection(direction, 0.0));
    Na3DTMatrix r;
    setRotateXYZMatrix(r, 0, ay, az);
    return Na3DPoint(r.get(0, 2), r.get(1, 2), r.get(2, 2));
}

std::vector<Na3DSegment> chainInOrder(const std::vector<NaPolyLine::SegmentIterator>& chain) {
    std::vector<Na3DSegment> out;
    for (const auto& it : chain) out.push_back(it.getSegment().first);
    if (out.size() >= 3) {
        if (!naSegmentsFollow(out[0], out[1])) std::reverse(out.begin(), out.end());
    }
    return out;
}

void reverseCameraPathDirection(CTalvixDoc& doc) {
    editEveryKey(doc, kReverseDirection, L"カメラ経路の方向反転",
                 [](NaCameraPathFigure& path, int k) {
                     Na3DPoint v;
                     path.getTargetPoint(v, k);
                     path.setTargetPoint(-v, k);
                 });
}

void turnCameraPathsUpsideDown(CTalvixDoc& doc) {
    editEveryKey(doc, kUpsideDown, L"カメラ経路の上下反転", [](NaCameraPathFigure& path, int k) {
        Na3DPoint v;
        path.getUpPoint(v, k);
        path.setUpPoint(-v, k);
    });
}

bool interpolateCameraPath(NaCameraPathFigure& out, const NaCameraPathFigure& path,
                           const NaInterpolationOptions& options) {
    std::vector<Na3DPoint> E = path.eyePoints(), T = path.targetPoints(), U = path.upPoints();
    if (E.size() == 2) {
        // Two keys alone give a straight curve; a middle key lets the curve bend its vectors.
        const Na3DPoint m = (E[0] + E[1]) * 0.5;
        const Na3DPoint look = ((T[0] - E[0]) + (T[1] - E[1])) * 0.5;
        const Na3DPoint up = ((U[0] - E[0]) + (U[1] - E[1])) * 0.5;
        E.insert(E.begin() + 1, m);
        T.insert(T.begin() + 1, m + look);
        U.insert(U.begin() + 1, m + up);
    }
    int n = options.count;
    if (options.mode == 1) {
        if (!(options.length > 0)) return false;
        double length = 0;
        for (size_t k = 1; k < E.size(); ++k) length += (E[k] - E[k - 1]).length();
        // As many pieces as the length takes, up to a bound that keeps the count an int and
        // the path one the program can hold.
        constexpr double kMostPieces = 1e6;
        n = static_cast<int>(std::min(std::ceil(length / options.length), kMostPieces));
    }
    // A path whose eyes all coincide has no length to divide: it is kept as it is.
    if (n <= 0) return false;
    std::vector<Na3DPoint> eyes, looks, ups;
    if (!sampleThrough(eyes, E, n) || !sampleThrough(looks, T, n) || !sampleThrough(ups, U, n))
        return false;
    out = NaCameraPathFigure(eyes, looks, ups);
    return true;
}

void interpolateCameraPaths(CTalvixDoc& doc, const Ask<NaInterpolationOptions>& ask) {
    NaCommandFrame frame(doc, kInterpolate);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigCameraPath};
    if (!frame.select(request, indices)) return;
    NaInterpolationOptions options;
    std::vector<Na3DViewFigureBase*> selected;
    for (int i : indices) selected.push_back(frame.figure(i));
    options.figureSize = naFiguresSize(selected);
    if (ask && !ask(options)) return;
    if (!checkInterpolationOptions(options).empty()) return;
    frame.beginUpdate();
    auto* composite = new NaCommandComposite(L"カメラ経路を曲線で補間");
    auto* add = new NaAddCommand(&doc);
    composite->add(add);
    // Only the paths that got a replacement are erased: a path whose curves cannot be built
    // stays as it was.
    std::vector<int> replaced;
    for (int i : indices) {
        auto* source = dynamic_cast<Na3DViewCameraPath*>(frame.figure(i));
        if (!source) continue;
        NaCameraPathFigure smooth;
        if (!interpolateCameraPath(smooth, source->path(), options)) continue;
        auto* figure = new Na3DViewCameraPath();
        figure->setGeometry(new NaCameraPathFigure(smooth));
        figure->copyDisplayAttributes(source);
        figure->setSelected(true);
        frame.append(add, figure, source->getGroup());
        replaced.push_back(i);
    }
    if (replaced.empty()) {
        delete composite;
        frame.endUpdate(false);
        return;
    }
    composite->add(frame.erase(replaced));
    frame.record(composite);
    frame.endUpdate();
}

void defaultKeyOrientation(const CTalvixDoc& doc, const std::vector<Na3DPoint>& eyes, size_t i,
                           Na3DPoint& look, Na3DPoint& up) {
    const size_t m = eyes.size();
    // A lone key has no direction to take.
    if (m < 2) return;
    Na3DPoint d = i == 0       ? eyes[1] - eyes[0]
                  : i == m - 1 ? eyes[m - 1] - eyes[m - 2]
                               : (eyes[i + 1] - eyes[i - 1]) * 0.5;
    const double w = d.length() / 2;
    if (isZeroVector(d)) d = Na3DPoint(1, 0, 0);
    look = naWithLength(d, w, 0.0);
    Na3DPoint inUCS = d;
    doc.VectorWorldToUCS(inUCS);
    up = tiltedUp(inUCS);
    doc.VectorUCSToWorld(up);
    up = naWithLength(up, w, 0.0);
}

void makeCameraPathFromFigures(CTalvixDoc& doc, const Ask<std::wstring>& ask) {
    NaCommandFrame frame(doc, kMakeFromFigures);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigSegment, kFigPolyline, kFigCameraPath};
    if (!frame.select(request, indices)) return;
    std::wstring text = L"カメラ経路";
    if (ask && !ask(text)) return;
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", static_cast<int>(indices.size()) + 1);
    const std::wstring name = text + number;

    Na3DViewFigureGroup* group = frame.figure(indices.front())->getGroup();
    for (int i : indices)
        if (frame.figure(i)->getGroup() != group) group = nullptr;

    frame.beginUpdate();
    KeyChain chain;
    std::vector<Na3DViewFigureBase*> figures;
    for (int i : indices) figures.push_back(frame.figure(i));
    chain.same = naLengthTolerance(NaPointEqualLimit, naFiguresSize(figures));
    for (int i : indices) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            chain.addJoining(s->segment().getPoint0());
            chain.add(s->segment().getPoint1());
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
            p->polyline().getConnectedChains(chains);
            for (const auto& c : chains) {
                const std::vector<Na3DSegment> walk = chainInOrder(c);
                if (walk.empty()) continue;
                chain.addJoining(walk.front().getPoint0());
                for (const Na3DSegment& s : walk) chain.add(s.getPoint1());
            }
        } else if (auto* c = dynamic_cast<Na3DViewCameraPath*>(f)) {
            const NaCameraPathFigure& path = c->path();
            for (int k = 0; k < path.getKeyCount(); ++k) {
                Na3DPoint e, t, u;
                path.getEyePoint(e, k);
                path.getTargetPoint(t, k);
                path.getUpPoint(u, k);
                if (k == 0 && !chain.eyes.empty() &&
                    naSameWithin(chain.eyes.back(), e, chain.same)) {
                    // The path continues the chain: its first key merges into the chain's last.
                    if (!isZeroVector(chain.looks.back())) {
                        chain.looks.back() = (chain.looks.back() + t) * 0.5;
                        chain.ups.back() = (chain.ups.back() + u) * 0.5;
                    }
                    continue;
                }
                chain.add(e, t, u);
            }
        }
    }
    if (chain.eyes.empty()) return;
    for (size_t i = 0; i < chain.eyes.size(); ++i)
        if (isZeroVector(chain.looks[i]))
            defaultKeyOrientation(doc, chain.eyes, i, chain.looks[i], chain.ups[i]);
    for (size_t i = 0; i < chain.eyes.size(); ++i) {
        chain.looks[i] += chain.eyes[i];
        chain.ups[i] += chain.eyes[i];
    }
    auto* composite = new NaCommandComposite(L"カメラ経路の作成（図形の連結）");
    auto* add = new NaAddCommand(&doc);
    composite->add(add);
    auto* figure = new Na3DViewCameraPath();
    figure->setGeometry(new NaCameraPathFigure(chain.eyes, chain.looks, chain.ups));
    figure->setName(name);
    figure->setSelected(true);
    frame.append(add, figure, group);
    composite->add(frame.erase(indices));
    frame.record(composite);
    frame.endUpdate();
}

}  // namespace NaCameraPathCommands
