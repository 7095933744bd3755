#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewMaterial;
class Na3DVImplicitWarp;
class NaCommandComposite;

// One shown field of a metaball property dialog: the value and whether the figures keep their
// own values for it (they differ and the user has not typed into it). Values differ by more
// than NaEpsilon; lengths by more than that share of a selection of 1 to 1024 units.
struct NaMetaField {
    float value = 0.0f;
    bool keep = false;
};

// What a metaball property dialog shows and hands back, for every kind (each kind uses the
// fields it has). Lengths are visible sizes; the centre (the line's start), the end and the tilt
// are in the current user coordinate system, the tilt in degrees; the softness is shown 0 to 1.
// The warp chain is a working copy the form owns.
struct NaMetaPropertyForm {
    NaMetaPropertyForm() = default;
    NaMetaPropertyForm(const NaMetaPropertyForm&) = delete;
    NaMetaPropertyForm& operator=(const NaMetaPropertyForm&) = delete;
    ~NaMetaPropertyForm();

    int kind = 0;  // the figure type
    uint32_t colour = 0x00FFFFFF;
    Na3DViewMaterial* material = nullptr;
    bool keepMaterial = false;
    Na3DVImplicitWarp* warp = nullptr;
    // Several figures: the warp button is off and their chains stay.
    bool keepWarp = false;
    // A figure belongs to a bone: its centre (the line's ends) cannot be typed.
    bool centreLocked = false;

    NaMetaField centre[3];       // the line's start point
    NaMetaField end[3];          // the line's end point
    NaMetaField size[3];         // ellipsoid radii; box and pyramid sizes
    NaMetaField radius;          // ball, cone and cylinder radius; the line's start radius;
                                 // the torus's outer radius
    NaMetaField radius2;         // the line's end radius; the torus's inner radius
    NaMetaField height;          // cone and cylinder
    NaMetaField roundness;       // box, pyramid, cone and cylinder rounding
    NaMetaField tilt[3];         // degrees
    NaMetaField coefficient[3];  // ellipsoid roundness: exponent minus 2
    NaMetaField top, bottom;     // cylinder caps (1 closed)
    NaMetaField weight;
    NaMetaField softness;
};

namespace NaMetaProperties {

// The dialog's state for the figures (all of the form's kind, at least one): keep flags from
// their spread, shown values from the first figure, a copy of its warp chain.
void fill(NaMetaPropertyForm& form, const std::vector<Na3DViewFigureBase*>& figures,
          CTalvixDoc* document);

// The dialog's OK: the kind's checks and corrections (roundings lowered to their limits, the
// warp copy given the new extent). Returns the message that keeps the dialog open, or empty.
std::wstring finish(NaMetaPropertyForm& form);

// The extent the warp button and OK give the warp chain, from the shown values.
void warpExtent(const NaMetaPropertyForm& form, float extent[3]);

// Applies the form to every figure, each with one swap record added to the composite, inside
// the views' update bracket; every field without its keep flag replaces the figures' value.
void apply(const NaMetaPropertyForm& form, NaCommandComposite* composite,
           const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document);

// How the entries show the dialog: true on OK. Tests replace it to fill the form themselves;
// the default builds the kind's dialog.
using Runner = bool (*)(NaMetaPropertyForm& form, const std::vector<Na3DViewFigureBase*>& figures,
                        CTalvixDoc* document);
void setRunner(Runner runner);
Runner runner();

// The whole entry: fill, run, and on OK apply. False when the dialog was cancelled.
bool edit(int kind, NaCommandComposite* composite, const std::vector<Na3DViewFigureBase*>& figures,
          CTalvixDoc* document);

}  // namespace NaMetaProperties
