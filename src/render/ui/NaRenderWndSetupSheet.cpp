/*
 * Builds a tabbed settings dialog over a private copy of the render data. Page functions create
 * controls from m_data and append closures to m_readers, which copy the controls back, and to
 * m_rules, which enable controls according to check boxes; the nested Builder does most of this
 * wiring. The constructor builds the pages, then runs the rules once; later toggles run them
 * again. accept() runs the readers in the order they were added and closes the sheet only if none
 * fails, after which the caller fetches the result with data(). The ambient colour is the
 * exception: it goes into m_data as soon as it is picked.
 */
#include "render/ui/NaRenderWndSetupSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <utility>
#include <vector>

#include "app/NaColorButton.h"
#include "app/NaColorFrameCtrl.h"
#include "app/NaMessageBox.h"
#include "foundation/NaReadableNumber.h"
#include "render/ui/NaRenderWndSetupBkGroundPage.h"

// Shared by all sheets for the life of the process. The destructor writes it and the constructor
// reads it, so the first sheet opens on tab 0.
int NaRenderWndSetupSheet::lastActivePage = 0;

namespace {

const QString kNotANumber = QStringLiteral("数値を入力してください。");

}  // namespace

// The validator only restricts typing. Its pattern accepts unfinished input such as "", "." or
// "1e", so the readers still have to check the conversion. It has no leading minus, so a negative
// value cannot be typed.
QLineEdit* naSheetNumberEdit(QWidget* parent, bool real) {
    auto* e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(
        // A real takes the exponent form the sheet itself shows small values in ("1e-07").
        QRegularExpression(real ? QStringLiteral("[0-9]*\\.?[0-9]*([eE][-+]?[0-9]*)?")
                                : QStringLiteral("[0-9]*")),
        e));
    e->setMaximumWidth(90);
    return e;
}

// A float field of 0.1 arrives here widened to 0.10000000149; the cast restores the
// single-precision value before it is formatted.
QString naSheetRealText(double v) {
    // The pages hold their reals in single precision.
    return QString::fromStdString(naReadableFloat(float(v)));
}

// The readers keep references to fields of m_data, so the copy is made in the initialiser list,
// before any page is built.
NaRenderWndSetupSheet::NaRenderWndSetupSheet(const NaRenderSheetData& data, QWidget* parent)
    : QDialog(parent), m_data(data) {
    setWindowTitle(QStringLiteral("レンダリングの設定"));
    m_tabs = new QTabWidget(this);
    // The order of these calls fixes two things: the tab numbers that lastActivePage stores, and
    // the order of the readers, hence which page's error is reported first when several edits hold
    // bad text.
    m_tabs->addTab(viewpointPage(), QStringLiteral("視点"));
    m_tabs->addTab(lightPage(), QStringLiteral("光源"));
    m_tabs->addTab(environmentPage(), QStringLiteral("環境"));
    m_tabs->addTab(shadowPage(), QStringLiteral("影"));
    m_tabs->addTab(reflectionPage(), QStringLiteral("反射/透過"));
    m_tabs->addTab(globalIlluminationPage(), QStringLiteral("グローバルイルミネーション"));
    m_tabs->addTab(otherPage(), QStringLiteral("その他"));
    // With seven tabs a remembered 9 would become 6 and a remembered -1 would become 0.
    m_tabs->setCurrentIndex(std::clamp(lastActivePage, 0, m_tabs->count() - 1));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &NaRenderWndSetupSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // The boxes got their initial state before their toggled signals were connected, so nothing
    // has applied the rules yet. Without this pass dependent controls would stay enabled beside an
    // unchecked box.
    for (auto& rule : m_rules) rule();
}

// Runs after Cancel as well as OK, so the tab is remembered either way. m_tabs is still alive here
// because child widgets are deleted later, by the base class destructor.
NaRenderWndSetupSheet::~NaRenderWndSetupSheet() {
    lastActivePage = m_tabs->currentIndex();
}

