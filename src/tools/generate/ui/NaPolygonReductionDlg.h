#pragma once

#include <functional>

#include "tools/generate/NaReductionCounter.h"

#include "tools/generate/ui/NaGenerateToolDlg.h"

class Na3DViewInputEdit;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

// The modeless dialog of the triangle-count reduction ("三角形数の削減"): the count (typed and
// applied, or stepped two triangles at a time with the spin arrows), the scroll bar of the
// amount removed and the percent kept. OK and the close box keep the result, Cancel drops it.
class NaPolygonReductionDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    NaPolygonReductionDlg(int triangles, int collapses);

    NaReductionCounter& counter() { return m_counter; }
    // Shows the counter's count, position and percent.
    void showCounter();
    bool commits() const { return m_commit; }

    // Runs with the new step after every change of the count.
    std::function<void(int)> stepChanged;

    Na3DViewInputEdit* countEdit;
    QSpinBox* spin;
    QScrollBar* scrollBar;
    QLineEdit* percentEdit;
    QPushButton* applyButton;

public slots:
    void accept() override;
    void reject() override;
    // A count typed, spun or dragged, normalised and shown.
    void setCount(int count);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    NaReductionCounter m_counter;
    bool m_commit = true;
    bool m_updating = false;
    int m_spinValue = 0;
};
