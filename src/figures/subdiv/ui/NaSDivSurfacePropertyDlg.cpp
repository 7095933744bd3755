/*
 * Edits the shared properties of one or more subdivision surfaces. The values are gathered from
 * the figures into a plain struct, the dialog changes its own copy, and after OK the copy is
 * written back with one undo record per figure. The mixed flags steer the whole path: they decide
 * what the controls show, and a value still mixed at the end is left alone in the figures. Inside
 * the dialog, handlers change m_values first and then call showValues to redraw the controls from
 * it.
 */
#include "figures/subdiv/ui/NaSDivSurfacePropertyDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "foundation/NaOpenGLTexture.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Empty until setColorPicker is called; chooseColor then falls back to QColorDialog.
NaSDivSurfacePropertyDlg::Picker& picker() {
    static NaSDivSurfacePropertyDlg::Picker p;
    return p;
}

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
QColor toQColor(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of toQColor; alpha is dropped and the top byte stays zero.
uint32_t fromQColor(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

}  // namespace

NaSDivSurfProperties naSDivSurfPropertiesOf(const std::vector<Na3DViewSDivSurf*>& figures) {
    NaSDivSurfProperties p;
    // With no figures the struct's defaults are returned, and front() is not reached.
    if (figures.empty()) return p;
    Na3DViewSDivSurf* first = figures.front();
    for (Na3DViewSDivSurf* f : figures) {
        // Comparing with the first figure is enough: if none differs from it, all are equal.
        // Materials are compared by pointer, so two separate materials of the same colour count as
        // mixed.
        p.materialMixed = p.materialMixed || f->getMaterial() != first->getMaterial();
        p.smoothMixed = p.smoothMixed || f->smoothDrawing() != first->smoothDrawing();
        // The three display switches are compared as one mode and share one flag, so a difference
        // in a single switch makes all three mixed.
        p.displayMixed = p.displayMixed || f->displayMode() != first->displayMode();
        p.levelMixed = p.levelMixed || f->level() != first->level();
    }
    p.smooth = first->smoothDrawing();
    p.controlPolygon = first->showsControlPolygon();
    p.wireframe = first->showsWireframe();
    p.surface = first->showsSurface();
    p.level = first->level();
    p.material = first->getMaterial();
    // A figure without a material shows white.
    p.color = p.material ? p.material->m_diffuseColor : 0xFFFFFF;
    p.statistics = naSDivSurfStatistics(figures);
    return p;
}

std::wstring naSDivSurfStatistics(const std::vector<Na3DViewSDivSurf*>& figures) {
    long long v = 0, f = 0, d = 0;
    // One set per texture channel: a name used by many faces or figures is listed once, and the
    // names come out sorted.
    std::set<std::wstring> names[7];
    for (Na3DViewSDivSurf* s : figures) {
        if (NaSDivSurfFigure* c = s->controlMesh()) {
            v += c->vertexCount();
            f += c->faceCount();
        }
        d += s->subdividedFaceCount();
        // The display mesh may be null; the loop condition tests it, so such a figure adds no
        // texture names.
        const NaSDivSurfDrawFigure* display = s->displayMesh();
        for (int i = 0; display && i < display->displayFaceCount(); ++i) {
            const NaSubdivTexArray& t = display->displayFace(i)->texData;
            // Stops at seven channels, the size of names and of the title table below, even when a
            // face carries more.
            for (size_t c = 0; c < t.size() && c < 7; ++c)
                if (t[c])
                    if (NaOpenGLTexture* tex = Na3DViewSDivSurf::textureOf(t[c]->texture))
                        names[c].insert(tex->m_name);
        }
    }
    std::wstring text;
    if (figures.size() == 1) {
        text = L"頂点数:" + std::to_wstring(v) + L"\r\n面数：" + std::to_wstring(f) +
               L"\r\n分割後の面数：" + std::to_wstring(d) + L"\r\n";
    } else {
        text = std::to_wstring(figures.size()) + L"個の再分割曲面\r\n総頂点数:" +
               std::to_wstring(v) + L"\r\n総面数：" + std::to_wstring(f) + L"\r\n分割後の総面数：" +
               std::to_wstring(d) + L"\r\n";
    }
    static const wchar_t* const kTitles[7] = {L"標準テクスチャ：",   L"凹凸テクスチャ：",
                                              L"透明度テクスチャ：", L"光沢テクスチャ：",
                                              L"反射率テクスチャ：", L"クリッピングテクスチャ：",
                                              L"発光テクスチャ："};
    for (int c = 0; c < 7; ++c) {
        if (names[c].empty()) continue;
        text += L"\r\n";
        text += kTitles[c];
        text += L"\r\n";
        for (const std::wstring& n : names[c]) text += n + L"\r\n";
    }
    return text;
}

// The caller wraps this in the view's beginUpdate and endUpdate when there is a view.
void naApplySDivSurfProperties(const NaSDivSurfProperties& p,
                               const std::vector<Na3DViewSDivSurf*>& figures,
                               NaCommandComposite* composite) {
    const int mode = Na3DViewSDivSurf::modeFromSwitches(p.controlPolygon, p.wireframe, p.surface);
    for (Na3DViewSDivSurf* f : figures) {
        auto* record = new Na3DVSSCommandComposite(f);
        // The property record is built before the setters run, while the figure still has its old
        // values.
        record->add(new Na3DVSDivSurfCPropCommand(f));
        if (!p.materialMixed) f->setMaterial(p.material);
        if (!p.displayMixed) f->setDisplayMode(mode);
        if (!p.smoothMixed) f->setSmoothDrawing(p.smooth);
        if (!p.levelMixed) f->setLevel(p.level);
        // Called once after all the setters, so a single update covers every value changed above.
        f->updateSubdivision();
        composite->add(record);
    }
}

// Shared by all instances of the dialog. Passing an empty function brings the standard colour
// dialog back.
void NaSDivSurfacePropertyDlg::setColorPicker(Picker p) {
    picker() = std::move(p);
}

NaSDivSurfacePropertyDlg::NaSDivSurfacePropertyDlg(const NaSDivSurfProperties& values,
                                                   CTalvixDoc* document, QWidget* parent)
    : QDialog(parent), m_values(values), m_document(document) {
    setWindowTitle(QStringLiteral("細分割曲面"));
    auto* layout = new QVBoxLayout(this);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("色："), this));
    swatch = new QLabel(this);
    swatch->setObjectName(QStringLiteral("swatch"));
    swatch->setMinimumSize(48, 20);
    swatch->setAutoFillBackground(true);
    swatch->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colorRow->addWidget(swatch);
    auto* colorButton = new QPushButton(QStringLiteral("変更..."), this);
    auto* materialButton = new QPushButton(QStringLiteral("材質..."), this);
    colorRow->addWidget(colorButton);
    colorRow->addWidget(materialButton);
    layout->addLayout(colorRow);
    connect(colorButton, &QPushButton::clicked, this, &NaSDivSurfacePropertyDlg::chooseColor);
    connect(materialButton, &QPushButton::clicked, this, &NaSDivSurfacePropertyDlg::chooseMaterial);

    statistics = new QPlainTextEdit(this);
    statistics->setReadOnly(true);
    statistics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(statistics);

    auto* other = new QGroupBox(QStringLiteral("その他："), this);
    auto* grid = new QGridLayout(other);
    smoothBox = new QCheckBox(QStringLiteral("滑らかに描画"), other);
    grid->addWidget(smoothBox, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("描画の細かさ："), other), 1, 0);
    levelEdit = new Na3DViewInputEdit(other);
    levelEdit->setValueKind(2);
    // The level cannot be typed; it changes only through the arrows, which keeps it in stepLevel's
    // range.
    levelEdit->setReadOnly(true);
    grid->addWidget(levelEdit, 1, 1);
    auto* arrows = new QVBoxLayout;
    levelUp = new QToolButton(other);
    levelUp->setArrowType(Qt::UpArrow);
    levelDown = new QToolButton(other);
    levelDown->setArrowType(Qt::DownArrow);
    arrows->addWidget(levelUp);
    arrows->addWidget(levelDown);
    grid->addLayout(arrows, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("編集画面での表示："), other), 2, 0, 1, 3);
    wireframeBox = new QCheckBox(QStringLiteral("ワイヤーフレーム"), other);
    surfaceBox = new QCheckBox(QStringLiteral("表面"), other);
    controlBox = new QCheckBox(QStringLiteral("制御多角形"), other);
    grid->addWidget(wireframeBox, 3, 0, 1, 3);
    grid->addWidget(surfaceBox, 4, 0, 1, 3);
    grid->addWidget(controlBox, 5, 0, 1, 3);
    layout->addWidget(other);
    connect(levelUp, &QToolButton::clicked, this, [this] { stepLevel(1); });
    connect(levelDown, &QToolButton::clicked, this, [this] { stepLevel(-1); });
    // clicked is emitted for the user's action but not for setChecked, so showValues can set the
    // boxes without calling these handlers again.
    connect(smoothBox, &QCheckBox::clicked, this, [this](bool on) {
        m_values.smoothMixed = false;
        m_values.smooth = on;
        showValues();
    });
    for (QCheckBox* b : {wireframeBox, surfaceBox, controlBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { displayClicked(b); });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Set once and not touched by showValues: the text describes the figures as they were when the
    // dialog opened.
    statistics->setPlainText(QString::fromStdWString(m_values.statistics));
    showValues();
}