// Asks the controls, not m_data, because m_data keeps the old choice until OK runs the readers.
// The null checks allow a call before the viewpoint page is built; the result is then kind 0, mini
// view -1 and an empty name.
void NaRenderWndSetupSheet::currentViewpoint(int& kind, int& miniView,
                                             std::wstring& eyeName) const {
    kind = 0;
    for (int k = 0; k < 3; ++k)
        if (m_viewRadios[k] && m_viewRadios[k]->isChecked()) kind = k;
    miniView = m_miniViews ? m_miniViews->currentIndex() : -1;
    // No selection gives -1 and so an empty name; the upper bound keeps the index inside eyeNames.
    const int eye = m_eyePositions ? m_eyePositions->currentIndex() : -1;
    eyeName = eye >= 0 && eye < int(m_data.eyeNames.size()) ? m_data.eyeNames[size_t(eye)]
                                                            : std::wstring();
}

// Stops at the first reader that fails. Fields read before it are already stored in m_data, so
// data() is a consistent result only once the dialog was accepted; the next OK reads every control
// again.
void NaRenderWndSetupSheet::accept() {
    QString error;
    for (auto& read : m_readers)
        if (!read(error)) {
            naMessage(error, QMessageBox::Warning, this);
            return;
        }
    QDialog::accept();
}

// ---- building blocks: each control is shown from the data and read back on OK -----------

struct NaRenderWndSetupSheet::Builder {
    // A Builder lives only while its page is being built. The closures it registers therefore
    // capture widget pointers and references to fields of m_data, never the Builder itself.
    NaRenderWndSetupSheet* sheet;
    QWidget* page;
    NaRenderSettings& s = sheet->m_data.values;
    std::vector<std::function<bool(QString&)>>& readers = sheet->m_readers;

