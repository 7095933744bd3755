#pragma once

// Scenes, a pinhole camera and row-by-row rendering on plain threads for the renderer's tests
// and benchmarks. The scene owns its figures, materials, parts and lights; the camera gives the
// ray tracer its window, projection and corner rays the way the render driver does.

#include <QDir>
#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"
#include "render/Na3DVRTLight.h"
#include "render/Na3DVRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRayTrace.h"
#include "render/NaRenderSceneParts.h"

namespace natest {

// A perspective pinhole camera: eye, viewing direction and up, the vertical field of view in
// degrees and the image size. Window coordinates as the views have them: x to the right and y
// downward from the top-left corner; pixel (x, y) covers x..x+1, y..y+1.
struct PinholeCamera {
    Na3DPoint eye;
    Na3DPoint forward{0, 0, -1};
    Na3DPoint up{0, 1, 0};
    double fovY = 40;
    int width = 64, height = 64;
    double nearDistance = 0.05;
    double farDistance = 1000;

    Na3DPoint F() const { return forward.normalized(); }
    Na3DPoint R() const { return crossProduct(F(), up).normalized(); }
    Na3DPoint U() const { return crossProduct(R(), F()); }
    double tanY() const { return std::tan(fovY * 3.14159265358979 / 360.0); }
    double tanX() const { return tanY() * width / height; }

    // The direction (with forward component 1) through a window point.
    Na3DPoint through(double x, double y) const {
        return F() + R() * ((2.0 * x / width - 1.0) * tanX()) -
               U() * ((2.0 * y / height - 1.0) * tanY());
    }
    // The unit ray through a window point, from the eye.
    Na3DPoint rayDirection(double x, double y) const { return through(x, y).normalized(); }

    // Window point and depth of a world point (as the projection gives them).
    void project(double& x, double& y, const Na3DPoint& p) const {
        const Na3DPoint v = p - eye;
        const double zc = dotProduct(v, F());
        x = width / 2.0 + dotProduct(v, R()) / zc * (width / (2 * tanX()));
        y = height / 2.0 - dotProduct(v, U()) / zc * (height / (2 * tanY()));
    }

    // Hands the camera to the ray tracer and builds its structures.
    bool apply(NaRayTrace& rt, bool screenGrid = true) const {
        const Na3DPoint f = F(), r = R(), u = U();
        const double sx = width / (2 * tanX()), sy = height / (2 * tanY());
        // (px, py, depth, w): pixel = (px / w, py / w), w = depth = distance along the axis.
        auto row = [&](const Na3DPoint& a, double wa, const Na3DPoint& b, double wb) {
            const Na3DPoint c = a * wa + b * wb;
            return std::vector<double>{c.x, c.y, c.z, -dotProduct(c, eye)};
        };
        const auto r0 = row(f, width / 2.0, r, sx);
        const auto r1 = row(f, height / 2.0, u, -sy);
        const auto r2 = row(f, 1.0, f, 0.0);
        Na3DTMatrix proj(r0[0], r0[1], r0[2], r0[3], r1[0], r1[1], r1[2], r1[3], r2[0], r2[1],
                         r2[2], r2[3], r2[0], r2[1], r2[2], r2[3]);
        const double xs[4] = {0, double(width), 0, double(width)};
        const double ys[4] = {0, 0, double(height), double(height)};
        Na3DSegment corners[4];
        double depthScale[4];
        for (int k = 0; k < 4; ++k) {
            const Na3DPoint d = through(xs[k], ys[k]);
            corners[k] = Na3DSegment(eye + d * nearDistance, eye + d * farDistance);
            depthScale[k] = 1.0 / d.length();
        }
        return rt.buildAcceleration(0, width, 0, height, proj, depthScale, -nearDistance, corners,
                                    width, height, screenGrid);
    }
};

// Figures, materials, parts and lights of one test scene, with its ray tracer.
class Scene {
public:
    Scene() = default;
    ~Scene() {
        // build hands the list to the ray tracer, which leaves `parts` the ones it refused.
        if (rt && handedOver)
            for (NaRTObject* p : rt->takeParts()) delete p;
        rt.reset();
        for (NaRTObject* p : parts) delete p;
        for (NaRTLight* l : lights) delete l;
        Na3DVRTMaterial::detachAll(materialList());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Na3DViewMaterial* material(uint32_t diffuse, uint32_t ambient = 0, uint32_t specular = 0) {
        auto m = std::make_unique<Na3DViewMaterial>(L"test");
        m->m_diffuseColor = diffuse;
        m->m_ambientColor = ambient;
        m->m_specularColor = specular;
        m->m_shininess = 1;
        materials.push_back(std::move(m));
        return materials.back().get();
    }
    template <class F>
    F* add(F* figure) {
        figures.emplace_back(figure);
        return figure;
    }
    Na3DViewTriangle* triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                               Na3DViewMaterial* m) {
        return add(new Na3DViewTriangle(Na3DTriangle(a, b, c), m));
    }
    // Two triangles a, b, c and a, c, d.
    void quad(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint& d,
              Na3DViewMaterial* m) {
        triangle(a, b, c, m);
        triangle(a, c, d, m);
    }
    Na3DViewLight* light(int kind, const Na3DPoint& position, uint32_t color, double strength) {
        return add(new Na3DViewLight(position, color, strength, kind));
    }

