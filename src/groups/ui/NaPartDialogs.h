#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "groups/NaPartActions.h"

class CTalvixDoc;
class Na3DViewBlockRef;
class Na3DViewManager;
class Na3DViewInputEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "パーツ図形の属性": part, box-only display, position, tilt (degrees) and scale of the selected
// part references; a field where the references disagree starts empty and is left alone unless
// the user changes it. The nine fields are disabled when a reference belongs to a bone.
class NaBlockRefPropertyDlg : public QDialog {
    Q_OBJECT
public:
    NaBlockRefPropertyDlg(const std::vector<Na3DViewBlockRef*>& refs, CTalvixDoc* document,
                          QWidget* parent = nullptr);
    const NaPartActions::RefValues& values() const { return m_values; }
    QWidget* control(int id) const;

public slots:
    void accept() override;

private:
    NaPartActions::RefValues m_values;
    QComboBox* m_part;
    QCheckBox* m_boxOnly;
    Na3DViewInputEdit* m_edits[9];
    bool m_edited[9] = {};
};

// "パーツ一覧": the document's parts, renamed, selected, deselected and deleted from here.
class NaBlockTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaBlockTableDlg(Na3DViewManager* manager, QWidget* parent = nullptr);
    void fill();
    QListWidget* list() const { return m_list; }
    QPushButton* button(const QString& name) const;
    void rename();
    void selectReferences(bool select);
    void deleteParts();

private:
    void updateButtons();
    std::vector<class Na3DViewFigureBlock*> selectedParts() const;

    Na3DViewManager* m_manager;
    CTalvixDoc* m_document;
    QListWidget* m_list;
    QPushButton *m_rename, *m_select, *m_deselect, *m_delete;
};

// "パーツ作成": the new part's name and base point (current user coordinate system), "図形中心"
// back to the figures' centre and "原点" to the origin.
class NaCreateBlockDlg : public QDialog {
    Q_OBJECT
public:
    NaCreateBlockDlg(const Na3DPoint& centre, QWidget* parent = nullptr);
    void setName(const std::wstring& name);
    std::wstring name() const;
    Na3DPoint basePoint() const { return m_base; }

public slots:
    void accept() override;

private:
    void showBase(const Na3DPoint& p);
    Na3DPoint m_centre, m_base;
    QLineEdit* m_name;
    Na3DViewInputEdit* m_edits[3];
};

// "既存パーツの置き換え": which part takes the selected figures, and their base point.
class NaReplaceBlockDlg : public QDialog {
    Q_OBJECT
public:
    NaReplaceBlockDlg(CTalvixDoc* document, const Na3DPoint& centre, QWidget* parent = nullptr);
    int chosenPart() const;
    Na3DPoint basePoint() const { return m_base; }
    QListWidget* list() const { return m_list; }

public slots:
    void accept() override;

private:
    bool readBase();
    void showBase(const Na3DPoint& p);
    Na3DPoint m_centre, m_base;
    QListWidget* m_list;
    QPushButton* m_ok;
    Na3DViewInputEdit* m_edits[3];
};

// The part-reference property editor, the part list (33247) and part replacement (33249)
// commands and the part-making dialog of every view manager.
void registerPartCommands();