    QLabel* label(const char* caption) { return new QLabel(QString::fromUtf8(caption), page); }
    // The field changes only when OK runs the reader, not on each toggle, and this reader cannot
    // fail. The enable rules look at the box, not at the field.
    QCheckBox* check(const char* caption, bool& field) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), page);
        c->setChecked(field);
        readers.push_back([c, &field](QString&) {
            field = c->isChecked();
            return true;
        });
        return c;
    }
    // A real edit of a double or float field.
    template <class Real>
    QLineEdit* real(Real& field) {
        QLineEdit* e = naSheetNumberEdit(page, true);
        e->setText(naSheetRealText(field));
        // A value shown rounded and left as shown keeps all its digits.
        readers.push_back([e, &field, shown = e->text()](QString& error) {
            // shown is taken from the edit after setText, so a value that was changed and then put
            // back to the same text also counts as untouched and is not parsed.
            if (e->text() == shown) return true;
            bool ok = false;
            const double v = e->text().toDouble(&ok);
            if (!ok) error = kNotANumber;
            if (ok) field = Real(v);
            return ok;
        });
        return e;
    }
    // Text that is no int and a value below minimum get different messages. With a minimum of
    // 10000, "9999" is refused with a message naming 10000, while an empty edit gives kNotANumber.
    // The field is written only after both checks pass.
    QLineEdit* integer(int& field, int minimum = 0) {
        QLineEdit* e = naSheetNumberEdit(page, false);
        e->setText(QString::number(field));
        readers.push_back([e, &field, minimum](QString& error) {
            bool ok = false;
            const int v = e->text().toInt(&ok);
            if (!ok || v < minimum) {
                error = ok ? QStringLiteral("%1 以上の整数を入力してください。").arg(minimum)
                           : kNotANumber;
                return false;
            }
            field = v;
            return true;
        });
        return e;
    }
    // A real edit with a scroll bar of `scale` positions per unit over 0..maximum.
    QWidget* realWithBar(QLineEdit* edit, double scale, int maximum, int pageStep,
                         QScrollBar** barOut = nullptr) {
        // The bar is just an aid for filling the edit; the edit's own reader supplies the stored
        // value. The link runs one way: typing does not move the bar. With scale 50 and maximum
        // 100 the bar covers 0 to 2, and position 75 writes 1.5.
        auto* row = new QWidget(page);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QScrollBar(Qt::Horizontal, row);
        bar->setRange(0, maximum);
        bar->setSingleStep(1);
        bar->setPageStep(pageStep);
        bar->setMinimumWidth(120);
        bar->setValue(scrollPositionFor(edit->text().toDouble(), scale, maximum));
        // actionTriggered is emitted when the slider position has moved but value() has not caught
        // up, hence sliderPosition(). It reports user actions only, so placing the bar from code
        // never rewrites the edit's text, which would defeat the reader's comparison with the text
        // first shown.
        QObject::connect(bar, &QScrollBar::actionTriggered, row, [bar, edit, scale](int) {
            const int p = bar->sliderPosition();
            edit->setText(naSheetRealText(p / scale));
        });
        h->addWidget(edit);
        h->addWidget(bar, 1);
        if (barOut) *barOut = bar;
        return row;
    }
    // shown is the amount by which the field exceeds the displayed number: with shown 1, a field
    // of 3 appears as 2 and is read back as 3. The range applies to the displayed number, and a
    // field outside it appears as the nearest bound, which OK then stores.
    QSpinBox* spin(int& field, int lo, int hi, int shown = 0) {
        auto* s = new QSpinBox(page);
        s->setRange(lo, hi);
        s->setValue(field - shown);
        readers.push_back([s, &field, shown](QString&) {
            field = s->value() + shown;
            return true;
        });
        return s;
    }

    // Runs `rule` (which enables the page's controls from its check boxes) whenever one of the
    // boxes is toggled, and once when the sheet is built.
    void rule(const std::function<void()>& apply, std::initializer_list<QCheckBox*> boxes) {
        // The sheet is the context object, so the connections end with it. The closure is copied
        // into each connection and into m_rules, so it must hold its widget pointers by value.
        for (QCheckBox* box : boxes) QObject::connect(box, &QCheckBox::toggled, sheet, apply);
        sheet->m_rules.push_back(apply);
    }
    // The box on a row of its own and the labelled rows below it, enabled while it is checked.
    void rowsOf(QFormLayout* form, QCheckBox* box,
                std::initializer_list<std::pair<const char*, QWidget*>> rows) {
        form->addRow(box);
        std::vector<QWidget*> enabled;
        for (const auto& [caption, widget] : rows) {
            // The label is created here rather than by the form layout, so that the rule can grey
            // it together with its widget.
            QLabel* l = label(caption);
            form->addRow(l, widget);
            enabled.push_back(l);
            enabled.push_back(widget);
        }
        rule(
            [box, enabled] {
                for (QWidget* w : enabled) w->setEnabled(box->isChecked());
            },
            {box});
    }
};

QWidget* NaRenderWndSetupSheet::viewpointPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("レンダリングを行う視点："), page));
    QRadioButton* radios[3] = {new QRadioButton(QStringLiteral("編集画面"), page),
                               new QRadioButton(QStringLiteral("ミニ３Ｄ画面"), page),
                               new QRadioButton(QStringLiteral("視点位置"), page)};
    auto* mini = new QComboBox(page);
    for (int i = 0; i < m_data.miniViewCount; ++i) mini->addItem(QString::number(i + 1));
    mini->setCurrentIndex(m_data.miniViewIndex);
    auto* eye = new QComboBox(page);
    for (const std::wstring& n : m_data.eyeNames) eye->addItem(QString::fromStdWString(n));
    // An index past the end of the names selects nothing, and the reader then stores -1 in its
    // place.
    eye->setCurrentIndex(
        m_data.eyePositionIndex < int(m_data.eyeNames.size()) ? m_data.eyePositionIndex : -1);
    // The clamp makes sure one button is checked whatever number was stored. The three buttons
    // share a parent, so Qt keeps them mutually exclusive.
    radios[std::clamp(m_data.values.viewpointKind, 0, 2)]->setChecked(true);
    v->addWidget(radios[0]);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(radios[1]);
    r1->addWidget(mini, 1);
    v->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(radios[2]);
    r2->addWidget(eye, 1);
    v->addLayout(r2);
    v->addStretch(1);
    // currentViewpoint() reads these members while the sheet is open; the reader below uses its
    // own copies of the same pointers.
    for (int k = 0; k < 3; ++k) m_viewRadios[k] = radios[k];
    m_miniViews = mini;
    m_eyePositions = eye;
    // radios is a local array; capturing it by value copies the three pointers, so the reader can
    // run after this function has returned.
    m_readers.push_back([this, radios, mini, eye](QString&) {
        for (int k = 0; k < 3; ++k)
            if (radios[k]->isChecked()) m_data.values.viewpointKind = k;
        m_data.miniViewIndex = mini->currentIndex();
        m_data.eyePositionIndex = eye->currentIndex();
        return true;
    });
    return page;
}

