#include "common/NaTestMain.h"

// The shell's tests run below the folders main() registers: nothing is registered.
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {});
}
