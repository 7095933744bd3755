/*
 * Shows the names of the given camera paths and reports the chosen one by its position in that
 * list. Selecting an entry enables OK; both OK and a double click go through accept(), which
 * stores the row and closes the dialog.
 */
#include "animation/ui/NaSelectCameraPathDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "figures/camera/Na3DViewCameraPath.h"

NaSelectCameraPathDlg::NaSelectCameraPathDlg(const std::vector<Na3DViewFigureBase*>& paths,
                                             QWidget* parent)
    : QDialog(parent), m_paths(paths) {
    setWindowTitle(QStringLiteral("カメラ経路の選択"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("アニメーションを行うカメラ経路を\n指定して下さい。"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1698"));
    for (Na3DViewFigureBase* f : m_paths) {
        auto* path = dynamic_cast<Na3DViewCameraPath*>(f);
        // A figure that is not a camera path still gets an entry, with an empty name, so that list
        // rows and indices into m_paths stay the same.
        m_list->addItem(path ? QString::fromStdWString(path->getName()) : QString());
    }
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setEnabled(false);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(m_ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_ok->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_ok, &QPushButton::clicked, this, &NaSelectCameraPathDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaSelectCameraPathDlg::reject);
}

void NaSelectCameraPathDlg::accept() {
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    // With nothing selected the dialog stays open and selectedIndex keeps its value.
    if (chosen.isEmpty()) return;
    // Stored before the base accept() ends the dialog, so the caller finds it when exec() returns.
    selectedIndex = m_list->row(chosen.front());
    QDialog::accept();
}
