#pragma once

// The scene of one render and the engine that answers ray queries about it. The code is split
// by topic:
//   NaRayTrace.cpp           construction, settings, scene intake, acceleration, nearest hits
//   NaRayTrace_Screen.cpp    the screen grid and primary hits
//   NaRayTrace_Shade.cpp     pixel tracing, recursive shading, glossy cones, volume effects
//   NaRayTrace_Lights.cpp    light sampling and shadow segments
//   NaRayTrace_Photons.cpp   the photon passes and photon gather rays
//   NaRayTrace_Indirect.cpp  the light at a hit and the irradiance cache
//
// Life cycle: construct; write the settings; addParts once; append the lights; set the
// background; buildAcceleration once; for global illumination run the photon passes and
// balancePhotonMaps; then any number of threads call the ray queries and shading operations at
// once. While rays are traced everything is read-only except the irradiance cache (appends are
// serialised) and the photon maps (their stores lock themselves). NaRayTrace never deletes the
// parts, the lights or the background.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "render/NaShadowCasterBounds.h"

class Na2DGridWithDepth;
class Na3DGridInt;
class NaIrradianceCacheIndex;
class NaPhotonMap;
class NaRTExtraData;
class NaRTLight;
class NaRTMaterial;
class NaRTObject;
class NaRayTraceBackgroundBase;
struct NaRTLightLists;

// One cached value of indirect light: the radius of validity, the shading normal and the point
// where it was computed (taken from the ray tracer's floatOrigin), and the scaled irradiance
// there.
struct NaIrradianceRecord {
    float radius;
    float normal[3];
    float position[3];
    float irradiance[3];
};

// The parts a ray is inside of, for the volume effects of functional materials.
using NaRTInsideList = std::vector<const NaRTObject*>;

class NaRayTrace {
public:
    NaRayTrace();
    NaRayTrace(const NaRayTrace&) = delete;
    NaRayTrace& operator=(const NaRayTrace&) = delete;
    virtual ~NaRayTrace();

