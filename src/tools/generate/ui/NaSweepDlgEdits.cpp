/*
 * Builds the labelled X, Y and Z edit group that dialogs place in their own layouts.
 */
#include "tools/generate/ui/NaSweepDlgEdits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/NaColorButton.h"

QGroupBox* naSweepXyzGroup(const QString& title, Na3DViewInputEdit* edits[3], QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(names[i], box);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, naAxisColour(i));
        l->setPalette(p);
        // The box is the Qt parent and deletes the edits with itself; the caller's array holds
        // plain pointers that must not outlive it.
        edits[i] = naSweepCoordEdit(box);
        grid->addWidget(l, i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    return box;
}
