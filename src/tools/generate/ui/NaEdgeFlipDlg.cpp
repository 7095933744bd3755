/*
 * Carries one check box state from dialog to dialog through a function static: the constructor
 * reads it and the destructor stores it.
 */
#include "tools/generate/ui/NaEdgeFlipDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QVBoxLayout>

namespace {

bool& rememberedKeep() {
    static bool keep = true;
    return keep;
}

}  // namespace

NaEdgeFlipDlg::NaEdgeFlipDlg() : NaGenerateToolDlg(QStringLiteral("辺の交換")) {
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    keepTexturesCheck =
        new QCheckBox(QStringLiteral("テクスチャが変化する場合は交換しない。"), this);
    keepTexturesCheck->setChecked(rememberedKeep());
    layout->addWidget(keepTexturesCheck);
}

// Reads the box before the base destructor deletes it, however the tool ended.
NaEdgeFlipDlg::~NaEdgeFlipDlg() {
    rememberedKeep() = keepTexturesCheck->isChecked();
}

bool NaEdgeFlipDlg::keepsTextures() const {
    return keepTexturesCheck->isChecked();
}
