#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

// Text that opens a link: underlined, blue, the highlight colour while the pointer is over it,
// the link as its tooltip. An empty text shows the link; an empty link uses the text.
class NaHyperLinkText : public QLabel {
    Q_OBJECT
public:
    explicit NaHyperLinkText(const QString& text = QString(), QWidget* parent = nullptr);

    void setLink(const QString& link);
    QString link() const { return link_; }
    bool isHovering() const { return hovering_; }
    QColor currentColor() const;

    // How the link is opened; tests replace it.
    static void setOpener(std::function<void(const QString&)> opener);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    QString link_;
    bool hovering_ = false;
    QColor normalColor_{0, 0, 224};
    QColor hoverColor_;
};
