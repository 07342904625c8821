#include "automation/ole_object.h"

#include "automation/error.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"

namespace automation {

namespace {
void check(com::HRESULT status) {
    if (com::failed(status))
        raiseFailure(status, {});
}

com::Guid classOf(std::u16string_view progId) {
    com::Guid classId;
    check(com::CLSIDFromProgID(progId, &classId));
    return classId;
}
} // namespace

com::Variant createOleObject(std::u16string_view progId) {
    com::ComPtr<com::IDispatch> created;
    check(com::CoCreateInstance(classOf(progId), nullptr,
                                com::CLSCTX_INPROC_SERVER | com::CLSCTX_LOCAL_SERVER, com::IDispatch::iid,
                                created.putVoid()));
    return com::Variant(std::move(created));
}

com::Variant getActiveOleObject(std::u16string_view progId) {
    com::ComPtr<com::IUnknown> running;
    check(com::GetActiveObject(classOf(progId), running.put()));
    com::HRESULT status = com::S_OK;
    com::ComPtr<com::IDispatch> dispatch = running.query<com::IDispatch>(&status);
    check(status);
    return com::Variant(std::move(dispatch));
}

} // namespace automation