// Brings the controls in line with m_values. Mixed values show as "?" on the window colour for the
// material, an unchecked box with grey text for smoothing, an empty field for the level and three
// unchecked boxes for the display.
void NaSDivSurfacePropertyDlg::showValues() {
    QPalette pal = swatch->palette();
    if (m_values.materialMixed) {
        pal.setColor(QPalette::Window, palette().color(QPalette::Window));
        swatch->setText(QStringLiteral("?"));
    } else {
        pal.setColor(QPalette::Window, toQColor(m_values.color));
        swatch->setText(QString());
    }
    swatch->setPalette(pal);
    smoothBox->setChecked(!m_values.smoothMixed && m_values.smooth);
    QPalette sp = smoothBox->palette();
    sp.setColor(QPalette::WindowText, m_values.smoothMixed ? QColor(0x80, 0x80, 0x80)
                                                           : palette().color(QPalette::WindowText));
    smoothBox->setPalette(sp);
    levelEdit->setText(m_values.levelMixed ? QString() : QString::number(m_values.level));
    wireframeBox->setChecked(!m_values.displayMixed && m_values.wireframe);
    surfaceBox->setChecked(!m_values.displayMixed && m_values.surface);
    controlBox->setChecked(!m_values.displayMixed && m_values.controlPolygon);
}

