/*
 * Builds the mesh property dialog and gathers the user's choices into the caller's value struct.
 * The constructor fills the controls from the struct and connects signals that fire on user
 * action, so that filling them does not count as a touch. Colour and material choices go into the
 * struct at once, while the check box, the angle text and the drawing method are read in accept.
 * That method closes the dialog only after validateMeshProperties has accepted the angle.
 */
#include "figures/mesh/ui/NaTPolyMeshPropertyDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"

// The colour field: filled with the colour, or a "?" on the dialog's face while the meshes'
// materials differ.
class NaTPolyMeshColourSwatch : public QWidget {
public:
    explicit NaTPolyMeshColourSwatch(QWidget* parent) : QWidget(parent) { setMinimumSize(48, 20); }
    uint32_t colour = 0x00FFFFFF;
    bool unknown = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // `unknown` takes precedence over `colour`, which holds the first mesh's colour even while
        // the materials differ. Code that changes either field once the dialog is visible must
        // call update() to get a repaint.
        if (unknown) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(rect().adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("?"));
            return;
        }
        p.fillRect(rect(), naColorFromRef(colour));
    }
};

// Keeps `values` by reference, so the struct must outlive the dialog. Handlers write to it before
// OK is pressed and Cancel does not roll that back; a caller should use the struct only after exec
// returns Accepted.
NaTPolyMeshPropertyDlg::NaTPolyMeshPropertyDlg(NaTPolyMeshPropertyValues& values, CTalvixDoc* doc,
                                               QWidget* parent)
    : QDialog(parent), m_values(values), m_doc(doc) {
    setWindowTitle(QStringLiteral("三角形メッシュの属性"));
    setObjectName(QStringLiteral("175"));

    m_swatch = new NaTPolyMeshColourSwatch(this);
    m_swatch->setObjectName(QStringLiteral("1034"));
    m_swatch->colour = values.colour;
    m_swatch->unknown = values.materialsDiffer;
    m_colourButton = new QPushButton(QStringLiteral("変更..."), this);
    m_colourButton->setObjectName(QStringLiteral("1031"));
    m_materialButton = new QPushButton(QStringLiteral("材質..."), this);
    m_materialButton->setObjectName(QStringLiteral("1036"));

    m_statistics = new QPlainTextEdit(this);
    m_statistics->setObjectName(QStringLiteral("1086"));
    m_statistics->setReadOnly(true);
    m_statistics->setPlainText(QString::fromStdWString(values.statistics));
    m_statistics->setMinimumHeight(120);

    m_smooth = new QCheckBox(QStringLiteral("滑らかに描画"), this);
    m_smooth->setObjectName(QStringLiteral("1087"));
    // A disagreeing selection starts unchecked, so the first click turns smooth drawing on for all
    // the meshes and a second one turns it off.
    m_smooth->setChecked(values.smooth == 1 && !values.smoothDiffers);
    m_angle = new Na3DViewInputEdit(this);
    m_angle->setObjectName(QStringLiteral("1088"));
    m_angle->setValueKind(4);
    // The same limits as in validateMeshProperties; a change to one needs the same change in the
    // other.
    m_angle->setRealRange(0.0, true, 180.0, true);
    m_angle->setText(QString::fromStdWString(values.angleText));

    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("1352"));
    // The position in this list is the number stored as the drawing method, so the order must not
    // change and new entries belong at the end.
    m_method->addItems({QStringLiteral("標準"), QStringLiteral("ワイヤーフレーム"),
                        QStringLiteral("枠描画"), QStringLiteral("表面と辺")});
    // Index -1 leaves the box blank. A stored method outside 0 to 3 is shown as the nearest entry,
    // for example 7 as entry 3, and OK then stores that entry.
    m_method->setCurrentIndex(values.methodsDiffer ? -1 : std::clamp(values.drawingMethod, 0, 3));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("色："), this));
    colourRow->addWidget(m_swatch, 1);
    colourRow->addWidget(m_colourButton);
    colourRow->addWidget(m_materialButton);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_smooth);
    angleRow->addStretch();
    angleRow->addWidget(new QLabel(QStringLiteral("角度："), this));
    angleRow->addWidget(m_angle);
    angleRow->addWidget(new QLabel(QStringLiteral("度"), this));
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel(QStringLiteral("編集画面での描画方法："), this));
    methodRow->addWidget(m_method, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(colourRow);
    layout->addWidget(m_statistics, 1);
    layout->addLayout(angleRow);
    layout->addWidget(new QLabel(QStringLiteral("その他："), this));
    layout->addLayout(methodRow);
    layout->addWidget(buttons);

    // Goes to this class's accept, which can keep the dialog open, and not straight to QDialog's.
    connect(buttons, &QDialogButtonBox::accepted, this, &NaTPolyMeshPropertyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colourButton, &QPushButton::clicked, this, &NaTPolyMeshPropertyDlg::chooseColour);
    connect(m_materialButton, &QPushButton::clicked, this, &NaTPolyMeshPropertyDlg::chooseMaterial);
    // clicked, textEdited and activated are emitted for user actions, not for setChecked, setText
    // or setCurrentIndex. With toggled, textChanged or currentIndexChanged, a change made by code
    // would clear a differ flag too. Picking the entry already shown also emits activated, so it
    // counts as a choice.
    connect(m_smooth, &QCheckBox::clicked, this, &NaTPolyMeshPropertyDlg::smoothClicked);
    connect(m_angle, &QLineEdit::textEdited, this, [this] { m_values.anglesDiffer = false; });
    connect(m_method, QOverload<int>::of(&QComboBox::activated), this,
            [this] { m_values.methodsDiffer = false; });
    // Needs both the check box and the angle field to exist, as it sets the colour of one and the
    // enabled state of the other.
    updateSmoothLook();
}