    // ---- settings (before buildAcceleration) ----
    void setPhotonCount(int n) { photonCount = n; }
    void setGatherCount(int n) { gatherCount = n; }
    void setBundleNumber(int n) { bundleCount = n; }
    void setIrradianceCacheSize(int n) { cacheSize = n < 0 ? 0u : unsigned(n); }
    void setIrradianceThresholdFactor(float f) { cacheThreshold = f; }
    void setBackgroundColor(const float* c);
    void setAmbient(const float* c);
    // The plane (a, b, c, d): points with a x + b y + c z + d >= 0 are hidden. Without a plane
    // the previous coefficients stay.
    void setClipPlane(bool on, const double* plane = nullptr);
    void getSceneBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                     double& minZ) const;

    // ---- scene ----
    // Copies the pointers and grows the scene box by each part's box (never reset). Parts whose
    // box is not finite are left out: they could not be placed in the grids.
    void addParts(const std::vector<NaRTObject*>& list);
    // The same, taking the caller's list itself instead of a copy (a fine mesh's list is 8 bytes
    // a triangle): the parts kept become `parts`, in the list's order, and the list is left
    // holding the parts left out. The caller still owns them all (see takeParts).
    void addParts(std::vector<NaRTObject*>&& list);
    // Hands the list taken by addParts back to its owner; the ray tracer is then empty.
    std::vector<NaRTObject*> takeParts() { return std::move(parts); }
    void addLight(NaRTLight* light) { lights.push_back(light); }
    int partCount() const { return int(parts.size()); }
    const NaRTObject* part(int i) const { return parts[size_t(i)]; }

    // Builds the 3D grid, the cache index and (when asked and some part projects into the
    // window) the screen grid. The window is in pixels (x min, x max, y min, y max), the
    // projection maps a world point to (px, py, depth, w) with pixel (px / w, py / w), the
    // corner rays are the eye rays of the image corners (u, v) = (0, 0), (1, 0), (0, 1), (1, 1)
    // with u = pixel x / width and v = pixel y / height. An image without pixels (a width or
    // height that is not a positive number) is refused: false, and no camera and no screen grid
    // are set up (the 3D structures are built all the same, so 3D rays still work).
    bool buildAcceleration(double xMin, double xMax, double yMin, double yMax,
                           const Na3DTMatrix& projection, const double* cornerDepthScale,
                           double depthOffset, const Na3DSegment* cornerRays, double width,
                           double height, bool useScreenGrid);

    // ---- ray queries (thread-safe) ----
    // The part the ray meets first, or null. The extra data belongs to the caller. At depth >=
    // maxDepth, surfaces of opacity below 0.5 are passed over.
    const NaRTObject* findNearestHit(NaRTExtraData*& extra, Na3DPoint& hitPoint,
                                     Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                     NaRTMaterial& material, const Na3DPoint& origin,
                                     const Na3DPoint& direction, unsigned depth) const;
    // The primary ray of a pixel position (built from the corner rays) and its first hit
    // through the screen grid.
    const NaRTObject* findPrimaryHit(NaRTExtraData*& extra, Na3DPoint& hitPoint,
                                     Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                     NaRTMaterial& material, Na3DPoint& origin,
                                     Na3DPoint& direction, double pixelX, double pixelY) const;
    // The primary ray of a pixel position without searching.
    void primaryRay(Na3DPoint& origin, Na3DPoint& direction, double pixelX, double pixelY) const;

    // ---- pixels and shading (thread-safe) ----
    // While a thread holds a PixelSamples of this ray tracer, the eye rays it traces share their
    // indirect light: the first that meets a part looks the irradiance cache up, and a later
    // one that meets the same part with the same normals takes that value instead of searching
    // again (the caustic photons are still searched for each). For the samples inside one
    // pixel, which lie far closer together than the cache's values change. Scopes nest; the
    // innermost is used.
    class PixelSamples {
    public:
        explicit PixelSamples(const NaRayTrace& rt);
        ~PixelSamples();
        PixelSamples(const PixelSamples&) = delete;
        PixelSamples& operator=(const PixelSamples&) = delete;

    private:
        friend class NaRayTrace;
        struct Kept {
            const NaRTObject* part;
            Na3DPoint shadingNormal, geometricNormal;
            float irradiance[3];
        };
        const NaRayTrace& m_rt;
        PixelSamples* m_outer;
        Kept m_kept[4];
        int m_count = 0;
    };
    // While a thread holds a CacheBatch of this ray tracer, the new values of the irradiance
    // cache it makes go into the batch instead of the cache: that thread's later look-ups find
    // them beside the cache's, other threads' do not, until commitCacheBatch adds them to the
    // cache. A render that gives each piece of its work (a stretch of a row) a batch of its own
    // and commits the batches in a fixed order between its passes makes the same values,
    // whatever threads take the pieces and in whatever order. A batch takes values while the
    // cache and it together stay within the cache's size; later ones serve their hit only.
    // Scopes nest; the innermost is used.
    struct CacheBatch {
        std::vector<NaIrradianceRecord> records;
        std::vector<float> boxes;  // six floats a record: the box's max x, y, z, min x, y, z
    };
    class CacheBatchScope {
    public:
        CacheBatchScope(const NaRayTrace& rt, CacheBatch& batch);
        ~CacheBatchScope();
        CacheBatchScope(const CacheBatchScope&) = delete;
        CacheBatchScope& operator=(const CacheBatchScope&) = delete;

    private:
        friend class NaRayTrace;
        const NaRayTrace& m_rt;
        CacheBatch& m_batch;
        CacheBatchScope* m_outer;
    };
    // Adds the batch's values to the cache in their order, while it has room, and empties the
    // batch. One thread at a time, while no thread holds the batch.
    void commitCacheBatch(CacheBatch& batch);

    bool tracePixel(double& red, double& green, double& blue, double& distance, double pixelX,
                    double pixelY) const;
    bool shade(double& red, double& green, double& blue, Na3DPoint& hitPoint,
               NaRTInsideList& insideList, const Na3DPoint& origin, const Na3DPoint& direction,
               unsigned depth, double weight, bool noGlossy) const;
    bool traceSegmentRay(double& red, double& green, double& blue, Na3DPoint& hitPoint,
                         const Na3DSegment& segment) const;

    // ---- lights and shadows (thread-safe) ----
    // Where the segments toward the lights start for a hit found along a ray from `rayOrigin`:
    // from `from` (a part's shadowOrigin for the hit), toward a positional light a small share
    // of the way along, toward a parallel light off the surface of unit normal `normal` by the
    // hit's own rounding (see NaRayStart.h; without a normal, along the segment). The points
    // are the caller's, which outlive the call. `rounding`: at least this much, for a point
    // that reached us with less precision than the hit it stands for (a plug-in's float).
    struct ShadowStart {
        const Na3DPoint& from;
        const Na3DPoint& normal;
        const Na3DPoint& rayOrigin;
        double rounding = 0;
    };
    void sampleLights(NaRTLightLists& lists, const Na3DPoint& point) const {
        static const Na3DPoint none;
        sampleLights(lists, point, ShadowStart{point, none, point});
    }
    void sampleLights(NaRTLightLists& lists, const Na3DPoint& point,
                      const ShadowStart& start) const;
    // candidates: the parts the segment may meet, when known (the next segment of the same
    // bundle finds the part that blocked this one first in the list).
    bool traceShadowRay(double* transmission, const Na3DPoint& origin, const Na3DPoint& segment,
                        const Na3DPoint& lightDirection, const float* lightColor, bool lightFlag,
                        NaShadowCandidates* candidates = nullptr) const;
    void sampleExtendedLightCell(double* color, const double (*cornerColors)[3],
                                 const Na3DPoint* cornerPoints, const NaRTLight* light,
                                 int sampleCount, const Na3DPoint& point, int level) const;

    // ---- light at a hit (thread-safe) ----
    void directLight(double* color, const NaRTObject* part, const Na3DPoint& hitPoint,
                     const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                     const Na3DPoint& origin, const Na3DPoint& direction,
                     const NaRTMaterial& material, NaRTExtraData* extra, double weight,
                     unsigned depth) const;

    // ---- photons ----
    // Prepares the first pass; the number of first-pass photons, 0 when the lights carry no
    // power (global illumination is then switched off).
    unsigned preparePhotonMaps();
    // Prepares the caustic pass from the first-pass tables; its photon count (0 without tables).
    // When the first pass was not run (caustics only), the second pass carries the lights' whole
    // power.
    unsigned prepareCausticPass(bool firstPassRan = true);
    bool emitAndTracePhoton(unsigned k);
    bool emitAndTraceCausticPhoton(unsigned k);
    // Emits and traces photons 0 .. count - 1 of the first pass (or of the caustic pass) on up
    // to `threads` threads (the calling one among them), which take the next run of numbers as
    // they finish one. `onThread(k, work)` runs each thread's share: it calls work() once,
    // after whatever the thread needs first (k counts the threads from 0). `beforePhoton(i)`
    // runs before photon i; false ends the thread's share. `traced(n)` reports n more photons
    // traced, in batches. An exception thrown on any thread stops the others; the first one is
    // rethrown here once every thread has ended.
    struct PhotonPassHooks {
        std::function<void(unsigned, const std::function<void()>&)> onThread;
        std::function<bool(unsigned)> beforePhoton;
        std::function<void(unsigned)> traced;
    };
    void tracePhotonPass(unsigned count, bool caustic, unsigned threads,
                         const PhotonPassHooks& hooks = {});
    void tracePhoton(const Na3DPoint& origin, const Na3DPoint& direction, const float* power,
                     const NaRTLight* light);
    void traceCausticPhoton(const Na3DPoint& origin, const Na3DPoint& direction, const float* power,
                            const NaRTLight* light);
    // `surfaceNormal` (optional): the unit normal of the surface met, on the photon's side.
    void storeCausticPhoton(const float* power, const float* position, const float* direction,
                            const float* surfaceNormal = nullptr);
    // Balances the maps and, for global illumination, precomputes the estimates that gather
    // rays reuse; the work is shared by up to `threads` threads (0: one per processor).
    void balancePhotonMaps(unsigned threads = 0);
    // The global map's part of balancePhotonMaps, which then leaves it out: once the first
    // photon pass is over nothing more is stored in that map (the caustic pass stores caustic
    // photons only), so it may run beside the caustic pass. With `stop` set on the way, the
    // estimates not yet made are left out (for a render that is being stopped).
    void finishGlobalPhotonMap(unsigned threads = 0, const std::atomic<bool>* stop = nullptr);
    // The caustic map's part of balancePhotonMaps, which then leaves it out: once the caustic
    // pass is over (the first pass recorded every surface point its estimates are kept at), it
    // may run beside finishGlobalPhotonMap, each on its own map. `stop` as there.
    void finishCausticPhotonMap(unsigned threads = 0, const std::atomic<bool>* stop = nullptr);
    bool traceGatherRay(double& red, double& green, double& blue, Na3DPoint& hitPoint,
                        const Na3DPoint& origin, const Na3DPoint& direction, unsigned depth,
                        const double* weight) const;

    // ---- helpers of the passes (exposed for their callers and tests) ----
    bool clipToViewPlane(Na3DPoint* polygon, int& count) const;
    void extendProjectedBounds(double* bounds, const Na3DPoint* polygon, int count) const;
    // The rays of a glossy cone leave the surface of unit normal `normal` at `hitPoint`, by
    // the hit's `rounding` (see NaRayStart.h).
    void sampleGlossyCone(double* color, const NaRTInsideList& insideList,
                          const Na3DPoint& hitPoint, const Na3DPoint& normal, double rounding,
                          const Na3DPoint* corners, unsigned levels, unsigned depth) const;
    void refineGlossySamples(double& red, double& green, double& blue, const double* cornerReds,
                             const double* cornerGreens, const double* cornerBlues,
                             const NaRTInsideList& insideList, const Na3DPoint& hitPoint,
                             const Na3DPoint& normal, double rounding, const Na3DPoint* corners,
                             unsigned levels, double threshold, unsigned depth) const;
    bool applyVolumeEffects(double* volumeColor, double* volumeAlpha, NaRTInsideList& insideList,
                            const NaRTObject* part, const Na3DPoint& hitPoint,
                            const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                            const Na3DPoint& origin, const Na3DPoint& direction,
                            NaRTExtraData* extra) const;
    int cacheRecordCount() const { return m_cacheCount.load(std::memory_order_acquire); }
    // The points met on surfaces without photons (six floats each), merged from the photon
    // threads; after the first photon pass, until balancePhotonMaps has used them.
    const std::vector<float>& surfacePoints() {
        mergeSurfacePoints();
        return m_surfacePoints;
    }
    const NaIrradianceRecord& cacheRecord(int i) const { return cacheRecords[size_t(i)]; }
    // The point the positions kept in single precision are taken from: the photons and the
    // points the photon maps keep, the points met on surfaces without photons and the
    // irradiance cache's values and their boxes. A float holds a position relative to the scene
    // then as finely as the scene needs, where a site far from the origin (at survey
    // coordinates, say) would lose most of its digits. Set by buildAcceleration from the scene
    // box: its middle along an axis on which the scene lies far from 0 (where taking it is
    // exact), else 0, so that a scene about the origin keeps the floats of its own coordinates.
    const Na3DPoint& floatOrigin() const { return m_floatOrigin; }

    // ---- settings and state (members in the documented order) ----
    float backgroundColor[3] = {0, 0, 0};
    float ambientColor[3] = {0, 0, 0};
    std::vector<NaRTObject*> parts;
    std::unique_ptr<Na3DGridInt> grid;
    // Every triangle in the grid's tree is a surface (not solid) that casts shadows: a shadow
    // segment then goes straight to the exact test of a triangle the walk reports, without
    // first reading the part's answers (the part is still on its way from memory there).
    bool treeSurfacesCastShadows = false;
    std::vector<NaRTLight*> lights;
    unsigned maxDepth = 1;
    int extendedLightLevels = 2;
    double minWeight = 0.001;
    bool shadowsOn = true;
    bool transparentShadows = false;
    bool changeFromBack = true;
    bool angleTransmissionOn = false;
    double angleTransmissionFactor = 5.0;
    double sceneMax[3] = {-9999999999.0, -9999999999.0, -9999999999.0};
    double sceneMin[3] = {9999999999.0, 9999999999.0, 9999999999.0};
    double sceneDiagonal2 = 0;
    bool fogOn = false;
    double fogDensity = 1.0;
    bool glossyReflectionOn = true;
    double glossyReflectionSpread = 1.0;
    unsigned glossyReflectionLevels = 3;
    bool glossyTransmissionOn = true;
    double glossyTransmissionSpread = 1.0;
    unsigned glossyTransmissionLevels = 3;
    const NaRayTraceBackgroundBase* background = nullptr;
    double window[4] = {0, 0, 0, 0};
    double imageWidth = 0, imageHeight = 0, inverseWidth = 0, inverseHeight = 0;
    double screenGridOrigin[2] = {0, 0};
    Na3DTMatrix projection;
    double cornerDepthScale[4] = {0, 0, 0, 0};
    double depthScaleCoefficients[3] = {0, 0, 0};
    double depthOffset = 0;
    // The records name their parts by index; in the runs of flat the primary-hit search
    // reads, a part that is a triangle of the 3D grid is named by ~(its number there) instead,
    // so that the search finds its corners and object in that one record.
    std::unique_ptr<Na2DGridWithDepth> screenGrid;
    Na3DPoint cornerOrigins[4];
    Na3DPoint originCoefficients[4];
    Na3DPoint cornerDirections[4];
    Na3DPoint directionCoefficients[4];
    bool clipPlaneOn = false;
    double clipPlane[4] = {0, 0, 0, 0};
    std::unique_ptr<NaPhotonMap> globalPhotonMap;
    std::unique_ptr<NaPhotonMap> causticPhotonMap;
    int photonCount = 400000;
    unsigned cacheSize = 40000;
    int gatherCount = 50;
    int bundleCount = 100;
    unsigned gatherDivisions = 15;
    unsigned gatherDivisions2 = 225;
    double inverseGatherDivisions2 = 1.0 / 225;
    double gatherAngleStep = 6.283185307179586 / 15;
    bool globalIllumination = false;
    bool simpleCalculation = false;
    bool causticsOn = false;
    bool addAmbient = false;
    bool normalDirectIllumination = false;
    bool oneLevelDistribution = false;
    double indirectPower = 1.0;
    double cacheThreshold = 4.5;
    std::unique_ptr<NaIrradianceCacheIndex> cacheIndex;
    // The stored records, appended while rendering into room for cacheSize records reserved by
    // buildAcceleration (so they never move).
    mutable std::vector<NaIrradianceRecord> cacheRecords;
    int minCacheRecords = 4;
    double photonEstimateWeight = 0.1;
    double missDistance = 0;
    double cacheRadiusFactor = 0;

    // The photon passes' members.
    double photonRadius = 0;
    double inversePhotonRadius2 = 0;
    std::vector<double> lightPowers;
    double totalLightPower = 0;
    std::vector<int> photonBounds;
    std::vector<float> photonWeights;
    unsigned maxPhotonBounces = 100;
    std::vector<int> causticPhotonBounds;
    std::vector<float> causticPhotonWeights;
    unsigned causticPrecision = 1;
    unsigned causticPhotonCount = 0;