// When this runs, Qt has already toggled the clicked box, so isChecked gives its new state.
void NaSDivSurfacePropertyDlg::displayClicked(QCheckBox* box) {
    if (m_values.displayMixed) {
        // Touching one switch takes all three as they show now.
        m_values.displayMixed = false;
        // Mixed boxes are all shown unchecked, so the clicked one becomes the only switch that is
        // on.
        m_values.wireframe = wireframeBox->isChecked() && box == wireframeBox;
        m_values.surface = surfaceBox->isChecked() && box == surfaceBox;
        m_values.controlPolygon = controlBox->isChecked() && box == controlBox;
    } else {
        m_values.wireframe = wireframeBox->isChecked();
        m_values.surface = surfaceBox->isChecked();
        m_values.controlPolygon = controlBox->isChecked();
    }
    // The replacement depends on the box just switched off, and is never that same box. With only
    // the surface on, clicking it off leaves all three false, and the wireframe is turned on
    // instead.
    if (!m_values.wireframe && !m_values.surface && !m_values.controlPolygon) {
        // Something must stay visible.
        if (box == controlBox)
            m_values.surface = true;
        else if (box == wireframeBox)
            m_values.controlPolygon = true;
        else
            m_values.wireframe = true;
    }
    showValues();
}

void NaSDivSurfacePropertyDlg::stepLevel(int step) {
    // There is no common level to step from, so the arrows do nothing while the figures differ.
    if (m_values.levelMixed) return;
    // At 8 the up arrow has no effect, and at 0 the down arrow has none.
    m_values.level = std::clamp(m_values.level + step, 0, 8);
    showValues();
}

// Cancel leaves the values and the mixed flag as they were. A valid choice clears the flag, so OK
// will write the material to all the figures.
void NaSDivSurfacePropertyDlg::chooseColor() {
    const QColor initial = toQColor(m_values.color);
    const QColor c = picker() ? picker()(initial) : QColorDialog::getColor(initial, this);
    if (!c.isValid()) return;
    m_values.color = fromQColor(c);
    m_values.materialMixed = false;
    // naApplySDivSurfProperties writes the material and not the colour, so the chosen colour has
    // to be turned into a material of the document here.
    if (m_document) m_values.material = m_document->GetMaterialByColor(m_values.color, true, true);
    showValues();
}

void NaSDivSurfacePropertyDlg::chooseMaterial() {
    if (!m_document || !m_document->getViewHooks()) return;
    const auto& list = m_document->m_materials;
    // The selection starts at the current material, or at entry 0 when the figures differ or the
    // material is not in the document's list.
    int index = 0;
    if (!m_values.materialMixed) {
        const auto it = std::find(list.begin(), list.end(), m_values.material);
        index = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    }
    if (!m_document->getViewHooks()->selectMaterial(index)) return;
    // list is a reference, so the index is checked against the document's materials as they stand
    // after the selection, not before it.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    m_values.material = list[static_cast<size_t>(index)];
    m_values.materialMixed = false;
    m_values.color = m_values.material->m_diffuseColor;
    showValues();
}

// Returns false, with the composite untouched, when the selection holds no subdivision surface or
// the user cancels. Figures of other types are skipped, so a mixed selection still edits its
// subdivision surfaces.
bool Na3DViewSDivSurf::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* doc) {
    std::vector<Na3DViewSDivSurf*> list;
    for (Na3DViewFigureBase* f : figures)
        if (auto* s = dynamic_cast<Na3DViewSDivSurf*>(f)) list.push_back(s);
    if (list.empty()) return false;
    QWidget* parent = nullptr;
    if (doc)
        if (auto* m = dynamic_cast<Na3DViewManager*>(doc->getViewHooks())) parent = m->window();
    NaSDivSurfacePropertyDlg dlg(naSDivSurfPropertiesOf(list), doc, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    // The update bracket opens only after the modal dialog has closed, so it spans just the
    // changes. The two calls must stay paired, with no return between them.
    if (doc && doc->getViewHooks()) doc->getViewHooks()->beginUpdate();
    naApplySDivSurfProperties(dlg.properties(), list, composite);
    if (doc && doc->getViewHooks()) doc->getViewHooks()->endUpdate();
    return true;
}
