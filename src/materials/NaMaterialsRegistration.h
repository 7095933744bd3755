#pragma once

// Plugs the material dialogs into the shell: every view manager the application creates answers
// its material selection (the document's "材質の変更..." command and the figure dialogs) with the
// modal material list. Called once by main() before the application starts, and by tests.
void registerMaterialDialogs();
