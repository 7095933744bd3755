#pragma once

#include <QIcon>

class Na3DViewFigureGroup;

// The icons every tree of groups and joints shows: a plain group, a joint, the root folder
// "グループ/関節", and the key added to a selection-locked group's icon.
namespace NaGroupTreeIcons {
QIcon group(bool locked);
QIcon joint(bool locked);
QIcon root();
QIcon of(const Na3DViewFigureGroup& g);
}  // namespace NaGroupTreeIcons
