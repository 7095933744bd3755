/*
 * Translates user settings into ray tracer parameters and does the small calculations around a
 * render: dividing work among passes and threads, wording the time messages, and turning float
 * buffers into grey bitmaps. The functions keep no state between calls, and apart from the
 * settings translation, which uses the caustic precision function, they are independent of each
 * other. Results go into the ray tracer or bitmap passed in, or are returned by value.
 */
#include "render/NaRenderSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "render/NaRayTrace.h"

void applyRenderSettings(NaRayTrace& rt, const NaRenderSettings& s, const double* boxMax,
                         const double* boxMin) {
    // Channel 0 is the lowest byte: 0x00FF8040 gives 64, 128 and 255 for shifts 0, 8 and 16.
    auto byteOf = [](uint32_t colour, int shift) { return int((colour >> shift) & 0xFFu); };
    float ambient[3], background[3];
    for (int k = 0; k < 3; ++k) {
        // The product is cut to a whole byte step before the division: 255 at strength 0.5 gives
        // 127.5, then 127, then about 0.498.
        ambient[k] = float(std::trunc(byteOf(s.ambientColor, 8 * k) * s.ambientStrength) / 255.0);
        background[k] = float(byteOf(s.backgroundColor, 8 * k) / 255.0);
    }
    rt.setAmbient(ambient);
    rt.setBackgroundColor(background);
    // Negative levels are raised to 0 before the conversion, as -1 would otherwise become the
    // largest unsigned value.
    rt.maxDepth = unsigned(std::max(0, s.reflectionLevel));
    rt.extendedLightLevels = s.lightCalculationCount;
    rt.shadowsOn = s.shadow;
    rt.transparentShadows = s.shadowOpacity;
    rt.changeFromBack = s.changeFromBack;
    rt.angleTransmissionOn = s.changeTransparency;
    rt.angleTransmissionFactor = double(s.changeTransparencyStrength) * 10.0;
    rt.fogOn = s.fog;
    // Starting at 0 means that an inverted box also counts as having no extent. A box of 20 by 5
    // by 2 with strength 1 gives a density of 0.1 / 20 = 0.005.
    double extent = 0;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, boxMax[k] - boxMin[k]);
    // A tenth of the strength per extent of the scene, whatever its units (a scene without an
    // extent takes a unit one).
    rt.fogDensity = 0.1 * s.fogStrength / (extent > 0 ? extent : 1.0);
    rt.glossyReflectionOn = s.roughReflection;
    rt.glossyReflectionLevels = unsigned(std::max(0, s.roughReflectionLevel));
    rt.glossyTransmissionOn = s.roughTransparency;
    rt.glossyTransmissionLevels = unsigned(std::max(0, s.roughTransparencyLevel));
    // One-level distribution takes precedence: with both settings on, only that mode is switched
    // on in the tracer.
    rt.globalIllumination = s.globalIllumination && !s.oneLevelDistribution;
    rt.oneLevelDistribution = s.oneLevelDistribution;
    rt.normalDirectIllumination = s.normalDirectIllumination;
    rt.simpleCalculation = s.simpleShadowCalculation;
    rt.causticsOn = s.caustics;
    rt.addAmbient = s.addAmbientLight;
    rt.setPhotonCount(s.photonNumber);
    // With 5000 photons and a bundle of 200, simple calculation gathers 2000 and the normal one
    // 200.
    rt.setGatherCount(s.simpleShadowCalculation
                          ? std::min(s.photonNumber, 10 * s.photonBundleNumber)
                          : s.photonBundleNumber);
    rt.setBundleNumber(s.photonBundleNumber);
    rt.setIrradianceCacheSize(s.irradianceCacheSize);
    // A threshold of 1 gives 12 divisions, 144 cells, a step of 30 degrees and a factor of 2.5. At
    // -11 or below there are no divisions, and the reciprocals become 0 instead of dividing by
    // zero.
    const unsigned divisions = unsigned(std::max(0, s.irradianceThreshold + 11));
    rt.gatherDivisions = divisions;
    rt.gatherDivisions2 = divisions * divisions;
    rt.inverseGatherDivisions2 = divisions ? 1.0 / double(divisions * divisions) : 0.0;
    rt.gatherAngleStep = divisions ? 6.283185307179586 / double(divisions) : 0.0;
    rt.setIrradianceThresholdFactor(float(s.irradianceThreshold * 0.5 + 2.0));
    rt.indirectPower = s.indirectLightPower;
    rt.causticPrecision = causticPrecisionValue(s);
}

unsigned causticPrecisionValue(const NaRenderSettings& s) {
    // The clamp holds the result between 11 and 101; a precision of 3 gives 31.
    return unsigned(std::clamp(s.causticsPrecision, 1, 10) * 10 + 1);
}

