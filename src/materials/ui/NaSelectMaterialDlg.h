#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "viewmanager/NaToolPaneContent.h"

class CTalvixDoc;
class Na3DViewManager;
class Na3DViewMaterial;
class NaBmp;
class NaBmpFrame;
class NaSetupMaterialDlg;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The material list, in two forms:
// - the pane form ("材質一覧", tool pane 5, made by createPane and bound with attach): create,
//   edit, load, duplicate and delete materials and select their figures; the row selected last is
//   the document's current material, and the material editor pane follows it;
// - the modal selection form ("材質の選択"): a caller sets `selectedIndex` to preselect a row,
//   runs exec() and reads `selectedIndex` after Accepted. Its "編集..." opens an editor of its own.
//
// Rows: "u " before a material that a figure of the document or of a part definition uses, two
// blanks before the others. A plain list of the rows, or a list of preview images (the check box
// "プレビュー一覧"; the mode is remembered for the next modal form and switches both forms).
// Every change of the document is one undoable step (NaMaterialListOperations.h).
class NaSelectMaterialDlg : public QDialog, public NaToolPaneContent {
    Q_OBJECT
public:
    // The modal selection form on the document.
    NaSelectMaterialDlg(CTalvixDoc* document, QWidget* parent = nullptr);
    ~NaSelectMaterialDlg() override;
    // The pane form, hidden, without a document until attach().
    static NaSelectMaterialDlg* createPane(bool previewMode, QWidget* parent);

    // The caller's preselection before exec(), the chosen row after OK; in the pane form the row
    // selected last.
    int selectedIndex = -1;
    // The mode the next modal form starts in; every switch stores the new mode.
    static bool lastPreviewMode;

    int exec() override;
    void accept() override;
    void reject() override;

    // Pane form: takes the view manager and its document and fills the rows.
    void attach(Na3DViewManager* manager);
    void selectMaterial(int index);
    void refreshRow(Na3DViewMaterial* material);
    void refill();
    void refreshIfInitialised();
    void refreshUsedMarks();
    void setPreviewMode(bool previewMode);
    bool previewMode() const { return m_previewMode; }
    bool isPaneForm() const { return m_paneMode; }

    // ---- tool pane ----
    void refreshPane() override { refreshIfInitialised(); }
    void selectEntry(int index) override { selectMaterial(index); }
    int currentEntry() const override { return selectedIndex; }
    void materialsChanged(Na3DViewMaterial* changed) override;
    void sceneChanged() override { refreshUsedMarks(); }

    // ---- handlers ----
    void OnNewMaterial();
    void OnEditMaterial();
    void OnLoadMaterial();
    void OnDuplicateMaterial();
    void OnDeleteMaterial();
    void OnSelectFigures();
    void OnPreviewList();
    void OnListDblClk();
    void OnListSelChange();

    // The list in use (the preview list in preview mode), its rows' labels and the preview of a
    // row (rendered when first needed; null for a row outside the list).
    QListWidget* list() const;
    const std::vector<std::wstring>& labels() const { return m_labels; }
    const NaBmp* previewOf(int row);
    NaBmpFrame* previewFrame() const { return m_previewFrame; }
    QPushButton* button(const QString& text) const;
    NaSetupMaterialDlg* ownEditor() const { return m_ownEditor; }
    CTalvixDoc* document() const { return m_document; }

private:
    NaSelectMaterialDlg(bool paneMode, bool previewMode, CTalvixDoc* document, QWidget* parent);
    void build();
    void onMaterialSelected(int index);
    void showPreview();
    void showListKind();
    void clearSelection();
    void updateUsedMarks();
    void appendRow(const std::wstring& label);
    NaSetupMaterialDlg* getOwnEditor();
    NaSetupMaterialDlg* paneEditor() const;
    void showPaneEditor(Na3DViewMaterial* material, bool showPane);
    // Opens `material` in the pane's editor (pane mode: null) or in the form's own editor, which
    // is shown and returned.
    NaSetupMaterialDlg* openEditor(Na3DViewMaterial* material);
    bool materialsPending() const;
    void switchPreviewMode();

    bool m_paneMode;
    bool m_previewMode;
    bool m_initialised = false;
    CTalvixDoc* m_document;
    QPointer<Na3DViewManager> m_manager;
    std::vector<std::unique_ptr<NaBmp>> m_previewCache;
    std::vector<std::wstring> m_labels;
    std::vector<unsigned char> m_used;
    QListWidget* m_plainList = nullptr;
    QListWidget* m_previewList = nullptr;
    NaBmpFrame* m_previewFrame = nullptr;
    QLineEdit* m_labelText = nullptr;
    QCheckBox* m_previewCheck = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_selectFigures = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    NaSetupMaterialDlg* m_ownEditor = nullptr;
};

// Runs the modal form on the document with `index` preselected; true with the chosen row in
// `index` when the user confirms a row.
bool naSelectMaterial(CTalvixDoc* document, int& index, QWidget* parent = nullptr);
