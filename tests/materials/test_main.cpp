#include "common/NaTestMain.h"
#include "modules/NaModules.h"

// The materials tests need every folder above the shell registered (the plug-in loader among
// them).
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {.registerModules = registerAllModules});
}
