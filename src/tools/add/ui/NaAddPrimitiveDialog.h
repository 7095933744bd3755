#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/add/ui/NaAddFieldsDialog.h"

// What tells one primitive's add dialog from another, beyond the controls its constructor lays
// out: the undo name (also the title), the check of the fields, how the figure is built from a
// copy of them, and what the 3D cursor gives them when it is shown.
template <class Fields>
struct NaPrimitiveKind {
    using Build =
        std::function<bool(NaAddDialog&, const Fields&, const wchar_t* undoName, std::wstring&)>;

    const wchar_t* undoName;
    std::function<std::wstring(Fields&)> check;
    Build build;
    // Sets the fields (their placement too) from the shown cursor; null: the cursor gives nothing.
    void (*fromCursor)(const NaCursorPlacement&, Fields&) = nullptr;
    // The title where it is not the undo name.
    const wchar_t* title = nullptr;
};

// Builds the triangle mesh of a generator of the fields, placed at their `place` in the current
// user coordinate system, smoothing edges at 90 degrees.
template <class Fields>
typename NaPrimitiveKind<Fields>::Build naMeshBuild(
    NaMeshNormals normals, void (*generate)(const Fields&, const NaPlacement&, NaTriangleSink&)) {
    return [normals, generate](NaAddDialog& dialog, const Fields& f, const wchar_t* undoName,
                               std::wstring& message) {
        return naDialogAddMesh(
            dialog, {undoName, normals, 90},
            [&](const NaPlacement& p, NaTriangleSink& s) { generate(f, p, s); }, f.place, message);
    };
}

// Builds the polyline of the segments a shape function makes of the fields at their `place`.
template <class Fields>
typename NaPrimitiveKind<Fields>::Build naPolylineBuild(
    std::vector<Na3DSegment> (*segments)(const Fields&, const NaPlacement&)) {
    return [segments](NaAddDialog& dialog, const Fields& f, const wchar_t* undoName,
                      std::wstring& message) {
        return naDialogAddPolyline(
            dialog, segments(f, naDialogPlacement(dialog.document(), f.place)), undoName, message);
    };
}

// A primitive's add dialog: the fields remembered for the class, checked and built as its kind
// says. The constructor of the class lays out the controls.
template <class Fields>
class NaAddPrimitiveDialog : public NaAddFieldsDialog<Fields> {
public:
    static Fields& rememberedFields() {
        static Fields fields;
        return fields;
    }

protected:
    NaAddPrimitiveDialog(CTalvixDoc& document, Na3DViewManager* manager,
                         const NaPrimitiveKind<Fields>& kind, QWidget* parent,
                         Fields& remembered = rememberedFields())
        : NaAddFieldsDialog<Fields>(
              document, manager, QString::fromWCharArray(kind.title ? kind.title : kind.undoName),
              remembered, NaFieldDialog::ColourRow::Material, true, parent),
          m_kind(kind) {
        if (kind.fromCursor && this->cursorShown())
            kind.fromCursor(this->cursorPlacement(), this->fields);
    }

    std::wstring check() override { return m_kind.check(this->fields); }
    bool build(std::wstring& message) override {
        const Fields f = this->fields;
        return m_kind.build(*this, f, m_kind.undoName, message);
    }

private:
    const NaPrimitiveKind<Fields>& m_kind;
};
