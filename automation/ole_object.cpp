#include "automation/ole_object.h"

#include "automation/error.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"

namespace automation {

namespace {
// The runtime says why a creation or look-up failed (a runtime folder of
// the wrong owner, a server it will not run) in the error information.
void check(com::HRESULT status) {
    std::optional<com::ErrorInfo> info = com::GetErrorInfo();
    if (com::failed(status))
        raiseFailure(status, info ? std::u16string_view(info->description) : std::u16string_view());
}

com::Guid classOf(std::u16string_view progId) {
    com::Guid classId;
    // What an earlier failure left must not be taken for this one's.
    com::SetErrorInfo(std::nullopt);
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
