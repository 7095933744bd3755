/*
 * Turns the brightness of an image's pixels into a height field and adds it to the document.
 * naAddHFieldFromImage runs the whole path: field checks, reading into a local image, building the
 * figure, appending it. Each failure it handles fills message and returns null before the document
 * is changed.
 */
#include "tools/add/NaHFieldFromImage.h"

#include <algorithm>
#include <memory>
#include <new>

#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaMeshPrimitives.h"

namespace {

constexpr double kDegToRad = 0.0174532925199433;

}  // namespace

std::wstring naCheckHFieldImageFields(const NaHFieldImageFields& fields) {
    // A size of 0, or one of next to nothing beside the others (the same share as the add
    // dialogs' solids).
    const double largest = std::max({fields.size[0], fields.size[1], fields.size[2]});
    // A zero, negative or NaN size is caught first, so the thinness test compares positive sizes
    // only.
    for (float s : fields.size) {
        if (!(s > 0)) return L"大きさは、0より大きな値を指定して下さい。";
        if (naTooThinBeside(s, largest)) return naTooThinMessage(L"大きさ", largest);
    }
    if (fields.path.empty()) return L"画像の名前を指定して下さい。";
    return {};
}

Na3DViewHField* naMakeHFieldFromImage(const NaHFieldImageFields& fields, const NaBmp& image,
                                      Na3DViewMaterial* material, std::wstring& message) {
    const uint32_t w = image.width, h = image.height;
    // The spacing below divides by w - 1 and h - 1, which would be 0 for a single column or row.
    if (w < 2 || h < 2) {
        message = L"幅と高さが2以上の大きさの画像を指定して下さい。";
        return nullptr;
    }
    std::unique_ptr<Na3DViewHField> figure;
    // Declared outside the try block so that the handler can free a grid not yet handed over.
    float** heights = nullptr;
    try {
        heights = naNewHeights(w, h);
        // 765 is three channels at 255. With a z size of 10, white gives 10 and a grey of 128 per
        // channel gives about 5.02.
        const float factor = fields.size[2] / 765.0f;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t r = 0, g = 0, b = 0;
                image.getPixel(r, g, b, x, y);
                heights[y][x] = static_cast<float>(r + g + b) * factor;
            }
        auto field = std::make_unique<NaHField>();
        // w pixels make w - 1 intervals: 101 pixels over a size of 50 are 0.5 apart.
        field->setSize(fields.size[0] / static_cast<float>(w - 1),
                       fields.size[1] / static_cast<float>(h - 1));
        field->setRotation(fields.angles[0] * kDegToRad, fields.angles[1] * kDegToRad,
                           fields.angles[2] * kDegToRad);
        field->setPosition(Na3DPoint(fields.position[0], fields.position[1], fields.position[2]));
        field->setHeights(heights, w, h);
        heights = nullptr;  // the field owns the grid now
        figure = std::make_unique<Na3DViewHField>();
        figure->setSmoothShading(true);
        figure->setMaterial(material);
        figure->setGeometry(field.release());
    } catch (const std::bad_alloc&) {
        // Null here means that the grid was never allocated or already belongs to the field, where
        // freeing it again would be a double delete.
        if (heights) naDeleteHeights(heights, h);
        message = naOutOfMemoryMessage();
        return nullptr;
    }
    return figure.release();
}

Na3DViewHField* naAddHFieldFromImage(CTalvixDoc& document, const NaHFieldImageFields& fields,
                                     Na3DViewMaterial* material, std::wstring& message) {
    message = naCheckHFieldImageFields(fields);
    if (!message.empty()) return nullptr;
    Na3DViewHField* figure = nullptr;
    {
        // The block ends the image's life before the figure is appended; the heights have been
        // computed from it by then.
        NaBmp image;
        try {
            readImageFile(image, fields.path);
        } catch (const NaException<int>& e) {
            e.getMessage(message);
            return nullptr;
        } catch (const std::bad_alloc&) {
            message = naOutOfMemoryMessage();
            return nullptr;
        }
        figure = naMakeHFieldFromImage(fields, image, material, message);
    }
    // A null figure leaves the maker's message for the caller; on success message is still empty
    // from the check.
    if (figure) naAppendAddedFigure(document, figure, L"高さマップ作成");
    return figure;
}
