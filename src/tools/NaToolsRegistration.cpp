#include "tools/NaToolsRegistration.h"

#include "tools/add/NaAddCommands.h"

void registerAddTools() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerAddCommands();
}
