#include "materials/ui/NaSelectMaterialDlg.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/CTalvixDoc.h"
#include "materials/NaMaterialListLabels.h"

NaSelectMaterialDlg::NaSelectMaterialDlg(CTalvixDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document) {
    setWindowTitle(QStringLiteral("材質の選択"));
    setObjectName(QStringLiteral("NaSelectMaterialDlg"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("materialList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The marks line up only in a fixed-pitch font.
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &NaSelectMaterialDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaSelectMaterialDlg::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &NaSelectMaterialDlg::accept);
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_ok->setEnabled(row >= 0); });
    resize(260, 320);
}

void NaSelectMaterialDlg::refill() {
    m_list->clear();
    if (!m_document) return;
    for (const std::wstring& label : naMaterialListLabels(*m_document))
        m_list->addItem(QString::fromStdWString(label));
    const int row = selectedIndex < 0 ? 0 : selectedIndex;
    if (row < m_list->count()) {
        m_list->setCurrentRow(row);
        m_list->scrollToItem(m_list->item(row));
    }
    m_ok->setEnabled(m_list->currentRow() >= 0);
}

int NaSelectMaterialDlg::exec() {
    refill();
    return QDialog::exec();
}

void NaSelectMaterialDlg::accept() {
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    selectedIndex = chosen.isEmpty() ? -1 : m_list->row(chosen.first());
    QDialog::accept();
}

bool naSelectMaterial(CTalvixDoc* document, int& index, QWidget* parent) {
    NaSelectMaterialDlg dlg(document, parent);
    dlg.selectedIndex = index;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedIndex < 0) return false;
    if (!document || static_cast<size_t>(dlg.selectedIndex) >= document->m_materials.size())
        return false;
    index = dlg.selectedIndex;
    return true;
}
