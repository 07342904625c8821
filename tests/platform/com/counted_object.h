#pragma once

#include "platform/com/dispatch.h"

#include <cstdint>

namespace testsupport {

// An automation object that says when it is destroyed, for counting the
// references values hold.
class Counted : public com::Implements<com::IDispatch> {
public:
    explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { *destroyed_ = true; }
    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                               std::span<com::DispId>) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DispId, const com::Guid&, com::Lcid, std::uint16_t, const com::DispParams&,
                        com::Variant*, com::ExcepInfo*, std::uint32_t*) override {
        return com::E_NOTIMPL;
    }

private:
    bool* destroyed_;
};

inline std::uint32_t referenceCount(com::IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Makes one counted object as a value and keeps its address.
struct LifetimeFixture {
    bool destroyed = false;
    com::IDispatch* raw = nullptr;
    com::Variant make() {
        auto object = com::makeObject<Counted>(&destroyed);
        raw = object.get();
        return com::Variant(std::move(object));
    }
};

} // namespace testsupport
