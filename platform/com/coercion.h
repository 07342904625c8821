#pragma once

#include "platform/com/hresult.h"
#include "platform/com/variant.h"

namespace com {

// Coerces `in` to kind `to` as automation coerces (invariant form for
// texts): S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
HRESULT changeType(const Variant& in, VarType to, Variant& out);

} // namespace com
