#pragma once

#include "oleserver/word_application.h"
#include "word/documents.h"
#include "word/options.h"
#include "word/selection.h"

namespace word {

// Word's application object (_Application).
class Application : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setVisible(bool visible) const;
    word::Documents Documents() const;
    word::Document ActiveDocument() const;
    word::Selection Selection() const;
    word::Options Options() const;
    float CentimetersToPoints(float centimeters) const;
};

// The application the component holds, the component connected first.
Application application(oleserver::WordApplication& component);

} // namespace word
