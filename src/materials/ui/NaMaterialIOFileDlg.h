#pragma once

#include <QFileDialog>
#include <memory>
#include <string>

class NaBmp;
class NaBmpFrame;

// The open and save dialog of material files, with a preview of the material in the file under
// the cursor ("材質プレビュー："). The material list and editor pass the default extension ".kvm"
// and the filter "材質ファイル (*.kvm)|*.kvm||". An initial path ending in a separator is the
// starting folder; another non-empty initial path is the proposed file name.
class NaMaterialIOFileDlg : public QFileDialog {
    Q_OBJECT
public:
    NaMaterialIOFileDlg(bool open, const QString& defaultExtension, const std::wstring& initialPath,
                        const QString& filter, QWidget* parent = nullptr);
    ~NaMaterialIOFileDlg() override;

    // The chosen path after Accepted.
    std::wstring GetPathName() const;
    bool previewValid() const { return m_previewValid; }
    const NaBmp* previewImage() const { return m_preview.get(); }

    // The selected file changed: previews it when it is a readable material file (the extension
    // "kvm" in any letter case), otherwise clears the preview.
    void OnFileNameChange(const QString& path);

    // Runs the dialog; tests replace it to answer without a display (an empty path: Cancel).
    using Runner = std::function<std::wstring(bool open, const std::wstring& initialPath)>;
    static Runner& runner();
    // Runs the dialog (or the runner) and gives the chosen path, empty on Cancel.
    static std::wstring choose(bool open, const std::wstring& initialPath, QWidget* parent);

private:
    bool m_previewValid = false;
    std::unique_ptr<NaBmp> m_preview;
    NaBmpFrame* m_frame;
};
