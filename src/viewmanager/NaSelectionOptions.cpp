/*
 * Holds the two option sets as function-local statics, created on first call.
 */
#include "viewmanager/NaSelectionOptions.h"

NaSelectionOptions& NaSelectionOptions::figure() {
    static NaSelectionOptions store;
    return store;
}

NaSelectionOptions& NaSelectionOptions::part() {
    static NaSelectionOptions store;
    return store;
}
