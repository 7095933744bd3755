/*
 * Runs the property dialog of a single camera path and adds an accepted renaming to the composite
 * as a record. The dialog works on its own copy of the name, so Cancel leaves the path alone.
 * Several figures get a summary message in its place, with nothing to edit.
 */
#include "figures/camera/ui/NaCameraPathPropertyDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaMessageDlg.h"
#include "document/NaCommandComposite.h"
#include "figures/camera/Na3DVCameraPathCPropCommand.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/camera/NaCameraPathProperties.h"

NaCameraPathPropertyDlg::NaCameraPathPropertyDlg(const std::wstring& nameValue,
                                                 const std::wstring& informationValue,
                                                 QWidget* parent)
    : NaPropertyDialog(QStringLiteral("カメラ経路の属性"), nullptr, parent),
      name(nameValue),
      information(informationValue) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("名前："), this));
    m_nameEdit = new Na3DViewInputEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("1098"));
    m_nameEdit->setValueKind(0);
    m_nameEdit->setText(QString::fromStdWString(name));
    row->addWidget(m_nameEdit, 1);
    body()->addLayout(row);
    statisticsBox(information)->setObjectName(QStringLiteral("1086"));
    // check tests the member name and not the field, so the field has to be read into name before
    // the check runs.
    afterRead = [this] { name = m_nameEdit->text().toStdWString(); };
    check = [this] { return naCheckCameraPathName(name); };
}

Na3DVCameraPathCPropCommand* Na3DViewCameraPath::editAttributes(CTalvixDoc*) {
    NaCameraPathPropertyDlg dlg(m_name, naCameraPathInfoText(path()),
                                QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return nullptr;
    // The record's constructor reads the path's present name. Made after the assignment it would
    // keep the new name, and undo would change nothing.
    auto* record = new Na3DVCameraPathCPropCommand(this);
    m_name = dlg.name;
    return record;
}

bool editCameraPathAttributes(NaCommandComposite* composite,
                              const std::vector<Na3DViewFigureBase*>& paths,
                              CTalvixDoc* document) {
    if (paths.empty()) return false;
    // The size is tested before any type, so two entries lead to the summary even if one is no
    // camera path.
    if (paths.size() > 1) {
        NaMessageDlg dlg(QStringLiteral("複数のカメラ経路"), QApplication::activeWindow());
        QString text = QString::fromStdWString(naCameraPathsSummaryText(paths));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        dlg.message = text;
        dlg.exec();
        // True here does not mean that the composite received a record.
        return true;
    }
    auto* path = dynamic_cast<Na3DViewCameraPath*>(paths[0]);
    if (!path) return false;
    Na3DVCameraPathCPropCommand* record = path->editAttributes(document);
    if (!record) return false;
    composite->add(record);
    return true;
}