int progressiveStep(int x0, int y0, int x1, int y1) {
    const double w = double(x1 - x0) / 50.0, h = double(y1 - y0) / 50.0;
    // The step ends at the first power of two not below the smaller quotient: 640 by 480 gives
    // 12.8 and 9.6, so 16. Small or empty rectangles keep 1.
    int s = 1;
    while (s < w && s < h) s *= 2;
    return s;
}

std::pair<unsigned, unsigned> photonRange(unsigned k, unsigned threads, unsigned n) {
    // A range ends where the next begins because both use the same formula, computed in doubles so
    // that the product cannot overflow. Ten photons on 3 threads give [0, 3), [3, 6) and [6, 10).
    // There must be at least one thread.
    const unsigned first = unsigned(double(k) * double(n) / double(threads));
    const unsigned end =
        k + 1 == threads ? n : std::min(unsigned(double(k + 1) * double(n) / double(threads)), n);
    return {first, end};
}

std::vector<int> antialiasRowOrder(int y0, int y1) {
    std::vector<int> rows;
    // For y0 = 0 and y1 = 5 the order is 1, 3, 5, 2, 4. Row y0 itself is left out, and y1 <= y0
    // gives an empty list.
    for (int y = y0 + 1; y <= y1; y += 2) rows.push_back(y);
    for (int y = y0 + 2; y <= y1; y += 2) rows.push_back(y);
    return rows;
}

std::wstring formatElapsedTime(long long s) {
    if (s < 0) s = 0;
    // Hours are not wrapped into days: 3725 seconds read 1:2:5 and 90000 read 25:0:0.
    return std::to_wstring(s / 3600) + L":" + std::to_wstring((s % 3600) / 60) + L":" +
           std::to_wstring(s % 60);
}

std::wstring formatEndMessage(long long s) {
    if (s < 0) s = 0;
    const long long h = s / 3600, m = (s % 3600) / 60, r = s % 60;
    std::wstring text = L"レンダリング終了：";
    if (h != 0) text += std::to_wstring(h) + L"時間";
    if (m != 0) text += std::to_wstring(m) + L"分";
    // Seconds are added even when 0, so the message always contains a time.
    return text + std::to_wstring(r) + L"秒";
}

std::wstring formatStoppedMessage(bool imageChanged) {
    return imageChanged ? L"レンダリングを中止しました。途中までの画像を表示しています。"
                        : L"レンダリングを中止しました。画像は前回のままです。";
}

void maskToGrey(NaBmp& out, const float* mask, int width, int height) {
    out = NaBmp(uint32_t(width), uint32_t(height));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const double m = mask[size_t(row) * size_t(width) + size_t(x)];
            // The factor 255.99 takes 1.0 to 255 and 0.5 to 127. Values beyond 1 wrap: 1.5 gives
            // 383, whose low byte is 127.
            const int g = int(static_cast<long long>(std::floor(m * 255.99)) & 0xFF);
            out.setPixel(g, g, g, uint32_t(x), uint32_t(row));
        }
}

void depthToGrey(NaBmp& out, const float* depth, int width, int height) {
    out = NaBmp(uint32_t(width), uint32_t(height));
    const size_t count = size_t(width) * size_t(height);
    float maximum = 0, minimum = float(NaHugeValue);
    // Negative depths mark pixels without a hit and must not enter the range.
    for (size_t i = 0; i < count; ++i)
        if (depth[i] >= 0) {
            maximum = std::max(maximum, depth[i]);
            minimum = std::min(minimum, depth[i]);
        }
    // Depths are distances in the model's units: all of them 0 (nothing but the eye's own
    // place) gives the nearest grey, and a range is one the floats tell apart at that depth.
    if (!(maximum > 0)) maximum = 1.0f;
    const double range = double(maximum) - double(minimum);
    // Four times the gap between neighbouring floats at the largest depth, about 0.00024 at a
    // depth of 1000.
    const double resolved =
        4.0 * double(std::nextafter(maximum, std::numeric_limits<float>::infinity()) - maximum);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const double d = depth[size_t(row) * size_t(width) + size_t(x)];
            int g = 0;
            if (d >= 0 && range > resolved)
                g = int(std::floor((1.0 - (d - minimum) / range) * 254.99)) + 1;
            out.setPixel(g, g, g, uint32_t(x), uint32_t(row));
        }
}

double fitZoomFor(int clientWidth, int clientHeight, int imageWidth, int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) return 1.0;
    // The tighter direction decides: a client of 801 by 601 shows a 1600 by 600 image at 0.5.
    // Small images are enlarged, and a client too small for any positive zoom gets 1.
    const double z =
        std::min(double(clientWidth - 1) / imageWidth, double(clientHeight - 1) / imageHeight);
    return z > 0 ? z : 1.0;
}
