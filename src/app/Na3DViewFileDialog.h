#pragma once

#include <QFileDialog>

// The file dialog of the system: the callers build the filter and remember folders; the dialog
// only opens where the initial path says. A path ending in '/' is a folder to open in with an
// empty name; any other path opens in its folder with its file name preselected.
class Na3DViewFileDialog : public QFileDialog {
    Q_OBJECT
public:
    Na3DViewFileDialog(bool open, const QString& defaultSuffix, const QString& initialPath,
                       const QString& filter, QWidget* parent = nullptr);

    QString initialFolder() const { return initialFolder_; }
    QString initialName() const { return initialName_; }

private:
    QString initialFolder_;
    QString initialName_;
};