QWidget* NaRenderWndSetupSheet::lightPage() {
    Builder b{this, new QWidget};
    QWidget* page = b.page;
    NaRenderSettings& s = b.s;
    auto* form = new QFormLayout(page);
    QCheckBox* on = b.check("レンダリング時に編集用光源を点灯：", s.editingLight);
    b.rowsOf(form, on,
             {{"編集用光源の強さ：", b.realWithBar(b.real(s.editingLightStrength), 50, 100, 5)}});
    auto* swatch = new NaColorFrameCtrl(page);
    swatch->setObjectName(QStringLiteral("frame1357"));
    swatch->setFixedSize(40, 20);
    swatch->setColor(s.ambientColor);
    // Written straight into the sheet's copy instead of through a reader, so the button handler
    // below starts from the colour now shown.
    connect(swatch, &NaColorFrameCtrl::colorChanged, this,
            [this, swatch] { m_data.values.ambientColor = swatch->color(); });
    auto* pick = new QPushButton(QStringLiteral("設定..."), page);
    connect(pick, &QPushButton::clicked, this, [this, swatch] {
        const QColor c = NaColorFrameCtrl::pickColor(naColorFromRef(m_data.values.ambientColor));
        // An invalid colour means nothing was chosen; both the data and the swatch stay as they
        // are.
        if (!c.isValid()) return;
        m_data.values.ambientColor = naColorToRef(c);
        swatch->setColor(m_data.values.ambientColor);
    });
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(swatch);
    colourRow->addWidget(pick);
    colourRow->addStretch(1);
    form->addRow(QStringLiteral("環境光の色："), colourRow);
    form->addRow(QStringLiteral("環境光の強さ："),
                 b.realWithBar(b.real(s.ambientStrength), 50, 100, 5));
    form->addRow(QStringLiteral("線/面光源計算回数："), b.spin(s.lightCalculationCount, 1, 4));
    return page;
}

// The page receives m_data and m_readers by reference, so its readers can join the run in
// accept(). Both members are destroyed before the base class deletes the child pages, so a page's
// destructor must not use them.
QWidget* NaRenderWndSetupSheet::environmentPage() {
    m_backgroundPage = new NaRenderWndSetupBkGroundPage(this, m_data, m_readers);
    return m_backgroundPage;
}

QWidget* NaRenderWndSetupSheet::shadowPage() {
    Builder b{this, new QWidget};
    NaRenderSettings& s = b.s;
    auto* form = new QFormLayout(b.page);
    QCheckBox* on = b.check("影を計算する", s.shadow);
    QCheckBox* opacity = b.check("半透明な図形の影を半透明にする", s.shadowOpacity);
    QCheckBox* change = b.check("屈折率と角度によって光の透過率を変える", s.changeTransparency);
    QLabel* label = b.label("変化の度合い：");
    // 100 positions per unit over 0 to 100 give a bar from 0 to 1 in steps of 0.01, with page
    // steps of 0.1.
    QWidget* degree = b.realWithBar(b.real(s.changeTransparencyStrength), 100, 100, 10);
    form->addRow(on);
    form->addRow(opacity);
    form->addRow(change);
    form->addRow(label, degree);
    // The options form a chain, each needing the ones before it. If opacity is unchecked while
    // change stays checked, change and the degree row are greyed, but the check mark stays and is
    // still read on OK.
    b.rule(
        [on, opacity, change, label, degree] {
            opacity->setEnabled(on->isChecked());
            change->setEnabled(on->isChecked() && opacity->isChecked());
            const bool d = on->isChecked() && opacity->isChecked() && change->isChecked();
            label->setEnabled(d);
            degree->setEnabled(d);
        },
        {on, opacity, change});
    return b.page;
}