    std::vector<Na3DViewMaterial*> materialList() const {
        std::vector<Na3DViewMaterial*> out;
        for (const auto& m : materials) out.push_back(m.get());
        return out;
    }

    // Converts every figure (lights become lights), attaches the render-time materials and makes
    // the ray tracer; `configure` writes its settings before the build.
    template <class Configure>
    NaRayTrace& build(const PinholeCamera& camera, Configure configure, bool screenGrid = true) {
        Na3DVRTMaterial::attachAll(materialList());
        rt = std::make_unique<NaRayTrace>();
        configure(*rt);
        for (const auto& f : figures) {
            if (f->getType() == kFigLight)
                lights.push_back(new Na3DVRTLight(static_cast<Na3DViewLight*>(f.get())));
            else
                buildSceneParts(parts, f.get());
        }
        rt->addParts(std::move(parts));
        handedOver = true;
        for (NaRTLight* l : lights) rt->addLight(l);
        camera.apply(*rt, screenGrid);
        return *rt;
    }
    NaRayTrace& build(const PinholeCamera& camera) {
        return build(camera, [](NaRayTrace&) {});
    }

    std::vector<std::unique_ptr<Na3DViewMaterial>> materials;
    std::vector<std::unique_ptr<Na3DViewFigureBase>> figures;
    std::vector<NaRTObject*> parts;
    std::vector<NaRTLight*> lights;
    std::unique_ptr<NaRayTrace> rt;
    bool handedOver = false;  // build gave rt the list of the parts it traces
};

// A box of six quads, each side divided n x n.
inline void box(Scene& s, const Na3DPoint& lo, const Na3DPoint& hi, Na3DViewMaterial* m, int n) {
    auto face = [&](const Na3DPoint& o, const Na3DPoint& u, const Na3DPoint& v) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const Na3DPoint a = o + u * (double(i) / n) + v * (double(j) / n);
                s.quad(a, a + u * (1.0 / n), a + u * (1.0 / n) + v * (1.0 / n), a + v * (1.0 / n),
                       m);
            }
    };
    const Na3DPoint d = hi - lo;
    const Na3DPoint X(d.x, 0, 0), Y(0, d.y, 0), Z(0, 0, d.z);
    face(lo, Y, X);
    face(lo + Z, X, Y);
    face(lo, X, Z);
    face(lo + Y, Z, X);
    face(lo, Z, Y);
    face(lo + X, Y, Z);
}

