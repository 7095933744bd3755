#include "common/NaTestMain.h"
#include "modules/NaModules.h"

// The animation tests: the views draw through Mesa and the session tests drive the whole
// application, which registers every folder above the shell.
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {.registerModules = registerAllModules});
}
