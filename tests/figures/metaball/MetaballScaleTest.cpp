// Metaball figures of one selection at the sizes users draw at, from a part in metres to a site
// in millimetres: the property dialog shows the same fields, and leaves the same values alone.
#include <gtest/gtest.h>

#include <functional>

#include "common/NaScaleFixtures.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/metaball/NaMetaPropertyForm.h"

namespace metaball_scale_test_file {

using namespace metaball_test;

// What the dialog showed, with a cancel.
struct Shown {
    bool centreX, centreY, radius;
};
Shown g_shown;

bool look(NaMetaPropertyForm& form, const std::vector<Na3DViewFigureBase*>&, CTalvixDoc*) {
    g_shown = {form.centre[0].keep, form.centre[1].keep, form.radius.keep};
    return false;
}

}  // namespace metaball_scale_test_file

using namespace metaball_scale_test_file;

TEST(MetaballScale, ThePropertyDialogTellsTheSameFiguresApartAtEverySize) {
    NaMetaProperties::setRunner(&look);
    // Two balls side by side, of radii a thousandth apart (told apart), and two whose radii and
    // heights differ by a hundred-millionth of their size, as rounding leaves them (shown as one
    // value).
    struct Case {
        const char* name;
        double radiusApart;
        double yApart;
        Shown shown;
    };
    const Case cases[] = {{"radii apart", 1e-3, 0, {true, false, true}},
                          {"rounding apart", 1e-8, 3e-8, {true, false, false}}};
    const Na3DPoint home(21.3, -11.7, 4.5);
    for (const Case& c : cases) {
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale " << s);
            CTalvixDoc doc;
            doc.m_voxelSize = static_cast<float>(0.5 * s);  // a cell in proportion to the balls
            auto* a = add(doc, ball(home * s, 1 * s));
            auto* b =
                add(doc, ball((home + Na3DPoint(3, c.yApart, 0)) * s, (1 + c.radiusApart) * s));
            g_shown = {};
            doc.editFigureAttributes({a, b});
            EXPECT_EQ(g_shown.centreX, c.shown.centreX);
            EXPECT_EQ(g_shown.centreY, c.shown.centreY);
            EXPECT_EQ(g_shown.radius, c.shown.radius);
        }
    }
    NaMetaProperties::setRunner(nullptr);
}
