#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;

// What a command asks of the user as one number: the dialog's title and label, the value shown
// first and returned on OK, and the check OK runs (an empty message accepts the value).
struct NaNumberQuery {
    std::wstring title;
    std::wstring label;
    double value = 0;
    bool integer = false;
    std::function<std::wstring(double)> validate;
};

// A small modal dialog of one numeric field. OK reads the field, runs the query's check and
// stays open with the check's message when it refuses the value.
class NaNumberDlg : public QDialog {
    Q_OBJECT

public:
    explicit NaNumberDlg(NaNumberQuery& query, QWidget* parent = nullptr);
    QLineEdit* edit;

public slots:
    void accept() override;

private:
    NaNumberQuery& m_query;
};

// Checks of the step and element-count dialogs; empty when the value is accepted.
namespace NaNumberChecks {
std::wstring elementsPerPass(double v);
std::wstring distanceStep(double v);
std::wstring angleStep(double v);
}  // namespace NaNumberChecks
