#pragma once

#include <QDialog>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewInputEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
struct NaMetaField;
struct NaMetaPropertyForm;

// The property dialog of the metaball kinds (one layout per kind: ball 276, ellipsoid 279, line
// 282, box 298, torus 300, cylinder 355, pyramid 468, cone 470). It shows the form, leaves kept
// fields blank, clears a field's keep flag when the user types into it, and on OK reads the
// fields back and runs the kind's checks (NaMetaProperties::finish); it changes no figure.
//
// Each edit carries the object name "edit<control id>", each check box "check<control id>".
class NaMetaPropertyDlg : public QDialog {
    Q_OBJECT

public:
    NaMetaPropertyDlg(NaMetaPropertyForm& form, const std::vector<Na3DViewFigureBase*>& figures,
                      CTalvixDoc* document, QWidget* parent = nullptr);

    // Shows the dialog of the form's kind modally; true on OK.
    static bool run(NaMetaPropertyForm& form, const std::vector<Na3DViewFigureBase*>& figures,
                    CTalvixDoc* document);

    // The dialog title of a kind.
    static QString titleOf(int kind);

    // Reads every shown field back into the form; false (with the message shown) when a field
    // holds no number.
    bool readFields(bool quiet = false);

public slots:
    void accept() override;

private:
    struct Binding {
        NaMetaField* field;
        Na3DViewInputEdit* edit;
    };

    void build();
    Na3DViewInputEdit* addEdit(NaMetaField& field, int id, int kind, double minimum = 0,
                               bool hasMinimum = false, int maximum = 0, bool hasMaximum = false);
    void showField(const Binding& b);
    void showSoftness();
    void chooseColour();
    void chooseMaterial();
    void editWarp();
    void softnessAction(int action);
    void softnessDragged(int position);

    NaMetaPropertyForm& m_form;
    std::vector<Na3DViewFigureBase*> m_figures;
    CTalvixDoc* m_document;
    std::vector<Binding> m_bindings;
    QWidget* m_swatch = nullptr;
    Na3DViewInputEdit* m_softnessEdit = nullptr;
    QScrollBar* m_softnessBar = nullptr;
    QPushButton* m_warpButton = nullptr;
    QCheckBox* m_top = nullptr;
    QCheckBox* m_bottom = nullptr;
};
