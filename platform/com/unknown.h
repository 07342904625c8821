#pragma once

#include <atomic>
#include <cstdint>
#include <tuple>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace com {

// The base of every interface: reference counting and asking for another
// interface of the same object by its identifier.
struct IUnknown {
    static constexpr Guid iid = guid("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Owns one reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to `pointer`.
    explicit ComPtr(T* pointer) : pointer_(pointer) {
        if (pointer_)
            pointer_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.get())) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr copy(other);
        swap(copy);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Adopts a reference that the caller already owns.
    static ComPtr adopt(T* pointer) {
        ComPtr result;
        result.pointer_ = pointer;
        return result;
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(pointer_, nullptr); }

    void reset() {
        if (T* old = std::exchange(pointer_, nullptr))
            old->Release();
    }
    void swap(ComPtr& other) noexcept { std::swap(pointer_, other.pointer_); }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For out-parameters: releases what is held and hands out the slot.
    T** put() {
        reset();
        return &pointer_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // QueryInterface for U; empty when the object refuses it.
    template <class U>
    ComPtr<U> query(HRESULT* status = nullptr) const {
        ComPtr<U> result;
        HRESULT hr = pointer_ ? pointer_->QueryInterface(U::iid, result.putVoid()) : E_POINTER;
        if (status)
            *status = hr;
        return result;
    }

    friend bool operator==(const ComPtr& left, const ComPtr& right) { return left.pointer_ == right.pointer_; }
    friend bool operator==(const ComPtr& left, std::nullptr_t) { return left.pointer_ == nullptr; }

private:
    T* pointer_ = nullptr;
};

namespace detail {
// True when interface I is `iid` or derives from the interface that is.
template <class I>
bool interfaceMatches(const Guid& iid) {
    if (I::iid == iid)
        return true;
    if constexpr (requires { typename I::Base; })
        return interfaceMatches<typename I::Base>(iid);
    else
        return false;
}
} // namespace detail

// Implements IUnknown for an object that offers the listed interfaces.
// Objects start with no reference; make them with makeObject.
template <class... Interfaces>
class Implements : public Interfaces... {
public:
    HRESULT QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else {
            ((!*object && detail::interfaceMatches<Interfaces>(iid)
                  ? (void)(*object = static_cast<Interfaces*>(this))
                  : (void)0),
             ...);
        }
        if (!*object)
            *object = queryOther(iid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() override {
        std::uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    Implements() = default;
    Implements(const Implements&) = delete;
    Implements& operator=(const Implements&) = delete;
    ~Implements() override = default;

    // Interfaces decided at run time (an object model's own interface
    // identifiers answered by its dispatch interface); no reference taken.
    virtual void* queryOther(const Guid&) { return nullptr; }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    std::atomic<std::uint32_t> refs_{0};
};

template <class T, class... Args>
ComPtr<T> makeObject(Args&&... args) {
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace com
