// The desktop's objects as programs reach them by their object ids. The
// platform has no object desktop: the objects it knows are the ones its
// user profile names in its file associations (os2/prf.h), and files and
// folders are no objects of their own.
#include "WindowSystem.h"
#include <cstring>

namespace {

struct KnownObject {
    const char* id;
    HOBJECT handle;
};
// The handles the user profile's association defaults use.
constexpr KnownObject kObjects[] = {{"<WP_SYSED>", 20001}, {"<WP_BROWSER>", 20002}};

}  // namespace

extern "C" HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID) {
    if (pszObjectID)
        for (const KnownObject& o : kObjects)
            if (std::strcmp(pszObjectID, o.id) == 0) return o.handle;
    os2::pm::SetError(PMERR_INVALID_PARAMETER_TYPE);
    return 0;
}

extern "C" BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString) {
    // No known object has views that a setup string could open or change.
    (void)pszSetupString;
    bool known = false;
    for (const KnownObject& o : kObjects) known = known || o.handle == hObject;
    os2::pm::SetError(known ? PMERR_INVALID_FLAG : PMERR_INVALID_PARAMETER_TYPE);
    return FALSE;
}
