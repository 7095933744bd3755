/*
 * Turns a selection of metaball figures of one kind into the values a property dialog shows, and
 * writes the accepted values back. Control runs through edit: fill reads the figures, the
 * installed runner lets the user change the form, and apply changes the figures once the runner
 * returns true, while finish and warpExtent work on the form alone. Lengths are shown at their
 * visible size but stored in terms of the figure's halfValueRadius, so apply has to convert them
 * back. Points and tilts go through the user coordinate system in both directions. The unchecked
 * casts throughout rely on the selection holding a single kind.
 */
#include "figures/metaball/NaMetaPropertyForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "figures/metaball/ui/NaMetaPropertyDlg.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "implicit/Na3DVImplicitFactorBase.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaSMetaBallFigure.h"

// Defined here rather than in the header because the header only forward-declares the warp class,
// and delete needs the complete type to run its destructor.
NaMetaPropertyForm::~NaMetaPropertyForm() {
    delete warp;
}

namespace {
constexpr double kDegToRad = 0.0174532925199433;
constexpr double kRadToDeg = 57.2957795130823;

// The smallest and largest value of one quantity over the figures; mixed when they differ by
// more than the tolerance of the quantity.
struct Spread {
    // The infinite starting values let the first add set both ends. With no values added hi - lo
    // is negative infinity, and with one it is 0, so neither case counts as mixed.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool mixed(double tolerance) const { return hi - lo > tolerance; }
};

// Lengths of the figures differ when they differ by more than NaEpsilon in the units of a
// selection of 1 to 1024 units: a selection of another size takes the same share of
// itself (by the power of two that brings its box into that range), so that two balls of a
// part drawn in metres keep their own centres and radii as those of the part drawn in
// millimetres do.
double lengthTolerance(const std::vector<Na3DViewFigureBase*>& figures) {
    NaPointBounds box;
    for (Na3DViewFigureBase* f : figures) {
        // Starting from NAN makes a figure that leaves a bound unset fail the finite test below.
        // It is then skipped instead of stretching the box, as is a figure with infinite bounds.
        double b[6] = {NAN, NAN, NAN, NAN, NAN, NAN};
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        if (!std::all_of(b, b + 6, [](double v) { return std::isfinite(v); })) continue;
        box.add(b[0], b[1], b[2]);
        box.add(b[3], b[4], b[5]);
    }
    return naLengthTolerance(NaEpsilon, box.extent());
}

// Takes the point by value, so the caller's copy stays in world coordinates. Without a document
// the world coordinates are used as they are.
Na3DPoint toUcs(const CTalvixDoc* doc, Na3DPoint p) {
    if (doc) doc->PointWorldToUCS(p);
    return p;
}

// The figure's tilt in degrees relative to the current user coordinate system.
void tiltToUcs(const CTalvixDoc* doc, const Na3DViewMetaTiltedFigure* f, double t[3]) {
    f->getTiltAngles(t[0], t[1], t[2]);
    // The figures hold their tilt in degrees while the document's angle conversions are given
    // radians, hence the scaling before and after the call.
    for (int a = 0; a < 3; ++a) t[a] *= kDegToRad;
    if (doc) doc->AnglesWorldToUCS(t[0], t[1], t[2]);
    for (int a = 0; a < 3; ++a) t[a] *= kRadToDeg;
}

// The inverse of tiltToUcs, working in place. Without a document the two scalings cancel out and
// the angles stay the same up to rounding.
void tiltToWorld(const CTalvixDoc* doc, double t[3]) {
    for (int a = 0; a < 3; ++a) t[a] *= kDegToRad;
    if (doc) doc->AnglesUCSToWorld(t[0], t[1], t[2]);
    for (int a = 0; a < 3; ++a) t[a] *= kRadToDeg;
}

// The shown value and the spread are passed separately because they may be in different units: a
// field can show a visible size while its spread is measured over stored sizes.
void setShown(NaMetaField& f, double v, const Spread& s, double tolerance) {
    f.value = static_cast<float>(v);
    f.keep = s.mixed(tolerance);
}

// Judges each axis on its own, after conversion, because apply also replaces single axes in the
// user coordinate system. Centres (0, 5, 0) and (3, 5, 0) set keep for x alone; y and z stay
// common values that will be written to both figures.
template <class F>
void pointFields(NaMetaField (&out)[3], const std::vector<Na3DViewFigureBase*>& figures,
                 const CTalvixDoc* doc, double tolerance, F&& pointOf) {
    Spread s[3];
    for (Na3DViewFigureBase* f : figures) {
        const Na3DPoint p = toUcs(doc, pointOf(f));
        s[0].add(p.x);
        s[1].add(p.y);
        s[2].add(p.z);
    }
    const Na3DPoint first = toUcs(doc, pointOf(figures.front()));
    setShown(out[0], first.x, s[0], tolerance);
    setShown(out[1], first.y, s[1], tolerance);
    setShown(out[2], first.z, s[2], tolerance);
}

// A value of the figures: a weight or a softness, or with a length's tolerance a length.
template <class F>
void valueField(NaMetaField& out, const std::vector<Na3DViewFigureBase*>& figures, F&& valueOf,
                double shown, double tolerance = NaEpsilon) {
    Spread s;
    for (Na3DViewFigureBase* f : figures) s.add(valueOf(f));
    setShown(out, shown, s, tolerance);
}

// Casts each figure to the tilted base without a check, so it may be called only for kinds that
// have a tilt; fill leaves it out for balls and lines.
void tiltFields(NaMetaField (&out)[3], const std::vector<Na3DViewFigureBase*>& figures,
                const CTalvixDoc* doc) {
    Spread s[3];
    double first[3] = {0, 0, 0};
    for (size_t n = 0; n < figures.size(); ++n) {
        double t[3];
        tiltToUcs(doc, static_cast<Na3DViewMetaTiltedFigure*>(figures[n]), t);
        for (int a = 0; a < 3; ++a) {
            s[a].add(t[a]);
            if (n == 0) first[a] = t[a];
        }
    }
    // Angles in degrees.
    for (int a = 0; a < 3; ++a) setShown(out[a], first[a], s[a], NaEpsilon);
}

// An unchecked downcast: callers must pass metaball figures.
Na3DViewMetaFigure* meta(Na3DViewFigureBase* f) {
    return static_cast<Na3DViewMetaFigure*>(f);
}

// A field's value, or the figure's own when the field is kept.
double valueOr(const NaMetaField& f, double own) {
    return f.keep ? own : f.value;
}

// A function-local static is initialised on first use, so a runner can be installed or read at any
// point of start-up. The reference returned lets setRunner overwrite it.
NaMetaProperties::Runner& runnerSlot() {
    static NaMetaProperties::Runner slot = &NaMetaPropertyDlg::run;
    return slot;
}
}  // namespace

