/*
 * Exercises com::DispatchObject through a small Counter class, called as an automation client
 * would call it. A member table gives names, ids, kinds and parameters, and a binding table ties
 * the same ids to C++ methods. Calls go in through Invoke, with arguments in automation order, and
 * come back as a result or as exception information. Each test makes its own counter, so a name
 * set in one does not show in another.
 */
#include "platform/com/dispatch_object.h"

#include <gtest/gtest.h>

namespace {

// The ids must agree with those in Counter::bindings. A parameter's own id is its place in the
// list: Left is 0 and Right is 1. The list does not mark Right as optional; that comes from the
// default subtract reads it with.
constexpr com::MemberInfo counterMembers[] = {
    {"Name", 1, com::Get | com::Put},
    {"Subtract", 2, com::Method, "Left,Right"},
    {"Fail", 3, com::Method},
    {"Count", 4, com::Get},
};
// The first two names show up in errors: "Tests" as the source, and both in "Tests._Counter has no
// member with id 99".
constexpr com::InterfaceInfo counterInterface{
    "Tests", "_Counter", com::guid("{6C1E0F10-0000-4000-8000-000000000001}"), counterMembers};

// The smallest object that covers the cases: a property to read and set, a method with an optional
// parameter, a member that fails and a read-only property.
class Counter : public com::DispatchObject<Counter> {
public:
    Counter() : DispatchObject(counterInterface) {}

    static std::span<const Binding> bindings() {
        // Name alone has a second function, for setting. The order of the rows follows the member
        // table, but the id is what links them.
        static const Binding table[] = {
            {1, &Counter::name, &Counter::setName},
            {2, &Counter::subtract},
            {3, &Counter::fail},
            {4, &Counter::count},
        };
        return table;
    }

private:
    com::Variant name(com::Arguments&) { return com::Variant(name_); }
    void setName(com::Arguments& arguments) { name_ = arguments.putText(); }
    com::Variant subtract(com::Arguments& arguments) {
        // Reading Right with a default makes it optional: 10 alone gives 10 - 0 = 10. Left has no
        // default, so leaving it out is refused with an error that names it.
        return com::Variant(arguments.integer(0) - arguments.integer(1, 0));
    }
    com::Variant fail(com::Arguments&) {
        // The exception does not leave Invoke. It becomes the status, or exception information
        // when the caller gives room for that.
        throw com::DispatchError(com::E_INVALIDARG, "The counter is locked.");
    }
    com::Variant count(com::Arguments&) { return com::Variant(3); }

    std::u16string name_ = u"first";
};

struct Call {
    com::HRESULT status;
    com::Variant result;
    com::ExcepInfo excepInfo;
};

// Passes room for exception information, so a failing member shows up as DISP_E_EXCEPTION with its
// own code in scode. To see the bare status, a test must call Invoke itself.
Call invoke(com::IDispatch& object, com::DispId id, std::uint16_t flags, com::DispParams params) {
    Call call;
    call.status = object.Invoke(id, com::IID_NULL, 0, flags, params, &call.result, &call.excepInfo, nullptr);
    return call;
}

TEST(DispatchObject, LooksNamesUpWithoutRegardToCase) {
    auto counter = com::makeObject<Counter>();
    // The first name is the member and the rest are its parameters, in any order. The ids come
    // back in the order of the names: 2 for the method, then 1 and 0.
    std::vector<std::u16string> names{u"SUBTRACT", u"right", u"Left"};
    std::vector<com::DispId> ids(3);
    EXPECT_EQ(counter->GetIDsOfNames(com::IID_NULL, names, com::LOCALE_USER_DEFAULT, ids), com::S_OK);
    EXPECT_EQ(ids, (std::vector<com::DispId>{2, 1, 0}));

    names = {u"Subtract", u"Middle"};
    // Cleared to 0 so that the ids checked next must come from this call and not from the one
    // before.
    ids.assign(2, 0);
    EXPECT_EQ(counter->GetIDsOfNames(com::IID_NULL, names, 0, ids), com::DISP_E_UNKNOWNNAME);
    // One unknown parameter fails the lookup as a whole, yet the names that were found still get
    // their ids.
    EXPECT_EQ(ids, (std::vector<com::DispId>{2, com::DISPID_UNKNOWN}));

    names = {u"Multiply"};
    ids.assign(1, 0);
    EXPECT_EQ(counter->GetIDsOfNames(com::IID_NULL, names, 0, ids), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], com::DISPID_UNKNOWN);
}

