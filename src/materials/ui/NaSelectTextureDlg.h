#pragma once

#include <QDialog>
#include <QPointer>

#include "viewmanager/NaToolPaneContent.h"

class CTalvixDoc;
class Na3DViewManager;
class NaTexturePreviewFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

// The texture list, in two forms:
// - the pane form ("テクスチャ一覧", tool pane 6, made by createPane and bound with attach):
//   create, load, edit and delete textures, each one undoable step;
// - the modal selection form ("テクスチャの選択"): a caller sets `selectedIndex` to preselect a
//   row, runs exec() and reads `selectedIndex` after Accepted.
// One row per texture of the document: its name, and a mark in each of the seven channel columns
// in which some figure uses it.
class NaSelectTextureDlg : public QDialog, public NaToolPaneContent {
    Q_OBJECT
public:
    NaSelectTextureDlg(CTalvixDoc* document, bool selectMode, QWidget* parent = nullptr);
    static NaSelectTextureDlg* createPane(QWidget* parent);

    int selectedIndex = -1;

    void attach(Na3DViewManager* manager);
    void refill();
    void selectTexture(int index);
    void showTextureSize(int index);

    // ---- tool pane ----
    void refreshPane() override { refill(); }
    void selectEntry(int index) override { selectTexture(index); }
    int currentEntry() const override { return selectedIndex; }
    void textureListChanged() override { refill(); }
    void sceneChanged() override { refill(); }

    void OnNewTexture();
    void OnLoadTexture();
    void OnTextureAttributes();
    void OnDeleteTexture();

    QTreeWidget* list() const { return m_list; }
    QString sizeText() const;
    QPushButton* button(const QString& text) const;
    NaTexturePreviewFrame* preview() const { return m_preview; }

    void accept() override;
    void reject() override;

private:
    NaSelectTextureDlg(bool paneMode, bool selectMode, CTalvixDoc* document, QWidget* parent);
    void build();
    void onRowChanged();
    void showPreview();
    void afterChange(int select);

    bool m_paneMode;
    bool m_selectMode;
    CTalvixDoc* m_document;
    QPointer<Na3DViewManager> m_manager;
    QTreeWidget* m_list = nullptr;
    NaTexturePreviewFrame* m_preview = nullptr;
    QLabel* m_size = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_attributes = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_filling = false;
};

// Runs the modal form on the document with `index` preselected; true with the chosen row in
// `index` when the user confirms one.
bool naSelectTexture(CTalvixDoc* document, int& index, QWidget* parent = nullptr);
