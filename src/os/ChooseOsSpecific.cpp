/*
 * Picks the version service: the Vista-or-later one for NT platforms of major version 6 and up,
 * and null otherwise.
 */
#include "os/ChooseOsSpecific.h"

IOsSpecific* ChooseOsSpecific(const Tessel::Common::OsVersion& version, VistaOrLaterSpecific& vistaOrLater) {
    if (version.platformId == VER_PLATFORM_WIN32_NT && version.major >= 6) {
        return &vistaOrLater;
    }
    return nullptr;
}
