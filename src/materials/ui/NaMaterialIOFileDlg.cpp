/*
 * Extends Qt's file dialog with a panel that shows the material stored in the current file.
 * Callers can use the static choose(), which asks the replaceable runner first and builds a dialog
 * only when none is set. While the dialog runs, a change of the current file reaches
 * OnFileNameChange(), which reads the file into a temporary material and renders it into one
 * bitmap that is reused.
 */
#include "materials/ui/NaMaterialIOFileDlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "document/Na3DViewMaterial.h"
#include "foundation/NaBmp.h"
#include "materials/material/NaMaterialFileIO.h"
#include "materials/ui/NaBmpFrame.h"

namespace {

// "材質ファイル (*.kvm)|*.kvm||" as Qt writes a filter.
QString qtFilter(const QString& filter) {
    // The text is a chain of label and pattern pairs. Skipping empty parts drops what the closing
    // bars leave, so the example above gives two parts and one filter; a last label without
    // patterns is ignored by the loop.
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces: "*.a;*.b" becomes "*.a *.b".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace

NaMaterialIOFileDlg::NaMaterialIOFileDlg(bool open, const QString& defaultExtension,
                                         const std::wstring& initialPath, const QString& filter,
                                         QWidget* parent)
    : QFileDialog(parent), m_preview(std::make_unique<NaBmp>()) {
    // The panel is added to the dialog's widget layout below, which a native system dialog does
    // not offer.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Drops one leading dot, so ".kvm" is set as "kvm".
    setDefaultSuffix(QString(defaultExtension).remove(0, defaultExtension.startsWith('.') ? 1 : 0));
    setNameFilter(qtFilter(filter));
    const QString initial = QString::fromStdWString(initialPath);
    // Either kind of separator marks a folder. An empty path selects nothing, and a proposed file
    // name is cut to its first 260 characters.
    if (initial.endsWith(QLatin1Char('/')) || initial.endsWith(QLatin1Char('\\')))
        setDirectory(initial);
    else if (!initial.isEmpty())
        selectFile(initial.left(260));

    // The added panel: the preview of the file under the cursor.
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("材質プレビュー："), panel));
    m_frame = new NaBmpFrame(panel);
    m_frame->setObjectName(QStringLiteral("materialFilePreview"));
    m_frame->setFixedSize(82, 82);
    layout->addWidget(m_frame);
    layout->addStretch(1);
    // Columns count from 0, so columnCount() is the first free one; the panel goes there and spans
    // all the rows.
    if (auto* grid = qobject_cast<QGridLayout*>(this->layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    // The bitmap takes the size of the frame's image area once, and later renderings reuse it.
    const QSize size = m_frame->imageSize();
    m_preview->resize(static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height()));
    connect(this, &QFileDialog::currentChanged, this, &NaMaterialIOFileDlg::OnFileNameChange);
}

// Defined here because deleting the preview needs the complete NaBmp.
NaMaterialIOFileDlg::~NaMaterialIOFileDlg() = default;

std::wstring NaMaterialIOFileDlg::GetPathName() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::wstring() : files.first().toStdWString();
}

void NaMaterialIOFileDlg::OnFileNameChange(const QString& path) {
    // Cleared first, so an empty path, another extension or a failed read all end with an empty
    // frame.
    m_previewValid = false;
    if (!path.isEmpty() &&
        QFileInfo(path).suffix().compare(QStringLiteral("kvm"), Qt::CaseInsensitive) == 0) {
        Na3DViewMaterial material(L"");
        // A result of 0 counts as a successful read; the material lives only long enough to be
        // rendered.
        if (NaMaterialFileIO().read(path.toStdWString(), material) == 0) {
            m_previewValid = true;
            material.renderPreviewImage(*m_preview);
        }
    }
    // The bitmap keeps the pixels of the last file that was read, so previewImage() belongs to the
    // current file only while previewValid() is true.
    m_frame->setImage(m_previewValid ? m_preview.get() : nullptr);
    m_frame->repaint();
}

// Returned by reference so that a caller can assign a replacement. It starts as an empty function,
// which tests false in choose().
NaMaterialIOFileDlg::Runner& NaMaterialIOFileDlg::runner() {
    static Runner r;
    return r;
}

std::wstring NaMaterialIOFileDlg::choose(bool open, const std::wstring& initialPath,
                                         QWidget* parent) {
    if (runner()) return runner()(open, initialPath);
    NaMaterialIOFileDlg dlg(open, QStringLiteral(".kvm"), initialPath,
                            QStringLiteral("材質ファイル (*.kvm)|*.kvm||"), parent);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.GetPathName();
}
