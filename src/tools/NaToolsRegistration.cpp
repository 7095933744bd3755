/*
 * Runs both add registrations once per process, guarded by a static flag.
 */
#include "tools/NaToolsRegistration.h"

#include "tools/add/NaAddCommands.h"
#include "tools/add/NaAddToolFactories.h"

void registerAddTools() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerAddCommands();
    registerAddToolFactories();
}
