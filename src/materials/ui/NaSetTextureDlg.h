#pragma once

#include <QDialog>

#include "materials/texture/NaTextureCoordinates.h"

class NaSetTextureHandler;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// "テクスチャの設定": the modeless dialog of the texture placement tool. It holds the settings
// (channel, method, direction, mode, reference point, starts, counts, rotation) and hands every
// action to its handler. It opens collapsed with OK disabled until a texture is chosen.
class NaSetTextureDlg : public QDialog {
    Q_OBJECT
public:
    NaSetTextureDlg(NaSetTextureHandler* handler, QWidget* parent);

    // The values as the controls hold them (false with a message when a number is refused), and
    // the values shown in the controls.
    bool readValues();
    void showValues();

    NaTexturePlacementSettings values;
    int mode = 0;
    static int rememberedMode;

    // A texture was chosen: OK, 適用 and >> become usable.
    void enableApply(bool on);
    void setExpanded(bool expanded);
    void setSurfacesOnly();

    QComboBox* channelBox() const { return m_channel; }
    QComboBox* methodBox() const { return m_method; }
    QComboBox* directionBox() const { return m_direction; }
    QPushButton* button(const QString& text) const;

    void OnSelect();
    void OnApply();
    void OnReset();
    void OnRemove();
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The handler's default reference point, in the user system, into the values.
    void takeDefaultReference();

    NaSetTextureHandler* m_handler;
    QComboBox* m_channel;
    QComboBox* m_method;
    QComboBox* m_direction;
    QButtonGroup* m_modes;
    QLineEdit* m_edits[8];
    QPushButton* m_ok;
    QPushButton* m_apply;
    QPushButton* m_expand;
    QWidget* m_extension;
    bool m_expanded = false;
    bool m_closing = false;
};