QWidget* NaRenderWndSetupSheet::reflectionPage() {
    Builder b{this, new QWidget};
    NaRenderSettings& s = b.s;
    auto* v = new QVBoxLayout(b.page);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("反射/透過計算の最大深さ："), b.integer(s.reflectionLevel));
    form->addRow(b.check("面の裏表によって屈折計算を変える", s.changeFromBack));
    v->addLayout(form);
    // A second Builder gives the controls inside the group box that box as their parent. It adds
    // to the same reader and rule lists of the sheet, so nothing has to be merged afterwards.
    Builder gb{this, new QGroupBox(QStringLiteral("材質の荒さ"), b.page)};
    auto* g = new QFormLayout(gb.page);
    QCheckBox* refl = gb.check("反射をぼやけさせる", s.roughReflection);
    gb.rowsOf(g, refl, {{"計算精度：", gb.spin(s.roughReflectionLevel, 0, 5)}});
    QCheckBox* trans = gb.check("透過をぼやけさせる", s.roughTransparency);
    gb.rowsOf(g, trans, {{"計算精度：", gb.spin(s.roughTransparencyLevel, 0, 5)}});
    v->addWidget(gb.page);
    v->addStretch(1);
    return b.page;
}

QWidget* NaRenderWndSetupSheet::globalIlluminationPage() {
    Builder b{this, new QWidget};
    QWidget* page = b.page;
    NaRenderSettings& s = b.s;
    auto* v = new QVBoxLayout(page);
    QCheckBox* gi = b.check("グローバルイルミネーションを計算する。", s.globalIllumination);
    QCheckBox* one = b.check("一段階の分散のみ", s.oneLevelDistribution);
    v->addWidget(gi);
    v->addWidget(one);
    Builder pb{this, new QGroupBox(QStringLiteral("フォトン（光子：光の粒子）"), page)};
    QWidget* photons = pb.page;
    auto* pf = new QFormLayout(photons);
    QLabel* numberLabel = pb.label("放出する総数(10000～）：");
    // Readers take no notice of the enabled state, so the minimums of 10000 and 10 are checked
    // even while these edits are greyed.
    QLineEdit* number = pb.integer(s.photonNumber, 10000);
    QLabel* bundleLabel = pb.label("まとめて扱う数(10～）：");
    QLineEdit* bundle = pb.integer(s.photonBundleNumber, 10);
    QCheckBox* simple = pb.check("影を簡易計算する。", s.simpleShadowCalculation);
    QCheckBox* direct = pb.check("直接光を通常計算", s.normalDirectIllumination);
    pf->addRow(numberLabel, number);
    pf->addRow(bundleLabel, bundle);
    pf->addRow(simple);
    pf->addRow(direct);
    v->addWidget(photons);
    Builder ib{this, new QGroupBox(QStringLiteral("間接光"), page)};
    QWidget* indirect = ib.page;
    auto* inf = new QFormLayout(indirect);
    QLabel* precisionLabel = ib.label("計算精度：");
    QLineEdit* precisionEdit = ib.integer(s.irradianceThreshold);
    // Scale 1 makes each bar position a whole number, as the integer reader requires; with scale
    // 10, position 5 would write 0.5, which toInt refuses.
    QWidget* precision = ib.realWithBar(precisionEdit, 1, 10, 1);
    QLabel* powerLabel = ib.label("影響の強さ：");
    QWidget* power = ib.realWithBar(ib.real(s.indirectLightPower), 10, 10, 1);
    inf->addRow(precisionLabel, precision);
    inf->addRow(powerLabel, power);
    v->addWidget(indirect);
    QCheckBox* caustics = b.check("コースティクスを計算する。", s.caustics);
    v->addWidget(caustics);
    QLabel* causticLabel = b.label("計算精度：");
    QLineEdit* causticEdit = b.integer(s.causticsPrecision);
    QWidget* causticPrecision = b.realWithBar(causticEdit, 1, 10, 1);
    auto* cf = new QFormLayout;
    cf->addRow(causticLabel, causticPrecision);
    v->addLayout(cf);
    QCheckBox* ambient = b.check("環境光を追加", s.addAmbientLight);
    v->addWidget(ambient);
    v->addStretch(1);
    // giPageEnables() decides from the four boxes what is available, and this closure only passes
    // its flags on to the widgets. Capturing by value copies the widget pointers, which outlive
    // this function's locals.
    auto rule = [=] {
        const NaGIPageEnables e = giPageEnables(gi->isChecked(), one->isChecked(),
                                                simple->isChecked(), caustics->isChecked());
        for (QWidget* w : std::initializer_list<QWidget*>{one, caustics, ambient})
            w->setEnabled(e.oneLevelCausticsAmbient);
        // A disabled group box disables everything inside it, so it must be enabled when a flag
        // for its rows is set. direct lies in this box too, so normalDirect shows only while the
        // box is enabled.
        photons->setEnabled(e.photonNumber || e.bundleAndSimple);
        numberLabel->setEnabled(e.photonNumber);
        number->setEnabled(e.photonNumber);
        bundleLabel->setEnabled(e.bundleAndSimple);
        bundle->setEnabled(e.bundleAndSimple);
        simple->setEnabled(e.bundleAndSimple);
        direct->setEnabled(e.normalDirect);
        indirect->setEnabled(e.indirectPrecision || e.indirectPower);
        precisionLabel->setEnabled(e.indirectPrecision);
        precision->setEnabled(e.indirectPrecision);
        powerLabel->setEnabled(e.indirectPower);
        power->setEnabled(e.indirectPower);
        causticLabel->setEnabled(e.causticPrecision);
        causticPrecision->setEnabled(e.causticPrecision);
    };
    // These are the boxes giPageEnables() depends on. The rule changes enabled states, not check
    // marks, so it cannot trigger itself.
    b.rule(rule, {gi, one, simple, caustics});
    return page;
}

