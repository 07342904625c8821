#pragma once

// A recording Excel for call-order tests: the stand-in Excel's own object
// model, in-process, behind a layer that writes every call it receives
// into one journal and passes it on:
//
//   lookup WorkSheets                        a name lookup
//   _Application.Visible put(Bool:-1)        target, member, kind and the
//   Workbooks.Open method(BStr:..., ...)     arguments in declared order
//   Range($D$5).Activate method()            (a put's value last); " lcid=N"
//                                            after a call with a locale
//
// Objects are named by their interface, a range also by its address.
// Subscriptions to the application's events go to a list of their own.

#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/member_table.h"
#include "servers/excel/application_object.h"
#include "tests/support/call_text.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scenariostest {

using testsupport::describe;

struct ExcelState {
    std::vector<std::string> journal;
    // "Advise AppEvents", "Unadvise AppEvents".
    std::vector<std::string> subscriptions;
    // Called after each journal or subscription entry with that entry.
    std::function<void(const std::string& entry)> onEntry;

    // The file Workbooks.Open reads instead of the one it is given (which
    // the journal still shows).
    std::optional<std::filesystem::path> workbookFile;
    // The application object refuses _Application.
    bool refuseApplicationInterface = false;

    // Recording objects alive now: zero once every reference is released.
    int liveObjects = 0;

    void record(std::vector<std::string>& into, std::string entry);
};

// One object of the recording Excel, in front of the model's own.
class RecordingExcel : public com::Implements<com::IDispatch, com::IConnectionPointContainer>,
                       public testsupport::NamedObject {
public:
    RecordingExcel(std::shared_ptr<ExcelState> state, com::ComPtr<com::IDispatch> inner,
                   const com::InterfaceInfo& info);
    ~RecordingExcel() override;

    const std::string& name() const override { return name_; }
    const com::ComPtr<com::IDispatch>& inner() const { return inner_; }

    com::HRESULT QueryInterface(const com::Guid& iid, void** object) override;
    com::HRESULT GetIDsOfNames(const com::Guid& riid, std::span<const std::u16string> names, com::Lcid lcid,
                               std::span<com::DispId> ids) override;
    com::HRESULT Invoke(com::DispId member, const com::Guid& riid, com::Lcid lcid, std::uint16_t flags,
                        const com::DispParams& params, com::Variant* result, com::ExcepInfo* excepInfo,
                        std::uint32_t* argumentError) override;
    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) override;

protected:
    void* queryOther(const com::Guid& iid) override;

private:
    std::shared_ptr<ExcelState> state_;
    com::ComPtr<com::IDispatch> inner_;
    const com::InterfaceInfo& info_;
    std::string name_;
};

// A recording application in front of `application`.
com::ComPtr<com::IUnknown> makeRecordingApplication(std::shared_ptr<ExcelState> state,
                                                    com::ComPtr<excelserver::ApplicationObject> application);

} // namespace scenariostest
