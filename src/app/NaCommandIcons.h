#pragma once

#include <QIcon>
#include <QString>

// The image of a command on the tool bars and in the menus. Every button of the main frame's
// tool bars has one; they are this program's own drawings (src/resources/icons), and a few
// generic commands (open, save, undo, redo, help) take the desktop's icon theme first. A null
// icon for a command without an image.
QIcon naCommandIcon(unsigned id);

// The name of the command's own drawing (without ".svg"), or an empty string.
QString naCommandIconName(unsigned id);

// One of the program's own drawings by name (without ".svg"), for the buttons of panes and
// windows that are no commands of the main frame (the group/joint pane and the group trees, the
// control panel, the key-frame window).
QIcon naNamedIcon(const char* name);
