// The material list's selection form: its rows with the "u " marks, the preselected row, OK and
// Cancel; and the view manager's material selection that now runs it.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "BasicTestSupport.h"
#include "figures/basic/Na3DViewPoint.h"
#include "materials/NaMaterialListLabels.h"
#include "materials/ui/NaSelectMaterialDlg.h"

TEST(MaterialList, RowsAreMarkedWhenAFigureUsesTheMaterial) {
    BasicDoc d;
    // Using the green material in a figure is what marks its row, row 2 of the list.
    d.add(new Na3DViewPoint(Na3DPoint(), d.green));
    const std::vector<std::wstring> labels = naMaterialListLabels(d.doc);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0], L"  デフォルト");
    EXPECT_EQ(labels[2], L"u " + d.green->m_name);
    // Unused materials get two spaces, as wide as the mark, so the names stay aligned in character
    // count.
    EXPECT_EQ(labels[1].substr(0, 2), L"  ");
}

TEST(MaterialList, SelectionFormPreselectsAndReturnsTheRow) {
    BasicDoc d;
    // The handler is set before the form opens, since naSelectMaterial waits for it to close.
    answerNextDialog([](QDialog* dlg) {
        auto* form = qobject_cast<NaSelectMaterialDlg*>(dlg);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("材質の選択"));
        EXPECT_EQ(form->list()->count(), 4);
        EXPECT_EQ(form->list()->currentRow(), 2);
        QListWidgetItem* item = form->list()->item(3);
        // The click goes to the viewport because the item's rectangle is given in viewport
        // coordinates.
        QTest::mouseClick(form->list()->viewport(), Qt::LeftButton, {},
                          form->list()->visualItemRect(item).center());
        form->accept();
    });
    int index = 2;
    EXPECT_TRUE(naSelectMaterial(&d.doc, index));
    EXPECT_EQ(index, 3);
    // Cancel returns false and leaves the index at 3, the row chosen by the first run.
    answerNextDialog([](QDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(naSelectMaterial(&d.doc, index));
    EXPECT_EQ(index, 3);
}
