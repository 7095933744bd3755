#pragma once

#include <QDialog>

class CTalvixDoc;
class NaColorSwatch;

// What the curve and surface property dialogs share: the property record they fill (`Properties`,
// valid after OK), the document whose materials the colour row offers, and that colour row.
template <class Properties>
class NaNurbsPropertyDlg : public QDialog {
public:
    const Properties& values() const { return m_p; }

protected:
    NaNurbsPropertyDlg(const Properties& initial, CTalvixDoc* document, QWidget* parent)
        : QDialog(parent), m_p(initial), m_document(document) {}

    Properties m_p;
    CTalvixDoc* m_document;
    NaColorSwatch* m_swatch = nullptr;
};