QWidget* NaRenderWndSetupSheet::otherPage() {
    Builder b{this, new QWidget};
    NaRenderSettings& s = b.s;
    auto* form = new QFormLayout(b.page);
    QCheckBox* aa = b.check("アンチエイリアシングを行う", s.antialiasing);
    b.rowsOf(form, aa,
             {{"精度：", b.spin(s.antialiasingLevel, 0, 3)},
              {"境界：", b.real(s.antialiasingThreshold)}});
    QCheckBox* dof = b.check("被写界深度を計算", s.depthOfField);
    // The last argument of the spin box is its offset: displayed levels 1 to 5 are stored as 2 to
    // 6.
    b.rowsOf(form, dof,
             {{"ぶれの度合い：", b.realWithBar(b.real(s.depthOfFieldStrength), 100, 100, 10)},
              // The page shows one less than the setting and accepts 1..5.
              {"精度：", b.spin(s.depthOfFieldLevel, 1, 5, 1)},
              {"境界：", b.real(s.depthOfFieldThreshold)}});
    form->addRow(b.check("マスク情報の保存", s.preserveAlpha));
    form->addRow(b.check("深度情報の保存", s.preserveDepth));
    // The minimum of 1 makes OK refuse a thread count of 0.
    form->addRow(QStringLiteral("スレッド数："), b.integer(s.threadNum, 1));
    return b.page;
}
