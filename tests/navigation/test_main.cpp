#include "NavTestSphere.h"
#include "common/NaTestMain.h"
#include "modules/NaModules.h"

namespace {

// The folders main() registers, and the test sphere's picker beside them.
void registerModulesAndPicker() {
    registerAllModules();
    NavTestSphere::registerPicker();
}

}  // namespace

// The navigation tests drive the application, which writes its settings and registry values.
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {.registerModules = registerModulesAndPicker});
}
