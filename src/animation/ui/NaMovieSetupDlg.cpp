/*
 * Builds the closing rows of the animation setting dialogs and finishes their layout, so a derived
 * dialog calls it after adding its own rows to the body.
 */
#include "animation/ui/NaMovieSetupDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "animation/ui/NaOkCancelRow.h"

QCheckBox* NaMovieSetupDlg::addMovieRows(int& repeat, int& saveMovie) {
    body()->addWidget(checkBox(1422, QStringLiteral("アニメーションの繰り返し"), repeat));
    auto* saveRow = new QHBoxLayout;
    QCheckBox* save = checkBox(1423, QStringLiteral("動画の保存"), saveMovie);
    saveRow->addWidget(save);
    m_details = new QPushButton(QStringLiteral("詳細..."), this);
    m_details->setObjectName(QStringLiteral("1424"));
    saveRow->addWidget(m_details);
    body()->addLayout(saveRow);
    outer()->addLayout(body());
    naAddOkCancelRow(this, outer());
    // The call is resolved at the click, so the derived dialog's onDetails() runs.
    connect(m_details, &QPushButton::clicked, this, [this] { onDetails(); });
    return save;
}
