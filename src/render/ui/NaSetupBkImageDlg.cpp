/*
 * Adds two check boxes to the shared picture dialog, starts them from the document's flags, and
 * hands picture and flags to the document only when naApplyBackgroundImage is called.
 */
#include "render/ui/NaSetupBkImageDlg.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"

NaSetupBkImageDlg::NaSetupBkImageDlg(const CTalvixDoc& doc, QWidget* parent)
    : NaSetupImageDlgBase(QStringLiteral("背景画像の設定"), QStringLiteral("背景画像："),
                          doc.m_backgroundImage, parent) {
    setObjectName(QStringLiteral("NaSetupBkImageDlg"));
    m_fit = new QCheckBox(QStringLiteral("画面比率に合わせる"), this);
    m_interpolate = new QCheckBox(QStringLiteral("画像の補間"), this);
    m_fit->setChecked(doc.m_backgroundFitAspect);
    m_interpolate->setChecked(doc.m_backgroundInterpolate);
    controlsLayout()->addWidget(m_fit);
    controlsLayout()->addWidget(m_interpolate);
}

bool NaSetupBkImageDlg::fitScreenRatio() const {
    return m_fit->isChecked();
}

bool NaSetupBkImageDlg::interpolate() const {
    return m_interpolate->isChecked();
}

void naApplyBackgroundImage(CTalvixDoc& doc, NaSetupBkImageDlg& dialog) {
    // takeImage() empties the dialog, so call this once per accepted dialog; a second call would
    // pass null, as after a deletion. release() gives up ownership to the document.
    doc.ApplyBackgroundImage(dialog.takeImage().release(), dialog.fitScreenRatio(),
                             dialog.interpolate());
    doc.m_modified = true;
}
