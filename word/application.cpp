/*
 * Gives typed access to Word's application object: each method looks up a member id by name in the
 * type library's table, makes the call and converts the result. Methods that return objects wrap
 * them in the matching class.
 */
#include "word/application.h"

namespace word {

using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::application;
}

void Application::setVisible(bool visible) const {
    put(memberId(members, "Visible"), visible);
}

Documents Application::Documents() const {
    // The word:: prefix is needed because inside this class the plain name means the method.
    return word::Documents(objectOf(get(memberId(members, "Documents"))));
}

Document Application::ActiveDocument() const {
    return Document(objectOf(get(memberId(members, "ActiveDocument"))));
}

Selection Application::Selection() const {
    return word::Selection(objectOf(get(memberId(members, "Selection"))));
}

Options Application::Options() const {
    return word::Options(objectOf(get(memberId(members, "Options"))));
}

// Word does the conversion, at about 28.35 points to the centimeter, so each use is a call to it.
float Application::CentimetersToPoints(float centimeters) const {
    return singleOf(method(memberId(members, "CentimetersToPoints"), {com::Variant(centimeters)}));
}

Application application(oleserver::WordApplication& component) {
    return Application(component.defaultInterface());
}

} // namespace word
