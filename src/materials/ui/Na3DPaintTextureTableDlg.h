#pragma once

#include <QDialog>
#include <string>
#include <vector>

class Na3DPaintConsoleDlg;
class QListWidget;

// "テクスチャ一覧" of the 3D paint tool: the names of the document's textures, in list order, as
// they were when the tool started. Choosing a row shows that texture in the paint window;
// closing the window only hides it.
class Na3DPaintTextureTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit Na3DPaintTextureTableDlg(Na3DPaintConsoleDlg* console);

    // Fills the rows and selects the first.
    void setNames(const std::vector<std::wstring>& names);
    QListWidget* list() const { return m_list; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool event(QEvent* event) override;

private:
    Na3DPaintConsoleDlg* m_console;
    QListWidget* m_list;
};
