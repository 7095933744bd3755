#pragma once

#include <QString>

// The folder the program offers for the user's new files: the user's desktop folder when it
// exists, else the home folder (a fresh account may have no desktop folder, and a path into a
// missing folder can be neither written nor browsed); empty when neither exists.
QString naDesktopOrHomeFolder();
