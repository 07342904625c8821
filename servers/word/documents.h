/*
 * Declares the collection through which clients find, count, open and add documents, each request
 * going on to the Application.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <span>

namespace wordserver {

class Application;

// The application's open documents.
class Documents final : public com::DispatchObject<Documents> {
public:
    explicit Documents(com::ComPtr<Application> application);
    ~Documents() override;

    static std::span<const Binding> bindings();

    com::Variant item(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);
    com::Variant open(com::Arguments& arguments);
    com::Variant add(com::Arguments& arguments);

private:
    // The one piece of state: the list of documents is read through it.
    com::ComPtr<Application> application_;
};

} // namespace wordserver
