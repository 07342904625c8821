#pragma once

#include "platform/com/guid.h"
#include "platform/com/member_table.h"

namespace com {

// The object-library tables this process knows, by interface identifier.
// The cross-process trace names the members of typed calls with them; an
// object library registers its tables once at start (the tables must live
// as long as the process).
void registerInterfaceInfo(const InterfaceInfo& info);
void registerInterfaceInfo(InterfaceList library);
const InterfaceInfo* findInterfaceInfo(const Guid& iid);

} // namespace com
