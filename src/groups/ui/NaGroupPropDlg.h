#pragma once

#include <QDialog>

#include "groups/NaGroupProperties.h"

class Na3DViewFigureGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "グループ/関節の属性": name, kind (shown), selection lock, metaball fusion, counts of members
// and descendants, and "詳細..." (joints only) with the kind's detail dialog. OK refuses an
// empty name ("グループ/関節の名前を入力して下さい。").
class NaGroupPropDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaGroupPropDlg(QWidget* parent = nullptr);

    void setGroup(Na3DViewFigureGroup* group);
    const NaGroupPropValues& values() const { return m_values; }
    QWidget* control(int id) const;

public slots:
    void accept() override;
    void openDetails();

private:
    Na3DViewFigureGroup* m_group = nullptr;
    NaGroupPropValues m_values;
    QLineEdit* m_name;
    QLineEdit* m_kind;
    QCheckBox* m_lock;
    QComboBox* m_fusion;
    QPlainTextEdit* m_counts;
    QPushButton* m_details;
};
