#include "common/NaTestMain.h"

// The view tests write no settings: the shared set-up without a private HOME.
int main(int argc, char** argv) {
    return naRunTestMain(argc, argv, {.privateHome = false});
}