TEST(DispatchObject, PositionalAndNamedArguments) {
    auto counter = com::makeObject<Counter>();
    struct Case {
        const char* label;
        com::DispParams params;
        std::int32_t result;
    };
    // Values are stored last first, with the named ones in front, matched one by one to the ids.
    // So {3, 10} without ids is Left 10 and Right 3, giving 7. With the single id 1, the 3 is
    // Right by name and the remaining 10 is Left by position, again 7. In the last row the text
    // "4" is Right and 10.0 is Left: 10 - 4 = 6.
    const Case cases[] = {
        {"positional, last first", {{com::Variant(3), com::Variant(10)}, {}}, 7},
        {"named in their order", {{com::Variant(10), com::Variant(3)}, {0, 1}}, 7},
        {"named in the other order", {{com::Variant(3), com::Variant(10)}, {1, 0}}, 7},
        {"positional then named", {{com::Variant(3), com::Variant(10)}, {1}}, 7},
        {"optional left out", {{com::Variant(10)}, {}}, 10},
        {"converted from text", {{com::Variant(u"4"), com::Variant(10.0)}, {}}, 6},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        Call call = invoke(*counter, 2, com::DISPATCH_METHOD, row.params);
        EXPECT_EQ(call.status, com::S_OK);
        EXPECT_EQ(call.result.i4(), row.result);
    }
}

TEST(DispatchObject, PutThenGet) {
    auto counter = com::makeObject<Counter>();
    // The value to set travels as a named argument under the id DISPID_PROPERTYPUT.
    EXPECT_EQ(
        invoke(*counter, 1, com::DISPATCH_PROPERTYPUT, {{com::Variant(u"second")}, {com::DISPID_PROPERTYPUT}})
            .status,
        com::S_OK);
    // The method and get flags come together, as from a caller that cannot tell a property from a
    // method; the getter must answer all the same.
    EXPECT_EQ(invoke(*counter, 1, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, {}).result.string(),
              u"second");
    // A value passed by reference is read through.
    com::Variant third(u"third");
    EXPECT_EQ(invoke(*counter, 1, com::DISPATCH_PROPERTYPUT,
                     {{com::Variant::byRef(&third)}, {com::DISPID_PROPERTYPUT}})
                  .status,
              com::S_OK);
    EXPECT_EQ(invoke(*counter, 1, com::DISPATCH_PROPERTYGET, {}).result.string(), u"third");
}

TEST(DispatchObject, FailingMemberFillsExceptionAndErrorInformation) {
    auto counter = com::makeObject<Counter>();
    // Clears what an earlier call may have left, so the information found below comes from this
    // one.
    com::SetErrorInfo(std::nullopt);
    Call call = invoke(*counter, 3, com::DISPATCH_METHOD, {});
    EXPECT_EQ(call.status, com::DISP_E_EXCEPTION);
    EXPECT_EQ(call.excepInfo.scode, com::E_INVALIDARG);
    EXPECT_EQ(call.excepInfo.source, u"Tests");
    EXPECT_EQ(call.excepInfo.description, u"The counter is locked.");
    auto info = com::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"The counter is locked.");
    EXPECT_EQ(info->interfaceId, counterInterface.iid);

    // Without room for exception information the status itself comes back.
    com::Variant result;
    // Called directly, since the helper gives room for exception information.
    EXPECT_EQ(counter->Invoke(3, com::IID_NULL, 0, com::DISPATCH_METHOD, {}, &result, nullptr, nullptr),
              com::E_INVALIDARG);
    EXPECT_TRUE(com::GetErrorInfo());
}

