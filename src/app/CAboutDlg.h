#pragma once

#include <QDialog>

class NaHyperLinkText;

// The about box "アプリケーション情報": the product and version, a notice, and the maker's name as
// a link to its web site.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    NaHyperLinkText* makerLink() const { return link_; }

    static QString makerUrl();

private:
    NaHyperLinkText* link_;
};
