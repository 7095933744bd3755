#pragma once

#include <memory>

#include "implicit/NaPointWarpBase.h"

class NaAffineWarp;
class NaBendWarp;
class NaTaperWarp;
class NaTwistWarp;
class NaWringWarp;

// The warp chain of one metaball: eight parameter triples as the user enters them (shear,
// scale, rotation, move, taper, twist, bend, wring, applied in that order) and the up to five
// concrete warps built from them. The figure owns the chain; its factor holds the same pointer.
//
// Triples are in the metaball's local axes. The extent is the metaball's visible size along
// them: it scales the shear, gives bend and wring their half extents, and lets the dialog show
// taper and twist as totals over the extent.
//
// Invariant after every rebuild: a concrete warp exists exactly when its triple is set (a
// component's magnitude above NaEpsilon; for the scale its distance from 1; for taper and twist
// their totals over the extent). Copies are deep. An extent shorter than NaEpsilon in the units
// of a factor of 1 to 1024 units (the same share of a factor of another size) counts as
// none.
// Warping only reads the chain; everything that changes it runs on the user-interface thread.
class Na3DVImplicitWarp : public NaPointWarpBase {
public:
    Na3DVImplicitWarp();
    Na3DVImplicitWarp(const Na3DVImplicitWarp& other);
    // Copies the 27 parameters and clones the other's warps slot by slot; no rebuild.
    Na3DVImplicitWarp& operator=(const Na3DVImplicitWarp& other);
    ~Na3DVImplicitWarp() override;

    // Wring, bend, twist, taper, affine inverses in this order.
    void unwarpPoint(float& x, float& y, float& z) const override;
    // Affine, taper, twist, bend, wring in this order.
    void warpPoint(float& x, float& y, float& z) const override;
    NaPointWarpBase* clone() const override { return new Na3DVImplicitWarp(*this); }

    void getExtent(float& x, float& y, float& z) const { get(m_extent, x, y, z); }
    void getTranslation(float& x, float& y, float& z) const { get(m_move, x, y, z); }
    void getRotation(float& x, float& y, float& z) const { get(m_rotation, x, y, z); }
    void getScale(float& x, float& y, float& z) const { get(m_scale, x, y, z); }
    void getShear(float& x, float& y, float& z) const { get(m_shear, x, y, z); }
    void getTaper(float& x, float& y, float& z) const { get(m_taper, x, y, z); }
    void getTwist(float& x, float& y, float& z) const { get(m_twist, x, y, z); }
    void getBend(float& x, float& y, float& z) const { get(m_bend, x, y, z); }
    void getWring(float& x, float& y, float& z) const { get(m_wring, x, y, z); }

    // Each stores its triple and rebuilds.
    void setExtent(float x, float y, float z) { setTriple(m_extent, x, y, z); }
    void setTranslation(float x, float y, float z) { setTriple(m_move, x, y, z); }
    void setRotation(float x, float y, float z) { setTriple(m_rotation, x, y, z); }
    void setScale(float x, float y, float z) { setTriple(m_scale, x, y, z); }
    void setShear(float x, float y, float z) { setTriple(m_shear, x, y, z); }
    void setTaper(float x, float y, float z) { setTriple(m_taper, x, y, z); }
    void setTwist(float x, float y, float z) { setTriple(m_twist, x, y, z); }
    void setBend(float x, float y, float z) { setTriple(m_bend, x, y, z); }
    void setWring(float x, float y, float z) { setTriple(m_wring, x, y, z); }

    // Whether every value is finite and within the range a sound chain holds, taken in the
    // dialog's units (taper and twist as totals over the extent, so set the extent first):
    //   shear |v| <= 1000, scale 0.01..100, rotation |v| <= 1e5 degrees, move |v| <= 1e7,
    //   taper |v| <= 100, twist |v| <= 1e5 degrees, bend |v| <= 1e4 degrees, wring |v| <= 10;
    // taper and twist per unit length also within 1e9.
    // These lie well outside what the warp dialog accepts; a value beyond them (a file's 1e30
    // scale or 1e6 wring) only stretches the metaball over an extent no surface can be built on,
    // so readers refuse such a chain as broken.
    bool withinLimits() const;

    // Recomputes the concrete warps from the parameters.
    void rebuild();
    // Whether any triple is set.
    bool anySet() const;

    // As rebuild, but a chain with nothing set is deleted and the owner's pointer cleared.
    static void rebuildOrDelete(Na3DVImplicitWarp*& chain);
    // Gives an existing chain a new extent: taper and twist are rescaled so that their totals
    // over the extent stay the same (an axis whose old or new extent counts as none keeps
    // them), bend and wring take the new half extents, then rebuildOrDelete.
    static void rescale(Na3DVImplicitWarp*& chain, float ex, float ey, float ez);

    // The dialog's 24 values, in the order of its groups: shear, scale, rotation (degrees),
    // move, taper and twist as totals over the extent (twist in degrees), bend (degrees), wring
    // as shown (the chain keeps 0.8 times the shown wring).
    void toDialogValues(float values[24]) const;
    // Stores the dialog's values back (taper and twist divided by the extent of their axis, or 0
    // where that extent counts as none); no rebuild.
    void fromDialogValues(const float values[24]);

    // The concrete warps (null when absent), for tests and drawing.
    const NaAffineWarp* affine() const { return m_affine.get(); }
    const NaTaperWarp* taper() const { return m_taperWarp.get(); }
    const NaTwistWarp* twist() const { return m_twistWarp.get(); }
    const NaBendWarp* bend() const { return m_bendWarp.get(); }
    const NaWringWarp* wring() const { return m_wringWarp.get(); }

private:
    static void get(const float* v, float& x, float& y, float& z) {
        x = v[0];
        y = v[1];
        z = v[2];
    }
    // The nine triples, for what applies to each alike.
    static float (Na3DVImplicitWarp::*const kTriples[9])[3];
    // Stores the triple and rebuilds.
    void setTriple(float* v, float x, float y, float z);

    float m_extent[3] = {0.0f, 0.0f, 0.0f};
    float m_move[3] = {0.0f, 0.0f, 0.0f};
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    float m_shear[3] = {0.0f, 0.0f, 0.0f};
    float m_twist[3] = {0.0f, 0.0f, 0.0f};
    float m_taper[3] = {0.0f, 0.0f, 0.0f};
    float m_bend[3] = {0.0f, 0.0f, 0.0f};
    float m_wring[3] = {0.0f, 0.0f, 0.0f};

    std::unique_ptr<NaAffineWarp> m_affine;
    std::unique_ptr<NaTaperWarp> m_taperWarp;
    std::unique_ptr<NaTwistWarp> m_twistWarp;
    std::unique_ptr<NaBendWarp> m_bendWarp;
    std::unique_ptr<NaWringWarp> m_wringWarp;
};
