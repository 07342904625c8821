/*
 * Lists the identifiers under which the application class is served, and supplies a class factory
 * that gives out an existing application object instead of creating one. The factory holds a
 * reference to that object, and the first successful CreateInstance uses the factory up.
 */
#include "servers/excel/program/server_classes.h"

#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"

namespace excelprogram {

namespace {

class SingleUseFactory final : public com::Implements<com::IClassFactory> {
public:
    explicit SingleUseFactory(excelserver::ApplicationObject& application) : application_(&application) {}

    com::HRESULT CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** object) override {
        if (!object)
            return com::E_POINTER;
        *object = nullptr;
        // An aggregated object must be built with its outer object in hand, which is too late for
        // one that already exists.
        if (outer)
            return com::CLASS_E_NOAGGREGATION;
        if (used_)
            return com::CO_E_SERVER_STOPPING;
        com::HRESULT status = com::ComPtr<com::IDispatch>(application_)->QueryInterface(iid, object);
        // Only success uses the factory up: a client that asks for an interface the object lacks
        // can try again with another.
        if (com::succeeded(status))
            used_ = true;
        return status;
    }

    com::HRESULT LockServer(bool) override { return com::S_OK; }

private:
    com::ComPtr<excelserver::ApplicationObject> application_;
    bool used_ = false;
};

} // namespace

std::span<const com::ServerClass> serverClasses() {
    // Static, because the returned span only points at the array.
    static const com::ServerClass classes[] = {
        {u"Excel.Application.10", typelib::excel::applicationClass},
        {u"Excel.Application", typelib::excel::applicationClass},
    };
    return classes;
}

com::ComPtr<com::IClassFactory> applicationClassFactory(excelserver::ApplicationObject& application) {
    return com::makeObject<SingleUseFactory>(application);
}

} // namespace excelprogram