void NaTPolyMeshPropertyDlg::updateSmoothLook() {
    // The check box's text is grey while the meshes disagree and the user has not clicked it.
    QPalette p = m_smooth->palette();
    // The normal colour is taken from the dialog's palette, since the box's own may still hold the
    // grey set by an earlier call.
    p.setColor(QPalette::WindowText, m_values.smoothDiffers
                                         ? QColor(0x80, 0x80, 0x80)
                                         : palette().color(QPalette::WindowText));
    m_smooth->setPalette(p);
    // While the meshes disagree the angle field stays enabled, so the angle can be changed for all
    // of them without touching their smooth setting.
    if (!m_values.smoothDiffers) m_angle->setEnabled(m_smooth->isChecked());
}

void NaTPolyMeshPropertyDlg::smoothClicked() {
    // Cleared first, because updateSmoothLook reads the flag to choose the text colour.
    m_values.smoothDiffers = false;
    updateSmoothLook();
    m_angle->setEnabled(m_smooth->isChecked());
}

void NaTPolyMeshPropertyDlg::chooseColour() {
    const QColor chosen = QColorDialog::getColor(naColorFromRef(m_values.colour), this, QString());
    // Cancelling the colour picker returns an invalid colour; nothing has been changed by then.
    if (!chosen.isValid()) return;
    // The colour serves the swatch and the picker's next start. applyMeshProperties reads the
    // material alone, which is why one is looked up for the colour below.
    m_values.colour = naColorToRef(chosen);
    m_values.materialsDiffer = false;
    // The document's material of that colour; a new one joins the material list at once, as an
    // undoable step of its own, whether or not the dialog is cancelled later.
    if (m_doc) m_values.material = m_doc->GetMaterialByColor(m_values.colour, true, true);
    m_swatch->colour = m_values.colour;
    m_swatch->unknown = false;
    m_swatch->update();
}

void NaTPolyMeshPropertyDlg::chooseMaterial() {
    NaDocumentViewHooks* hooks = m_doc ? m_doc->getViewHooks() : nullptr;
    if (!hooks) return;
    // -1 stands for no current choice: it is passed on when the materials differ or the present
    // one is not in the document's list.
    int index = -1;
    if (!m_values.materialsDiffer) {
        const auto it =
            std::find(m_doc->m_materials.begin(), m_doc->m_materials.end(), m_values.material);
        if (it != m_doc->m_materials.end())
            index = static_cast<int>(it - m_doc->m_materials.begin());
    }
    if (!hooks->selectMaterial(index)) return;
    // `index` now holds the user's choice. It is checked against the list as it stands after the
    // call, before it is used as a subscript.
    if (index < 0 || static_cast<size_t>(index) >= m_doc->m_materials.size()) return;
    m_values.material = m_doc->m_materials[static_cast<size_t>(index)];
    m_values.materialsDiffer = false;
    m_values.colour = m_values.material->m_diffuseColor;
    m_swatch->colour = m_values.colour;
    m_swatch->unknown = false;
    m_swatch->update();
}

void NaTPolyMeshPropertyDlg::accept() {
    // The text as it stands: an angle typed and confirmed with Enter was never clamped by the
    // edit, and is checked here.
    m_values.angleText = m_angle->text().toStdWString();
    // An item still flagged keeps its old value in the struct; the blank control says nothing
    // about what the meshes have.
    if (!m_values.smoothDiffers) m_values.smooth = m_smooth->isChecked() ? 1 : 0;
    if (!m_values.methodsDiffer && m_method->currentIndex() >= 0)
        m_values.drawingMethod = m_method->currentIndex();
    // After a refusal the dialog stays open, and the next OK reads the controls again from the
    // start.
    const std::wstring message = validateMeshProperties(m_values);
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    QDialog::accept();
}
