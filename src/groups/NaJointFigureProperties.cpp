// The attribute entry of joint figures (type 17).
#include "groups/NaJointFigureProperties.h"

#include <QApplication>

#include "app/NaMessageDlg.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/joint/Na3DViewJointFigure.h"
#include "groups/NaGroupProperties.h"
#include "groups/ui/NaGroupPropDlg.h"

// Figures without a group, or with a kind outside 1 to 5, count in the first line but get no line
// of their own, so the kind lines can add up to less than the total. Two figures of kind 1 and one
// of kind 2 give "3関節", "2個の移動関節" and "1個の回転関節".
std::wstring naJointKindsText(const std::vector<Na3DViewFigureBase*>& figures) {
    // Slot 0 stays unused so that a kind indexes the array directly.
    int counts[6] = {0, 0, 0, 0, 0, 0};
    for (Na3DViewFigureBase* f : figures)
        if (Na3DViewFigureGroup* g = f->getGroup(); g && g->getKind() >= 1 && g->getKind() <= 5)
            ++counts[g->getKind()];
    static const wchar_t* const kLines[] = {L"", L"個の移動関節", L"個の回転関節", L"個の拡大関節",
                                            L"個の自由回転関節", L"個の移動経路関節"};
    std::wstring text = std::to_wstring(figures.size()) + L"関節\r\n";
    for (int k = 1; k <= 5; ++k)
        if (counts[k] > 0) text += std::to_wstring(counts[k]) + kLines[k] + L"\r\n";
    return text;
}

bool Na3DViewJointFigure::editProperties(NaCommandComposite* composite,
                                         const std::vector<Na3DViewFigureBase*>& figures,
                                         CTalvixDoc* doc) {
    // An empty list comes here too. The result is true although nothing was put into the
    // composite, whereas a cancelled dialog below returns false.
    if (figures.size() != 1) {
        NaMessageDlg box(QStringLiteral("関節"), QApplication::activeWindow());
        box.message = QString::fromStdWString(naJointKindsText(figures));
        box.exec();
        return true;
    }
    Na3DViewFigureGroup* node = figures.front()->getGroup();
    if (!node || !doc) return false;
    NaGroupPropDlg dialog(QApplication::activeWindow());
    dialog.setGroup(node);
    if (dialog.exec() != QDialog::Accepted) return false;
    naApplyGroupProperties(*doc, *node, dialog.values(), composite);
    return true;
}
