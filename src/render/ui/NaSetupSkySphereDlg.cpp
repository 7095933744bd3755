/*
 * Lets the user edit the sky picture's display options and passes the result to the document. The
 * constructor fills the controls from the document, accept() turns the two number edits into
 * m_start and m_count, and naApplySkyImage() then hands the picture and options over. The document
 * is not written before that last step, so a cancelled dialog leaves it as it was.
 */
#include "render/ui/NaSetupSkySphereDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "foundation/NaReadableNumber.h"

NaSetupSkySphereDlg::NaSetupSkySphereDlg(const CTalvixDoc& doc, QWidget* parent)
    : NaSetupImageDlgBase(QStringLiteral("天球画像の設定"), QStringLiteral("天球画像："),
                          doc.m_skyImage, parent),
      m_start(doc.m_skyStart),
      m_count(doc.m_skyCount) {
    setObjectName(QStringLiteral("NaSetupSkySphereDlg"));
    m_show = new QCheckBox(QStringLiteral("表示"), this);
    m_interpolate = new QCheckBox(QStringLiteral("画像の補間"), this);
    m_show->setChecked(doc.m_skyShow);
    m_interpolate->setChecked(doc.m_skyInterpolate);
    m_startEdit = new Na3DViewInputEdit(this);
    m_countEdit = new Na3DViewInputEdit(this);
    for (Na3DViewInputEdit* e : {m_startEdit, m_countEdit}) e->setValueKind(3);
    // Single-precision values, shown as typed.
    m_startEdit->showReal(QString::fromStdString(naReadableFloat(m_start)).toDouble());
    m_countEdit->showReal(QString::fromStdString(naReadableFloat(m_count)).toDouble());
    controlsLayout()->addWidget(m_show);
    controlsLayout()->addWidget(m_interpolate);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("開始位置："), m_startEdit);
    form->addRow(QStringLiteral("枚数："), m_countEdit);
    controlsLayout()->addLayout(form);
}

bool NaSetupSkySphereDlg::showInViews() const {
    return m_show->isChecked();
}

bool NaSetupSkySphereDlg::interpolate() const {
    return m_interpolate->isChecked();
}

void NaSetupSkySphereDlg::accept() {
    // The text is parsed only to see whether it is a number; the value itself comes from
    // exactReal(). Empty text fails the parse.
    bool okStart = false, okCount = false;
    m_startEdit->text().toDouble(&okStart);
    m_countEdit->text().toDouble(&okCount);
    const double start = m_startEdit->exactReal();
    const double count = m_countEdit->exactReal();
    if (!okStart || !okCount || !std::isfinite(start) || !std::isfinite(count)) {
        naMessage(QStringLiteral("数値を入力してください。"), QMessageBox::Warning, this);
        return;
    }
    // Both members change together, after both edits have passed, so a refused OK leaves the
    // former pair in place.
    m_start = float(start);
    m_count = float(count);
    NaSetupImageDlgBase::accept();
}

void naApplySkyImage(CTalvixDoc& doc, NaSetupSkySphereDlg& dialog) {
    // release() gives up the smart pointer's ownership, so nothing here deletes the picture after
    // the call.
    doc.ApplySkyImage(dialog.takeImage().release(), dialog.showInViews(), dialog.interpolate(),
                      dialog.startPosition(), dialog.count());
    doc.m_modified = true;
}
