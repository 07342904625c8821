#pragma once

#include "platform/com/unknown.h"

namespace com {

struct IClassFactory : IUnknown {
    using Base = IUnknown;
    static constexpr Guid iid = guid("{00000001-0000-0000-C000-000000000046}");

    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

// A class factory that makes its objects with a function.
template <class Make>
class FunctionClassFactory : public Implements<IClassFactory> {
public:
    explicit FunctionClassFactory(Make make) : make_(std::move(make)) {}

    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<IUnknown> made = make_();
        if (!made)
            return E_OUTOFMEMORY;
        return made->QueryInterface(iid, object);
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    Make make_;
};

// `make` returns a ComPtr to a new object of the class.
template <class Make>
ComPtr<IClassFactory> makeClassFactory(Make make) {
    return makeObject<FunctionClassFactory<Make>>(std::move(make));
}

} // namespace com
