#include "common/NaTestMain.h"
#include "modules/NaModules.h"

// The renderer's tests: text figures draw their glyphs and the pick test drives the whole
// application, which registers every folder above the shell.
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {.registerModules = registerAllModules});
}
