/*
 * Owns the shared settings object, constructed on the first call and handed out by reference.
 */
#include "view/NaViewDisplaySettings.h"

NaViewDisplaySettings& naViewDisplaySettings() {
    static NaViewDisplaySettings settings;
    return settings;
}
