/*
 * Lets the user pick a part of the document and adds a reference to it. List rows follow the order
 * of m_parts, so fields.part serves both as row and as index. The constructor fills the placement
 * from the 3D cursor when it is shown, otherwise only the size from the selected part. check
 * brings fields.part up to date from the list, and build turns the fields into a figure, tests its
 * nesting and appends it.
 */
#include "tools/add/ui/NaAddBlockRefDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaPartNesting.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Control ids of the x, y and z sizes, used both to create the fields and to enable them.
constexpr int kSizeIds[3] = {1158, 1160, 1162};

}  // namespace

NaBlockRefAddFields& NaAddBlockRefDlg::rememberedFields() {
    static NaBlockRefAddFields fields;
    return fields;
}

NaAddBlockRefDlg::NaAddBlockRefDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("パーツ図形の追加"), rememberedFields(),
                        ColourRow::None, false, parent) {
    // Only the list index and the check box carry over; a stale index starts at the first part.
    const NaBlockRefAddFields kept = fields;
    // Drops position, sizes and angles from the last use; kept holds the copy from which two
    // values return.
    fields = NaBlockRefAddFields{};
    fields.ownSize = kept.ownSize;
    const int count = static_cast<int>(document.m_parts.size());
    // With 3 parts left, a kept index of 5 becomes 0. Without parts it is 0 as well, and
    // selectedPart then gives nullptr.
    fields.part = kept.part >= 0 && kept.part < count ? kept.part : 0;
    if (cursorShown()) {
        // The cursor as it stands in the world: the reference ignores user coordinate systems.
        const Na3DCursorDObject* cursor = manager->get3DCursor();
        double angles[3];
        cursor->getAnglesDeg(angles[0], angles[1], angles[2]);
        const double centre[3] = {cursor->m_center.x, cursor->m_center.y, cursor->m_center.z};
        const double sizes[3] = {cursor->m_sizeX, cursor->m_sizeY, cursor->m_sizeZ};
        for (int k = 0; k < 3; ++k) {
            fields.position[k] = static_cast<float>(centre[k]);
            fields.angles[k] = static_cast<float>(angles[k]);
            fields.size[k] = static_cast<float>(sizes[k]);
        }
    } else if (Na3DViewFigureBlock* part = selectedPart()) {
        double e[3];
        naPartExtents(*part, e);
        for (int k = 0; k < 3; ++k) fields.size[k] = static_cast<float>(e[k]);
    }

    auto* listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel(QStringLiteral("参照するパーツ："), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1926"));
    for (const Na3DViewFigureBlock* part : document.m_parts)
        m_list->addItem(QString::fromStdWString(part->m_name));
    listBox->addWidget(m_list);
    body()->addLayout(listBox);

    xyzGroup(QStringLiteral("原点"), 1740, 1741, 1742, fields.position[0], fields.position[1],
             fields.position[2], 3, 1670);
    xyzGroup(QStringLiteral("大きさ"), kSizeIds[0], kSizeIds[1], kSizeIds[2], fields.size[0],
             fields.size[1], fields.size[2], 4, 1673);
    xyzGroup(QStringLiteral("傾き（回転角度）"), 1181, 1183, 1184, fields.angles[0],
             fields.angles[1], fields.angles[2], 3, 1676);
    m_ownSize = checkBox(1927, QStringLiteral("元のパーツの\n大きさで作成"), fields.ownSize);
    body()->addWidget(m_ownSize, 0, Qt::AlignLeft);
    finishLayout();

    if (count > 0) m_list->setCurrentRow(fields.part);
    // Follows the creation of the check box and the size fields, since it looks up both.
    enableSizes();
    connect(m_ownSize, &QCheckBox::clicked, this, &NaAddBlockRefDlg::ownSizeClicked);
    // Connected only after setCurrentRow above; otherwise that call would run partChanged and
    // replace sizes taken from the cursor by those of the part.
    connect(m_list, &QListWidget::currentRowChanged, this, &NaAddBlockRefDlg::partChanged);
}

NaAddBlockRefDlg::~NaAddBlockRefDlg() {
    NaBlockRefAddFields& kept = rememberedFields();
    // The row is -1 when nothing is selected; the last known index is kept then. The widgets can
    // still be read here, as Qt deletes child widgets in the base destructor, after this body.
    kept.part = m_list->currentRow() >= 0 ? m_list->currentRow() : fields.part;
    kept.ownSize = m_ownSize->isChecked() ? 1 : 0;
}

// Gives nullptr for an index outside the list, including the -1 of an empty selection, so callers
// have to test it.
Na3DViewFigureBlock* NaAddBlockRefDlg::selectedPart() const {
    const auto& parts = document().m_parts;
    return fields.part >= 0 && fields.part < static_cast<int>(parts.size()) ? parts[fields.part]
                                                                            : nullptr;
}

void NaAddBlockRefDlg::takePartSize() {
    if (Na3DViewFigureBlock* part = selectedPart()) {
        double e[3];
        naPartExtents(*part, e);
        for (int k = 0; k < 3; ++k) fields.size[k] = static_cast<float>(e[k]);
    }
    showFields();
}

// The sizes can be typed only while the part's own size is not asked for.
void NaAddBlockRefDlg::enableSizes() {
    for (int id : kSizeIds) control(id)->setEnabled(!m_ownSize->isChecked());
}

// The fields are read first so that fields.ownSize has the new tick. Taking the tick away leaves
// the sizes as they are, ready for editing.
void NaAddBlockRefDlg::ownSizeClicked() {
    readFields(true);
    if (fields.ownSize) takePartSize();
    enableSizes();
}

// Entries typed so far are read before takePartSize shows the fields again. The sizes change to
// those of the new part whether or not the box is ticked.
void NaAddBlockRefDlg::partChanged(int row) {
    readFields(true);
    fields.part = row;
    takePartSize();
}

// Without a selected part it returns no message and leaves the refusal to build.
std::wstring NaAddBlockRefDlg::check() {
    fields.part = m_list->currentRow();
    Na3DViewFigureBlock* part = selectedPart();
    return part ? naCheckBlockRefAdd(fields, *part) : std::wstring();
}

bool NaAddBlockRefDlg::build(std::wstring& message) {
    // An invalid list index keeps the dialog open without a word.
    Na3DViewFigureBlock* part = selectedPart();
    if (!part) return false;
    // One more reference stands for all its part expands to.
    std::unique_ptr<Na3DViewFigureBase> reference(naMakeBlockRef(fields, *part));
    // The nesting is tested before anything is added. On refusal the unique_ptr deletes the new
    // reference and the document stays unchanged; release gives it up only once the test has
    // passed.
    message = naEditNestingRefusal(document(), {reference.get()});
    if (!message.empty()) return false;
    naAppendAddedFigure(document(), reference.release(), L"パーツ図形の追加");
    return true;
}
