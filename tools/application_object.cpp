#include "tools/application_object.h"

#include "automation/error.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"
#include "platform/com/text.h"

namespace client {

namespace {

void check(com::HRESULT status) {
    if (com::failed(status))
        automation::raiseFailure(status, {});
}

com::HRESULT running(const com::Guid& clsid, com::ComPtr<com::IDispatch>& application) {
    com::ComPtr<com::IUnknown> object;
    com::HRESULT status = com::GetActiveObject(clsid, object.put());
    if (com::failed(status))
        return status;
    application = object.query<com::IDispatch>(&status);
    return status;
}

com::HRESULT created(const com::Guid& clsid, com::ComPtr<com::IDispatch>& application) {
    return com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER | com::CLSCTX_LOCAL_SERVER,
                                 com::IDispatch::iid, application.putVoid());
}

} // namespace

com::Variant applicationObject(std::string_view progId, Connection connection) {
    com::Guid clsid;
    check(com::CLSIDFromProgID(com::utf16(progId), &clsid));
    com::ComPtr<com::IDispatch> application;
    switch (connection) {
    case Connection::Running:
        check(running(clsid, application));
        break;
    case Connection::New:
        check(created(clsid, application));
        break;
    case Connection::RunningElseNew:
        if (com::failed(running(clsid, application)))
            check(created(clsid, application));
        break;
    }
    return com::Variant(std::move(application));
}

} // namespace client
