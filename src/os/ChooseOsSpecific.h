#pragma once

#include "foundation/win32/OsVersion.h"
#include "os/IOsSpecific.h"
#include "os/VistaOrLaterSpecific.h"

// The service for the systems the program starts on (NT 6 and above); null for any other report
// of the version, which then gets the default handling alone.
IOsSpecific* ChooseOsSpecific(const Tessel::Common::OsVersion& version, VistaOrLaterSpecific& vistaOrLater);

// Handles a message through the service: PreProcessMessage first, and unless it finished the
// message, the default handling and then PostProcessMessage. Without a service only the default
// handling runs. Changes the services make to the message stay in it.
template <typename DefaultHandling>
LRESULT DispatchThroughOsSpecific(IOsSpecific* service, WindowMessage& message, DefaultHandling&& defaultHandling) {
    if (service == nullptr) {
        return defaultHandling(message);
    }
    LRESULT result = 0;
    if (service->PreProcessMessage(message, result)) {
        return result;
    }
    result = defaultHandling(message);
    service->PostProcessMessage(message, result);
    return result;
}
