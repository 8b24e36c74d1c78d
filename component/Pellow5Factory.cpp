// Which hosts may open Pellow5, and the object each open makes.
#include "component/CoreBundleyes.h"
#include "component/QSoftVDigX.h"

#include "Carbon/Gestalt.h"

#include <new>

QVDigBaseClass* QVDigBaseClass::ClassFactory(ComponentInstance self)
{
    // Built on first use, after the host has named itself.
    static const CoreBundleyes sExclude(sExcludeList);
    static const CoreBundleyes sInclude(sIncludeList);
    SInt32 systemVersion = 0;
    const OSErr versionError = Gestalt(gestaltSystemVersion, &systemVersion);
    const SInt32 instances = CountComponentInstances(reinterpret_cast<Component>(self));
    if (QVDigCheckHostGates(sExclude, sInclude, versionError, systemVersion, instances) !=
        QVDigHostGate::kAccepted)
        return nullptr;
    return new (std::nothrow) QSoftVDigX;
}