private:
    // From this many triangles on, the grid keeps its triangles in its tree of boxes: a fine
    // mesh lists each triangle in several cells, and its cells send a walk all over memory.
    static constexpr size_t kTreeTriangles = 16384;

    template <class Visit>
    bool walkGrid(const Na3DPoint& start, const Na3DPoint& vector, Visit visit) const;
    bool clipSegment(Na3DPoint& start, Na3DPoint& vector) const;
    void buildScreenGrid();
    // Grows the scene box by the part's box; false (the box unchanged) when that is not finite.
    bool takeBox(const NaRTObject* p);
    // The scene diagonal of the box the parts have grown.
    void finishSceneBox();
    // Where a gather ray met a surface, and what is there.
    struct GatherHit;
    // traceGatherRay (depth 0, weight 1) for `count` rays from one origin: the colours (three
    // per ray) and hit points of the rays that meet something (`hit[i]` 1). The same results
    // as one ray after another; all the rays are traced before the estimates at their hits
    // are looked up, so that the memory those look-ups read is asked for in one go.
    void traceGatherRays(double* colors, Na3DPoint* hitPoints, uint8_t* hit, const Na3DPoint& origin,
                         const Na3DPoint* directions, size_t count) const;
    // The kept estimates a gather hit's colour reads, as found (before they are read).
    struct GatherLookUps;
    void findGatherEstimates(GatherLookUps& found, const GatherHit& at, const Na3DPoint& origin,
                             const Na3DPoint& direction) const;
    // The caustic map's estimate for a hit whose global estimate `found` holds: where it is kept
    // beside that one, else where the caustic map keeps one (findCausticEstimate finds which);
    // causticEstimate reads it, or estimates it at the point when neither is kept.
    void findCausticEstimate(GatherLookUps& found, const float* fq, const float* fn,
                             bool atPoints) const;
    void causticEstimate(float* irradiance, const GatherLookUps& found, const float* fq,
                         const float* fn) const;
    // The part of traceGatherRay after its hit is found; `found`, when given, holds what
    // findGatherEstimates found for the hit.
    bool shadeGatherHit(double& red, double& green, double& blue, const GatherHit& at,
                        const Na3DPoint& origin, const Na3DPoint& direction, unsigned depth,
                        const double* weight, const GatherLookUps* found = nullptr) const;
    // The photon estimate (both maps) at a hit of a ray too weak for searches of its own (`fq`,
    // `fn`: the point and normal), from the estimates kept at photons, as a gather hit far from
    // its origin takes it.
    void keptPhotonEstimate(float* irradiance, const float* fq, const float* fn,
                            const NaRTMaterial& material) const;
    // The cache's irradiance at an eye-ray hit that the innermost PixelSamples of this thread kept,
    // or null; keepPixelIrradiance keeps one (while there is room).
    const float* keptPixelIrradiance(const NaRTObject* part, const Na3DPoint& shadingNormal,
                                     const Na3DPoint& geometricNormal) const;
    void keepPixelIrradiance(const NaRTObject* part, const Na3DPoint& shadingNormal,
                             const Na3DPoint& geometricNormal, const float* irradiance) const;
    // The records are judged against `surfaceNormal`, the unit normal of the surface itself
    // at the hit (the geometric normal, or an interpolated one: see NaRTObject::surfaceNormal).
    // `rounding`: the hit's own (see NaRayStart.h), which a new value's gather rays start off
    // the surface by.
    void lookUpIrradiance(float* irradiance, const Na3DPoint& hitPoint,
                          const Na3DPoint& shadingNormal, const Na3DPoint& surfaceNormal,
                          const Na3DPoint& rayDirection, double rounding) const;
    // The parts that reach into the frustum from `point` to the quadrilateral `corners` of an
    // extended light's samples: none, and no segment toward them needs to be traced (count -1
    // when unsure, and in scenes of many parts, whose walks are not worth the test).
    void shadowCasterParts(const Na3DPoint& point, const Na3DPoint* corners,
                           NaShadowCandidates& candidates) const;
    // The floats a position is kept in (see floatOrigin).
    void toLocalFloats(float* out, const Na3DPoint& p) const {
        out[0] = float(p.x - m_floatOrigin.x);
        out[1] = float(p.y - m_floatOrigin.y);
        out[2] = float(p.z - m_floatOrigin.z);
    }
    Na3DPoint m_floatOrigin;
    // The batch the calling thread holds for this ray tracer, or null.
    CacheBatch* heldCacheBatch() const;
    // Storing a new cache value. One thread at a time holds the storing turn
    // (m_cacheStoring); a thread that finds it held leaves its value on m_cacheLeft and goes
    // on, and the holder stores what was left before it gives the turn back.
    struct LeftCacheRecord;
    void addCacheRecord(const NaIrradianceRecord& record, const float* boxMax,
                        const float* boxMin) const;
    void storeCacheRecord(const NaIrradianceRecord& record, const float* boxMax,
                          const float* boxMin) const;
    void endCacheStoringTurn() const;
    void distributeIndirect(double* color, const Na3DPoint& hitPoint,
                            const Na3DPoint& shadingNormal, const Na3DPoint& rayDirection,
                            double rounding) const;
    bool transmittedDirection(Na3DPoint& T, bool& totalReflection, const Na3DPoint& direction,
                              const Na3DPoint& shadingNormal, double refractiveIndex) const;

    // Points where photons crossed or left surfaces that hold none (glass, mirrors), with the
    // normal on the side they came from: the photon estimates there are precomputed. Each
    // photon thread keeps its own list (with the number of the photon that met each point);
    // the lists are merged in the order of the photons, and at most the first-pass photon
    // count + 4096 points are kept (a mirrored box can turn one photon into a hundred points).
    void recordSurfacePoint(const Na3DPoint& q, const Na3DPoint& ng, const Na3DPoint& e);
    struct SurfacePointList {
        std::vector<unsigned> photons;
        std::vector<float> points;  // six floats a point: position, normal
    };
    SurfacePointList& surfacePointList();
    size_t surfacePointLimit() const;
    // Merges the threads' lists into m_surfacePoints (once the first pass is over).
    void mergeSurfacePoints();
    static uint64_t newInstanceSerial() {
        static std::atomic<uint64_t> serial{0};
        return serial.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    const uint64_t m_instanceSerial = newInstanceSerial();  // tells threads' lists apart
    std::mutex m_surfacePointLock;  // a thread takes it once, to add its list
    std::vector<std::unique_ptr<SurfacePointList>> m_surfacePointLists;
    std::vector<float> m_surfacePoints;  // six floats a point: position, normal
    mutable std::atomic<bool> m_cacheStoring{false};
    mutable std::atomic<LeftCacheRecord*> m_cacheLeft{nullptr};
    mutable std::atomic<int> m_cacheCount{0};
    std::mutex m_causticLock;
    // The caustic map once made: storing threads read it without the lock.
    std::atomic<NaPhotonMap*> m_causticMap{nullptr};
    // The parts' bounds for shadowCasterParts, made when first asked for.
    mutable std::once_flag m_shadowCastersMade;
    mutable std::unique_ptr<NaShadowCasterBounds> m_shadowCasters;
    bool m_globalMapFinished = false;
    bool m_causticMapFinished = false;
};
