#include "common/NaTestMain.h"
#include "modules/NaModules.h"

// The command tests drive the application, which writes its settings and registry values and
// registers every folder above the shell.
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {.registerModules = registerAllModules});
}