void NaMetaProperties::setRunner(Runner r) {
    // Null restores the default dialog, so the slot never holds a null pointer and edit can call
    // it without a test.
    runnerSlot() = r ? r : &NaMetaPropertyDlg::run;
}

NaMetaProperties::Runner NaMetaProperties::runner() {
    return runnerSlot();
}

void NaMetaProperties::fill(NaMetaPropertyForm& form,
                            const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document) {
    // An empty selection leaves the form as it was; the code below needs a first figure.
    if (figures.empty()) return;
    Na3DViewMetaFigure* first = meta(figures.front());
    const double h = first->halfValueRadius();
    form.kind = first->getType();
    // A chain belongs to one figure and is not compared between several, so more than one figure
    // always means keeping them.
    form.keepWarp = figures.size() > 1;
    form.material = first->getMaterial();
    form.colour = form.material ? form.material->m_diffuseColor : 0x00FFFFFF;
    form.keepMaterial = false;
    form.centreLocked = false;
    // Materials are compared by pointer, so two separate materials with equal colours count as
    // different. A single figure in a bone group is enough to lock the centre for the whole
    // selection.
    for (Na3DViewFigureBase* f : figures) {
        if (f->getMaterial() != form.material) form.keepMaterial = true;
        if (f->getGroup() && f->getGroup()->isBone()) form.centreLocked = true;
    }
    valueField(
        form.weight, figures, [](Na3DViewFigureBase* f) { return meta(f)->factor()->m_weight; },
        first->factor()->m_weight);
    // The spread is taken over the stored softness, while the shown value maps the stored range
    // 0.4 to 1 onto 0 to 1: a stored 0.7 is shown as 0.5. apply reverses this with value * 0.6 +
    // 0.4.
    valueField(
        form.softness, figures, [](Na3DViewFigureBase* f) { return meta(f)->factor()->m_softness; },
        (first->factor()->m_softness - 0.4) / 0.6);
    // The form owns its chain, so a copy from an earlier fill is released first. Cloning lets the
    // dialog edit or rescale the chain without touching the figure, which matters when the user
    // cancels.
    delete form.warp;
    form.warp =
        first->getWarp() ? static_cast<Na3DVImplicitWarp*>(first->getWarp()->clone()) : nullptr;

    auto centreOf = [](Na3DViewFigureBase* f) {
        return static_cast<Na3DViewMetaCentredFigure*>(f)->getCenter();
    };
    // Computed once from the boxes of the whole selection, so that all length fields are judged by
    // the same measure.
    const double lengths = lengthTolerance(figures);
    switch (static_cast<NaFigureType>(form.kind)) {
        case kFigMetaBall: {
            pointFields(form.centre, figures, document, lengths, centreOf);
            auto* b = static_cast<Na3DViewMetaBall*>(first);
            // Differences are looked for in the stored radii, while the field shows the first
            // figure's visible one.
            valueField(
                form.radius, figures,
                [](Na3DViewFigureBase* f) {
                    return static_cast<Na3DViewMetaBall*>(f)->getRadius();
                },
                b->getVisibleRadius(), lengths);
            break;
        }
        case kFigEllipsoidMetaBall: {
            pointFields(form.centre, figures, document, lengths, centreOf);
            tiltFields(form.tilt, figures, document);
            auto* e = static_cast<Na3DViewSMetaBall*>(first);
            for (int a = 0; a < 3; ++a) {
                valueField(
                    form.size[a], figures,
                    [a](Na3DViewFigureBase* f) {
                        return static_cast<Na3DViewSMetaBall*>(f)->getRadius(a);
                    },
                    h * e->getRadius(a), lengths);
                // The exponent is shown less 2, so a stored 2 appears as 0 and a stored 4 as 2;
                // apply adds the 2 again. Exponents are compared for exact equality, without a
                // tolerance.
                const int exponent = e->shapeFactor()->getRoundness(a);
                form.coefficient[a].value = static_cast<float>(exponent - 2);
                form.coefficient[a].keep = false;
                for (Na3DViewFigureBase* f : figures)
                    if (static_cast<Na3DViewSMetaBall*>(f)->shapeFactor()->getRoundness(a) !=
                        exponent)
                        form.coefficient[a].keep = true;
            }
            break;
        }
        case kFigLineMetaBall: {
            auto* l = static_cast<Na3DViewMetaLine*>(first);
            pointFields(form.centre, figures, document, lengths, [](Na3DViewFigureBase* f) {
                return static_cast<Na3DViewMetaLine*>(f)->getStartPoint();
            });
            pointFields(form.end, figures, document, lengths, [](Na3DViewFigureBase* f) {
                return static_cast<Na3DViewMetaLine*>(f)->getEndPoint();
            });
            valueField(
                form.radius, figures,
                [](Na3DViewFigureBase* f) {
                    return static_cast<Na3DViewMetaLine*>(f)->getVisibleStartRadius();
                },
                l->getVisibleStartRadius(), lengths);
            valueField(
                form.radius2, figures,
                [](Na3DViewFigureBase* f) {
                    return static_cast<Na3DViewMetaLine*>(f)->getVisibleEndRadius();
                },
                l->getVisibleEndRadius(), lengths);
            break;
        }
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall: {
            pointFields(form.centre, figures, document, lengths, centreOf);
            tiltFields(form.tilt, figures, document);
            // The pyramid is handled through the box class, which supplies the sizes and the
            // rounding for both kinds.
            auto* b = static_cast<Na3DViewMetaBox*>(first);
            const double visible[3] = {b->getVisibleSizeX(), b->getVisibleSizeY(),
                                       b->getVisibleSizeZ()};
            for (int a = 0; a < 3; ++a)
                valueField(
                    form.size[a], figures,
                    [a](Na3DViewFigureBase* f) {
                        auto* g = static_cast<Na3DViewMetaBox*>(f);
                        return a == 0   ? g->getVisibleSizeX()
                               : a == 1 ? g->getVisibleSizeY()
                                        : g->getVisibleSizeZ();
                    },
                    visible[a], lengths);
            // As with the ball's radius, the stored roundings decide whether the figures differ
            // and the visible one is shown.
            valueField(
                form.roundness, figures,
                [](Na3DViewFigureBase* f) {
                    return static_cast<Na3DViewMetaBox*>(f)->getRoundness();
                },
                b->getVisibleRoundness(), lengths);
            break;
        }
        case kFigConeMetaBall:
        case kFigCylinderMetaBall: {
            pointFields(form.centre, figures, document, lengths, centreOf);
            tiltFields(form.tilt, figures, document);
            // Cone and cylinder share this base for radius, height and rounding; the caps below
            // exist for the cylinder alone.
            auto* c = static_cast<Na3DViewMetaAxialFigure*>(first);
            auto axial = [](Na3DViewFigureBase* f) {
                return static_cast<Na3DViewMetaAxialFigure*>(f);
            };
            valueField(
                form.radius, figures,
                [&](Na3DViewFigureBase* f) { return axial(f)->getVisibleRadius(); },
                c->getVisibleRadius(), lengths);
            valueField(
                form.height, figures,
                [&](Na3DViewFigureBase* f) { return axial(f)->getVisibleHeight(); },
                c->getVisibleHeight(), lengths);
            valueField(
                form.roundness, figures,
                [&](Na3DViewFigureBase* f) { return axial(f)->getRoundness(); },
                c->getVisibleRoundness(), lengths);
            if (form.kind == kFigCylinderMetaBall) {
                const NaMetaCylinderFigure* cf =
                    static_cast<Na3DViewMetaCylinder*>(first)->cylinderFactor();
                // The caps travel as 1 or 0 in ordinary fields, so that they get a keep flag like
                // the others. Each cap is compared separately with the first figure's.
                form.top.value = cf->m_topClosed ? 1.0f : 0.0f;
                form.bottom.value = cf->m_bottomClosed ? 1.0f : 0.0f;
                form.top.keep = form.bottom.keep = false;
                for (Na3DViewFigureBase* f : figures) {
                    const NaMetaCylinderFigure* g =
                        static_cast<Na3DViewMetaCylinder*>(f)->cylinderFactor();
                    if (g->m_topClosed != cf->m_topClosed) form.top.keep = true;
                    if (g->m_bottomClosed != cf->m_bottomClosed) form.bottom.keep = true;
                }
            }
            break;
        }
        case kFigTorusMetaBall: {
            pointFields(form.centre, figures, document, lengths, centreOf);
            tiltFields(form.tilt, figures, document);
            auto* t = static_cast<Na3DViewMetaTorus*>(first);
            valueField(
                form.radius, figures,
                [](Na3DViewFigureBase* f) {
                    return static_cast<Na3DViewMetaTorus*>(f)->getVisibleOuterRadius();
                },
                t->getVisibleOuterRadius(), lengths);
            valueField(
                form.radius2, figures,
                [](Na3DViewFigureBase* f) {
                    return static_cast<Na3DViewMetaTorus*>(f)->getVisibleInnerRadius();
                },
                t->getVisibleInnerRadius(), lengths);
            break;
        }
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
}

void NaMetaProperties::warpExtent(const NaMetaPropertyForm& form, float e[3]) {
    switch (static_cast<NaFigureType>(form.kind)) {
        case kFigMetaBall:
            // The absolute value keeps the extent from going negative whatever number was typed.
            e[0] = e[1] = e[2] = std::fabs(2 * form.radius.value);
            break;
        case kFigEllipsoidMetaBall:
            // Ellipsoid sizes are radii and are doubled here, whereas box and pyramid sizes below
            // are already full widths.
            for (int a = 0; a < 3; ++a) e[a] = std::fabs(2 * form.size[a].value);
            break;
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall:
            for (int a = 0; a < 3; ++a) e[a] = std::fabs(form.size[a].value);
            break;
        case kFigConeMetaBall:
        case kFigCylinderMetaBall:
            e[0] = e[1] = std::fabs(2 * form.radius.value);
            e[2] = std::fabs(form.height.value);
            break;
        case kFigTorusMetaBall:
            e[0] = e[1] = std::fabs(2 * form.radius.value);
            e[2] = std::fabs(2 * (form.radius.value - form.radius2.value));
            break;
        case kFigLineMetaBall:
            // The box of the two end spheres with the shown radii.
            for (int a = 0; a < 3; ++a) {
                const float s = form.centre[a].value, t = form.end[a].value;
                const float rs = form.radius.value, re = form.radius2.value;
                // For a start at 0 with radius 1 and an end at 5 with radius 2 this gives max(1,
                // 7) - min(-1, 3) = 8. Taking both ends into each bound also covers a large sphere
                // that reaches past the smaller one.
                e[a] = std::max(s + rs, t + re) - std::min(s - rs, t - re);
            }
            break;
        NA_FIG_CASES_NOT_METABALL:
            e[0] = e[1] = e[2] = 0;
    }
}

// Either returns a message at once, leaving the form unchanged, or corrects the rounding first and
// then rescales the warp copy from the shown values.
std::wstring NaMetaProperties::finish(NaMetaPropertyForm& form) {
    switch (static_cast<NaFigureType>(form.kind)) {
        case kFigMetaBall:
            if (form.radius.value < NaEpsilon) return L"半径は０より大きな値を入力してください。";
            break;
        case kFigTorusMetaBall:
            // Equal radii would leave a tube of no thickness, which shows nothing.
            if (form.radius2.value >= form.radius.value)
                return L"外半径は、内半径より大きな値を指定してください。";
            break;
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall: {
            // A rounding cannot exceed half the shortest side: sizes 10, 4 and 6 allow at most 2.
            // A larger value is lowered silently instead of being refused.
            const float limit =
                0.5f * std::min({form.size[0].value, form.size[1].value, form.size[2].value});
            if (form.roundness.value > limit) form.roundness.value = limit;
            break;
        }
        case kFigConeMetaBall:
        case kFigCylinderMetaBall: {
            // The rounding has to fit both the radius and half the height: radius 3 with height 4
            // gives a limit of 2.
            const float limit = std::min(form.radius.value, form.height.value / 2);
            if (form.roundness.value > limit) form.roundness.value = limit;
            break;
        }
        case kFigEllipsoidMetaBall:
        case kFigLineMetaBall:
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
    if (form.warp && (!form.keepWarp || form.kind == kFigMetaBall)) {
        float e[3];
        warpExtent(form, e);
        Na3DVImplicitWarp::rescale(form.warp, e[0], e[1], e[2]);
    }
    return std::wstring();
}

void NaMetaProperties::apply(const NaMetaPropertyForm& form, NaCommandComposite* composite,
                             const std::vector<Na3DViewFigureBase*>& figures,
                             CTalvixDoc* document) {
    NaDocumentViewHooks* hooks = document ? document->getViewHooks() : nullptr;
    // Paired with endUpdate after the loop, so that the whole selection is changed inside one
    // bracket of the views.
    if (hooks) hooks->beginUpdate();
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewMetaFigure* g = meta(base);
        // The factor between visible and stored lengths is read per figure, because each figure
        // may have its own.
        const double h = g->halfValueRadius();
        // Remembered before anything changes: a figure in the document has its factor taken out
        // while its values change and put back at the end, and one outside it must not be
        // registered at all.
        const bool registered = g->isInDocument();
        if (registered) g->registerFactor(false);
        g->setBatch(true);

        // The record is made before the first setter runs, while the figure still holds its old
        // values. The line has two end points and no centre, so it is not a centred figure and
        // needs its own command; the else branch assumes that anything not centred is a line.
        if (auto* c = dynamic_cast<Na3DViewMetaCentredFigure*>(g))
            composite->add(c->newPropertyCommand());
        else
            composite->add(static_cast<Na3DViewMetaLine*>(g)->newPropertyCommand());

        if (!form.keepMaterial) g->setMaterial(form.material);

        // Replaces single coordinates of a point in the user coordinate system and returns it in
        // world coordinates. With x kept, a figure at (3, 5, 0) and a typed y of 8 goes to (3, 8,
        // 0) in that system. The merge has to happen there, since one user axis may run across
        // several world axes.
        auto placed = [&](const NaMetaField(&fields)[3], Na3DPoint p) {
            p = toUcs(document, p);
            double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) c[a] = valueOr(fields[a], c[a]);
            Na3DPoint w(c[0], c[1], c[2]);
            if (document) document->PointUCSToWorld(w);
            return w;
        };
        // The same merge for the tilt: t comes back as world angles in degrees, ready for
        // setParameters.
        auto tilted = [&](Na3DViewMetaTiltedFigure* f, double t[3]) {
            tiltToUcs(document, f, t);
            for (int a = 0; a < 3; ++a) t[a] = valueOr(form.tilt[a], t[a]);
            tiltToWorld(document, t);
        };

        switch (static_cast<NaFigureType>(form.kind)) {
            case kFigMetaBall: {
                auto* b = static_cast<Na3DViewMetaBall*>(g);
                b->setCenter(placed(form.centre, b->getCenter()));
                // Stored radius is visible radius divided by h: with h = 0.5 a shown 3 is stored
                // as 6. A kept radius is not touched at all.
                if (!form.radius.keep) b->setRadius(form.radius.value / h);
                break;
            }
            case kFigEllipsoidMetaBall: {
                auto* e = static_cast<Na3DViewSMetaBall*>(g);
                // setParameters takes all values together, so centre, tilt, radii and exponents
                // are gathered first, each from the form or from the figure itself.
                const Na3DPoint centre = placed(form.centre, e->getCenter());
                double t[3];
                tilted(e, t);
                double r[3], x[3];
                for (int a = 0; a < 3; ++a) {
                    r[a] = form.size[a].keep ? e->getRadius(a) : form.size[a].value / h;
                    x[a] = form.coefficient[a].keep ? e->shapeFactor()->getRoundness(a)
                                                    : form.coefficient[a].value + 2;
                }
                e->setParameters(r[0], r[1], r[2], x[0], x[1], x[2], t[0], t[1], t[2], centre);
                break;
            }
            case kFigLineMetaBall: {
                auto* l = static_cast<Na3DViewMetaLine*>(g);
                const Na3DPoint start = placed(form.centre, l->getStartPoint());
                const Na3DPoint end = placed(form.end, l->getEndPoint());
                const double a = valueOr(form.radius, l->getVisibleStartRadius()) / h;
                const double b = valueOr(form.radius2, l->getVisibleEndRadius()) / h;
                // The thinner end keeps shown / h; the thicker adds the difference of the shown
                // radii.
                const double small = std::min(a, b), large = std::max(a, b);
                // Equals small + h * (large - small). With h = 0.5 and shown radii 1 and 2, a is 2
                // and b is 4, so the thick end becomes 0.5 * 4 + 2 * 0.5 = 3, which is the thin
                // end's 2 plus the shown difference of 1.
                const double thick = h * large + small * (1 - h);
                // With equal radii thick equals a and b, so both ends get the same value.
                l->setStartRadius(a >= b ? thick : a);
                l->setEndRadius(b > a ? thick : b);
                l->setStartPoint(start);
                l->setEndPoint(end);
                break;
            }
            case kFigBoxMetaBall:
            case kFigPyramidMetaBall: {
                auto* b = static_cast<Na3DViewMetaBox*>(g);
                const Na3DPoint centre = placed(form.centre, b->getCenter());
                double t[3];
                tilted(b, t);
                const double u = valueOr(form.roundness, b->getVisibleRoundness());
                // The rounding grows by 1 / h, and each size is then changed so that its straight
                // part, size less twice the rounding, stays the same. With h = 0.5, a visible size
                // of 10 and a rounding of 1, r is 2 and the stored size 10 - 2 + 4 = 12; both
                // leave a straight part of 8.
                const double r = u / h;
                const double visible[3] = {b->getVisibleSizeX(), b->getVisibleSizeY(),
                                           b->getVisibleSizeZ()};
                double s[3];
                for (int a = 0; a < 3; ++a)
                    s[a] = valueOr(form.size[a], visible[a]) - 2 * u + 2 * r;
                b->setParameters(s[0], s[1], s[2], r, t[0], t[1], t[2], centre);
                break;
            }
            case kFigConeMetaBall:
            case kFigCylinderMetaBall: {
                auto* c = static_cast<Na3DViewMetaAxialFigure*>(g);
                const Na3DPoint centre = placed(form.centre, c->getCenter());
                double t[3];
                tilted(c, t);
                const double u = valueOr(form.roundness, c->getVisibleRoundness());
                const double r = u / h;
                // The same conversion as for the box, except that the radius contains the rounding
                // once and the height contains it at both ends.
                const double radius = valueOr(form.radius, c->getVisibleRadius()) - u + r;
                const double height = valueOr(form.height, c->getVisibleHeight()) - 2 * u + 2 * r;
                if (form.kind == kFigCylinderMetaBall) {
                    NaMetaCylinderFigure* cf =
                        static_cast<Na3DViewMetaCylinder*>(c)->cylinderFactor();
                    if (!form.top.keep) cf->m_topClosed = form.top.value != 0;
                    if (!form.bottom.keep) cf->m_bottomClosed = form.bottom.value != 0;
                }
                c->setParameters(radius, height, r, t[0], t[1], t[2], centre);
                break;
            }
            case kFigTorusMetaBall: {
                auto* tor = static_cast<Na3DViewMetaTorus*>(g);
                const Na3DPoint centre = placed(form.centre, tor->getCenter());
                double t[3];
                tilted(tor, t);
                const double outer = valueOr(form.radius, tor->getVisibleOuterRadius());
                const double inner = valueOr(form.radius2, tor->getVisibleInnerRadius());
                // Only the tube is scaled; the ring through its middle stays in place. With h =
                // 0.5, outer 6 and inner 4, the ring is 5 and the tube 1, so the stored radii are
                // 5 + 2 = 7 and 5 - 2 = 3.
                const double ring = (outer + inner) / 2, tube = (outer - inner) / 2;
                tor->setParameters(ring + tube / h, ring - tube / h, t[0], t[1], t[2], centre);
                break;
            }
            NA_FIG_CASES_NOT_METABALL:
                break;
        }

        Na3DVImplicitFactorBase* factor = g->factor();
        if (!form.weight.keep) factor->m_weight = form.weight.value;
        if (!form.softness.keep) factor->m_softness = form.softness.value * 0.6 + 0.4;
        // Each figure receives a clone of its own, because the form deletes its copy when it goes
        // out of scope. A null chain removes the figure's warp.
        if (!form.keepWarp)
            g->setWarp(form.warp ? static_cast<Na3DVImplicitWarp*>(form.warp->clone()) : nullptr);
        // The factor carries a packed colour of its own beside the figure's material, so it has to
        // be set along with it. Without a material the factor's colour stays as it is.
        if (!form.keepMaterial && form.material)
            factor->setColourPacked(form.material->m_diffuseColor);

        g->setBatch(false);
        // Comes last, so that the factor goes back with its final shape, weight, colour and warp.
        if (registered) g->registerFactor(true);
    }
    if (hooks) hooks->endUpdate();
}

// Returns false without adding to the composite when the selection is empty or the runner reports
// a cancel. finish is not called here, and apply checks no values, so a runner has to validate the
// form before it returns true. The warp copy is released with the form on either path.
bool NaMetaProperties::edit(int kind, NaCommandComposite* composite,
                            const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaMetaPropertyForm form;
    form.kind = kind;
    fill(form, figures, document);
    if (!runner()(form, figures, document)) return false;
    apply(form, composite, figures, document);
    return true;
}
