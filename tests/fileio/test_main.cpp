#include <optional>

#include "common/NaTestMain.h"
#include "modules/NaModules.h"

int runPastePeer(const QString& reportPath);
int runTinyTempPeer(const QString& temporary, const QString& work);

namespace {

// The executable is also the second program of the clipboard test (NativeProgramRunTest.cpp)
// and the program of the tiny temporary folder test (NativeTinyTempTest.cpp).
std::optional<int> pastePeerRun() {
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--paste-peer")) return runPastePeer(args[2]);
    if (args.size() == 4 && args[1] == QStringLiteral("--tiny-temp-peer"))
        return runTinyTempPeer(args[2], args[3]);
    return std::nullopt;
}

}  // namespace

// The file tests: auto-save copies and the clipboard's files go to a private temporary folder.
int main(int argc, char** argv) {
    return naRunTestMain(
        argc, argv,
        {.privateTemp = true, .registerModules = registerAllModules, .beforeTests = pastePeerRun});
}
