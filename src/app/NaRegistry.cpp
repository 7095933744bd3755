/*
 * Opens a new QSettings on one fixed organisation and application pair.
 */
#include "app/NaRegistry.h"

QSettings registry() {
    return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Velmora"));
}
