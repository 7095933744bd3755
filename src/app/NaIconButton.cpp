/*
 * Maps resource numbers to icon files through a fixed table and puts the result on a push button.
 */
#include "app/NaIconButton.h"

#include <QIcon>
#include <iterator>

namespace {

struct ResourceIcon {
    int resource;
    const char* file;  // in the ":/icons" resources
};

// iconOf returns the first match, so a second row with the same number would have no effect.
constexpr ResourceIcon kIcons[] = {
    {410, ":/icons/cpoint_arrange_plane.svg"},
    {411, ":/icons/cpoint_arrange_line.svg"},
    {412, ":/icons/cpoint_gather.svg"},
    {427, ":/icons/cpoint_scale.svg"},
    {502, ":/icons/cpoint_delete_path.svg"},
    {677, ":/icons/cpoint_move_by_path.svg"},
};

}  // namespace

NaIconButton::NaIconButton(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(24, 24));
}

QIcon NaIconButton::iconOf(int resource) {
    for (const ResourceIcon& i : kIcons)
        if (i.resource == resource) return QIcon(QString::fromLatin1(i.file));
    return QIcon();
}

void NaIconButton::setIcon(int resource) {
    m_resource = resource;
    const QIcon icon = iconOf(resource);
    QPushButton::setIcon(icon);
    // The caption goes only when a picture replaces it; an unknown number gives a null icon and
    // leaves the text alone.
    if (!icon.isNull()) setText(QString());
}
