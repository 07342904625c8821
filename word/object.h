#pragma once

#include "automation/typed_object.h"

namespace word {

using automation::byRef;
using automation::memberId;

// One Word object reached through its dispatch interface; a failing call
// raises automation::Error with Word's description.
class Object : public automation::TypedObject {
public:
    using TypedObject::TypedObject;
};

} // namespace word
