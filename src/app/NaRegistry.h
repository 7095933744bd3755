#pragma once

#include <QSettings>

// The per-user store of what the program remembers between runs outside its settings file: the
// main window's place and state, the panes, the version that ran last and the recent files.
QSettings registry();