TEST(DispatchObject, RefusalsNameTheInterfaceAndMember) {
    auto counter = com::makeObject<Counter>();
    struct Case {
        const char* label;
        com::DispId id;
        std::uint16_t flags;
        com::DispParams params;
        com::HRESULT code;
        std::u16string description;
    };
    // The rows differ in where a call goes wrong. In the missing-argument row the only value is
    // named 1, which fills Right and leaves Left empty. In the put row with two values and no
    // names, one is the value to set and the other is an argument too many, because Name has no
    // parameters.
    const Case cases[] = {
        {"unknown id",
         99,
         com::DISPATCH_METHOD,
         {},
         com::DISP_E_MEMBERNOTFOUND,
         u"Tests._Counter has no member with id 99"},
        {"put on a read-only member",
         4,
         com::DISPATCH_PROPERTYPUT,
         {{com::Variant(1)}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_MEMBERNOTFOUND,
         u"_Counter.Count cannot be set"},
        {"too many arguments",
         2,
         com::DISPATCH_METHOD,
         {{com::Variant(1), com::Variant(2), com::Variant(3)}, {}},
         com::DISP_E_BADPARAMCOUNT,
         u"_Counter.Subtract takes at most 2 arguments, not 3"},
        {"required argument missing",
         2,
         com::DISPATCH_METHOD,
         {{com::Variant(3)}, {1}},
         com::DISP_E_PARAMNOTOPTIONAL,
         u"_Counter.Subtract needs the parameter Left"},
        {"one parameter named twice",
         2,
         com::DISPATCH_METHOD,
         {{com::Variant(1), com::Variant(2)}, {0, 0}},
         com::DISP_E_BADPARAMCOUNT,
         u"_Counter.Subtract was given Left twice"},
        {"a put with no value",
         1,
         com::DISPATCH_PROPERTYPUT,
         {},
         com::DISP_E_PARAMNOTFOUND,
         u"_Counter.Name was given no value to set"},
        {"a put with more than its value",
         1,
         com::DISPATCH_PROPERTYPUT,
         {{com::Variant(u"a"), com::Variant(u"b")}, {}},
         com::DISP_E_BADPARAMCOUNT,
         u"_Counter.Name takes at most 0 arguments"},
        {"the value to set named twice",
         1,
         com::DISPATCH_PROPERTYPUT,
         {{com::Variant(u"a"), com::Variant(u"b")}, {com::DISPID_PROPERTYPUT, com::DISPID_PROPERTYPUT}},
         com::DISP_E_BADPARAMCOUNT,
         u"_Counter.Name was given the value to set twice"},
        {"argument that does not convert",
         2,
         com::DISPATCH_METHOD,
         {{com::Variant(u"many")}, {}},
         com::DISP_E_TYPEMISMATCH,
         u"_Counter.Subtract cannot take a value of type String for Left (Integer expected)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        Call call = invoke(*counter, row.id, row.flags, row.params);
        // The status is the same for each refusal; the reason is in scode, and the text says which
        // member and parameter were at fault.
        EXPECT_EQ(call.status, com::DISP_E_EXCEPTION);
        EXPECT_EQ(call.excepInfo.scode, row.code);
        EXPECT_EQ(call.excepInfo.description, row.description);
    }
}

TEST(DispatchObject, AnswersItsOwnInterfaceIdentifier) {
    auto counter = com::makeObject<Counter>();
    void* object = nullptr;
    EXPECT_EQ(counter->QueryInterface(counterInterface.iid, &object), com::S_OK);
    EXPECT_EQ(object, static_cast<com::IDispatch*>(counter.get()));
    // A successful query adds a reference that the caller owns, and a plain pointer does not give
    // it back by itself.
    static_cast<com::IUnknown*>(object)->Release();
    EXPECT_EQ(counter->QueryInterface(com::guid("{6C1E0F10-0000-4000-8000-000000000002}"), &object),
              com::E_NOINTERFACE);
    // The pointer still held the address from the first query, so null here shows that the failed
    // one cleared it.
    EXPECT_EQ(object, nullptr);
}

TEST(DispatchObject, GivesItsMemberTableUnderTheSameIdentityAndKeepsAliveWhileItIsHeld) {
    auto counter = com::makeObject<Counter>();
    // COM knows an object by its IUnknown pointer, which must be the same whichever interface is
    // asked for it. The cast goes through IDispatch to pick that one.
    com::IUnknown* identity = static_cast<com::IDispatch*>(counter.get());
    auto table = com::ComPtr<com::IDispatch>(counter).query<com::IMemberTable>();
    ASSERT_NE(table, nullptr);
    // Addresses are compared: the caller gets the interface description itself, not a copy.
    EXPECT_EQ(&table->memberTable(), &counterInterface);
    EXPECT_EQ(table.query<com::IUnknown>().get(), identity);
    EXPECT_EQ(table.query<com::IDispatch>().get(), counter.get());
    EXPECT_NE(table.query<com::IMemberTable>(), nullptr);
    com::IDispatch* raw = counter.get();
    // Drops the test's own reference. The raw pointer holds none, so from here only the member
    // table keeps the object alive.
    counter = nullptr;
    // The table holds the object: the counter still answers.
    EXPECT_EQ(invoke(*raw, 4, com::DISPATCH_PROPERTYGET, {}).result.i4(), 3);
}

} // namespace
