/*
 * Finds or creates the application object for a programmatic identifier. By default it asks for
 * the running instance and, when that raises automation::Error, creates a new one, whose own
 * failure reaches the caller.
 */
#include "tools/application_object.h"

#include "automation/error.h"
#include "automation/ole_object.h"
#include "platform/com/text.h"

namespace tools {

com::Variant applicationObject(std::string_view progId, Connection connection) {
    const std::u16string name = com::utf16(progId);
    switch (connection) {
    case Connection::Running:
        return automation::getActiveOleObject(name);
    case Connection::New:
        return automation::createOleObject(name);
    case Connection::RunningElseNew:
        break;
    }
    try {
        return automation::getActiveOleObject(name);
    } catch (const automation::Error&) {
        return automation::createOleObject(name);
    }
}

} // namespace tools