// A room of the classic test kind, 10 x 10 x 10 with its open side toward -y: white floor,
// ceiling and back wall, a red left and a green right wall, two white boxes, and a spot light
// under the ceiling shining down (the ceiling gets only indirect light). Walls are divided
// n x n, the boxes' sides m x m: 10 n^2 + 24 m^2 triangles.
inline void cornellRoom(Scene& s, int n, int m) {
    auto* white = s.material(0xC0C0C0, 0xC0C0C0);
    auto* red = s.material(0x2020C0, 0x2020C0);
    auto* green = s.material(0x20C020, 0x20C020);
    auto wall = [&](const Na3DPoint& o, const Na3DPoint& u, const Na3DPoint& v,
                    Na3DViewMaterial* mat) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const Na3DPoint a = o + u * (double(i) / n) + v * (double(j) / n);
                s.quad(a, a + u * (1.0 / n), a + u * (1.0 / n) + v * (1.0 / n), a + v * (1.0 / n),
                       mat);
            }
    };
    wall(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0), Na3DPoint(0, 10, 0), white);   // floor
    wall(Na3DPoint(0, 0, 10), Na3DPoint(0, 10, 0), Na3DPoint(10, 0, 0), white);  // ceiling
    wall(Na3DPoint(0, 10, 0), Na3DPoint(10, 0, 0), Na3DPoint(0, 0, 10), white);  // back
    wall(Na3DPoint(0, 0, 0), Na3DPoint(0, 10, 0), Na3DPoint(0, 0, 10), red);     // left
    wall(Na3DPoint(10, 0, 0), Na3DPoint(0, 0, 10), Na3DPoint(0, 10, 0), green);  // right
    box(s, Na3DPoint(1.5, 5, 0), Na3DPoint(4.5, 8, 6), white, m);
    box(s, Na3DPoint(5.5, 2, 0), Na3DPoint(8.5, 5, 3), white, m);
    Na3DViewLight* spot = s.light(1, Na3DPoint(5, 5, 9.5), 0xFFFFFF, 1.0);
    spot->light().m_direction = Na3DPoint(0, 0, -1);
    spot->light().m_spotAngle = 1.2;
}

inline PinholeCamera roomCamera(int width, int height) {
    PinholeCamera cam;
    cam.eye = Na3DPoint(5, -9, 5);
    cam.forward = Na3DPoint(0, 1, 0);
    cam.up = Na3DPoint(0, 0, 1);
    cam.fovY = 50;
    cam.width = width;
    cam.height = height;
    return cam;
}

// The photon pass on `threads` plain threads, each with its own generator seed; then the maps
// are balanced.
inline void photonPass(NaRayTrace& rt, int threads) {
    const unsigned n = rt.preparePhotonMaps();
    auto work = [&](int k) {
        Na3DVRTLight::seedPhotonGenerator(1234567u + 7919u * unsigned(k));
        for (unsigned i = unsigned(k); i < n; i += unsigned(threads)) rt.emitAndTracePhoton(i);
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
    work(0);
    for (std::thread& t : pool) t.join();
    if (rt.causticPhotonMap && rt.causticPrecision > 1) {
        const unsigned c = rt.prepareCausticPass();
        for (unsigned i = 0; i < c; ++i) rt.emitAndTraceCausticPhoton(i);
    }
    rt.balancePhotonMaps();
}

// The colour of every pixel centre, row by row from the top, rendered by `threads` workers that
// take rows in turn.
inline std::vector<double> render(const NaRayTrace& rt, int width, int height, int threads = 1) {
    std::vector<double> image(size_t(width) * size_t(height) * 3, 0.0);
    auto work = [&](int first) {
        for (int y = first; y < height; y += threads)
            for (int x = 0; x < width; ++x) {
                double* c = &image[(size_t(y) * size_t(width) + size_t(x)) * 3];
                double distance = 0;
                rt.tracePixel(c[0], c[1], c[2], distance, x + 0.5, y + 0.5);
            }
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
    work(0);
    for (std::thread& t : pool) t.join();
    return image;
}

// A channel as the render window stores it: trunc(c x 256) limited to 0..255.
inline int toByte(double c) {
    return int(std::clamp(std::trunc(c * 256.0), 0.0, 255.0));
}

inline NaBmp toBmp(const std::vector<double>& image, int width, int height) {
    NaBmp bmp{uint32_t(width), uint32_t(height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double* c = &image[(size_t(y) * size_t(width) + size_t(x)) * 3];
            bmp.setPixel(toByte(c[0]), toByte(c[1]), toByte(c[2]), uint32_t(x),
                         uint32_t(height - 1 - y));
        }
    return bmp;
}

// Writes a picture into build/artifacts/render (the folder the test run names).
inline void saveArtifact(const std::vector<double>& image, int width, int height,
                         const std::string& name) {
    const QByteArray root = qgetenv("VELMORA_ARTIFACTS");
    const QString folder = (root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root)) +
                           QStringLiteral("/render");
    QDir().mkpath(folder);
    const QString path =
        folder + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png");
    writeImageFile(toBmp(image, width, height), path.toStdWString(), false);
}

}  // namespace natest
