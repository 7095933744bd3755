#pragma once

#include <array>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DPoint.h"
#include "tools/transform/NaTransformMath.h"

class CTalvixDoc;
class NaCommandBase;

// The state of one use of the scale tool, apart from its window: the figures (through the
// markers of their control points where they have editable ones, else as a whole), the union box
// and centre in the current user coordinate system, the factors applied and the live undo records
// of the current application. Scaling is absolute: each new set of factors first takes back the
// previous one through the live records.
class NaObjectExRdState {
public:
    explicit NaObjectExRdState(CTalvixDoc* document) : m_document(document) {}
    ~NaObjectExRdState();
    NaObjectExRdState(const NaObjectExRdState&) = delete;
    NaObjectExRdState& operator=(const NaObjectExRdState&) = delete;

    void setFigures(const std::vector<int>& indices);
    void beginFiguresChange();
    void endFiguresChange();

    // Factors := f (each kept away from 0); `keepRepeat` leaves the Apply step alone.
    void applyScale(const std::array<double, 3>& f, bool keepRepeat);
    // Apply with the shown factors: typed ones, or the step once more.
    void apply(const std::array<double, 3>& fields);
    // The factors of a drag from `start`: `displacement` (user system) moves a face of the union
    // box with the mouse; with `same` the X factor follows the signed pixel amount `n`, taken
    // over `worldPerPixel`.
    std::array<double, 3> dragFactors(const std::array<double, 3>& start,
                                      const Na3DPoint& displacement, bool same, double n,
                                      double worldPerPixel) const;

    // Registers "図形の拡大／縮小" when some factor differs from 1; otherwise takes back what the
    // live records hold and registers nothing.
    bool commit();

    void setCentre(const Na3DPoint& ucs) { m_centre = ucs; }
    const Na3DPoint& centre() const { return m_centre; }
    const Na3DPoint& figureCentre() const { return m_figureCentre; }
    const std::array<double, 3>& appliedFactors() const { return m_applied; }
    const std::array<double, 3>& shownFactors() const { return m_shown; }
    const NaTransformMath::Box& unionBox() const { return m_box; }

private:
    void dropLiveRecords(bool undoFirst);

    CTalvixDoc* m_document;
    std::vector<int> m_indices;
    std::vector<std::vector<NaVertexMarker*>*> m_markers;  // null: scaled as a whole
    std::vector<NaCommandBase*> m_live;
    NaTransformMath::Box m_box;
    Na3DPoint m_centre{0, 0, 0};
    Na3DPoint m_figureCentre{0, 0, 0};
    std::array<double, 3> m_applied{1, 1, 1};
    std::array<double, 3> m_shown{1, 1, 1};
    NaTransformMath::ScaleApplyRepeat m_repeat;
    bool m_changing = false;
};
