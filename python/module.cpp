// The quenlow Python module: see the module's docstring below for what it
// does with attribute access.
#include "automation/error.h"
#include "automation/ole_object.h"
#include "platform/com/apartment.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "platform/typelib/word_library.h"
#include "python/automation_error.h"
#include "python/bound_member.h"
#include "python/deferred_release.h"
#include "python/event_subscription.h"
#include "python/object_protocol.h"
#include "python/registry_location.h"
#include "python/remote_object.h"
#include "python/value_conversion.h"

#include <cstdio>

namespace python {

namespace {

// Becomes the module's __doc__. As a raw string it reaches help() with its line breaks and
// indentation just as typed here, so the layout is part of the text.
constexpr const char* moduleDocumentation =
    R"(Automation of the Quenlow stand-in servers from Python, by member names.

    app = quenlow.Dispatch("Word.Application")
    app.Visible = True
    doc = app.Documents.Open(path)
    print(doc.Range(0, 5).Text)

Objects
    Dispatch(progid) attaches to the running instance, else starts a new one;
    DispatchEx(progid) always starts a new one; GetActiveObject(progid) only
    attaches. Each takes cache_ids=False to look every member name up again on
    every call (by default an object looks each name up once and keeps its id).

Attributes
    obj.Name        a member the object library calls a method gives a bound
                    callable (doc.Range, then (0, 5) calls it as a method);
                    any other member is read at once, as a call without
                    arguments whose result is asked for (method or property
                    get). A property that cannot be read without arguments
                    (Excel's sheet.Range) gives a bound callable too: called,
                    it reads the property with the arguments as indices, and
                    sheet.Range["A1"] = v assigns it.
    obj.Name = v    a property put, by reference when v is an object.
    obj.M(a, K=b)   positional, then named arguments.
    obj(i), obj[i]  the default member (member id 0), called or read;
                    obj[i] = v assigns it.
    len(obj), iter  Count, then Item(1) .. Item(Count).
    help(), dir()   the members of the object's interface in the Word and
                    Excel object libraries, with parameter names.
    call(obj, "M", a, K=b)
                    calls M as a method whatever the libraries say: for
                    objects whose interface they do not describe, on which
                    obj.M reads M at once.

Values
    None <-> empty, bool, int (32-bit where it fits, else a double), float,
    str, datetime.datetime <-> date, decimal.Decimal <-> currency, objects,
    tuples of rows <-> two-dimensional arrays from 1 (other tuples and lists:
    one-dimensional), ErrorValue <-> error values. Missing leaves an optional
    argument out; ByRef(v) passes v by reference and holds the new value in
    .value after the call.

Errors
    AutomationError, with the message the call convention gives and
    .hresult, .source, .description.

Events and threads
    WithEvents(obj, handler) calls handler.On<Event>(...) for each event;
    events arrive while the thread waits in a call or in pump(timeout). Calls
    let go of the GIL while they wait. An object belongs to the thread that
    received it: another thread's use of it raises AutomationError (the
    runtime's wrong-thread status). Importing the module initialises the
    importing thread's apartment; other threads call CoInitialize().)";

using Object = std::shared_ptr<RemoteObject>;

// How an application object is obtained; the module's three entry points differ only in which of
// these they pass.
enum class Attach { RunningElseNew, New, Running };

// Obtains the object with the GIL let go, since attaching to or starting a server may take long.
// An error is stored rather than raised on the spot, because raising a Python exception needs the
// GIL, which is back only when the inner block ends.
Object applicationObject(const std::string& progId, Attach attach, bool cacheIds) {
    releaseDeferred();
    // Converted before the GIL is let go, so the block below works on C++ data alone.
    const std::u16string name = com::utf16(progId);
    com::Variant object;
    std::optional<Failure> failure;
    {
        py::gil_scoped_release unlocked;
        try {
            if (attach == Attach::New) {
                object = automation::createOleObject(name);
            } else if (attach == Attach::Running) {
                object = automation::getActiveOleObject(name);
            } else {
                // Any automation error while attaching leads to a new object, not just the status
                // for "nothing is running". If starting one fails too, the outer handler reports
                // that second error and the first is dropped.
                try {
                    object = automation::getActiveOleObject(name);
                } catch (const automation::Error&) {
                    object = automation::createOleObject(name);
                }
            }
        } catch (const automation::Error& error) {
            // No object exists yet that could supply exception details, so that field stays empty.
            failure = Failure{error.what(), error.code(), std::nullopt};
        }
    }
    if (failure)
        raise(*failure);
    // The caller's cache choice is fixed here for the object.
    return RemoteObject::wrap(object, cacheIds);
}

void defineValues(py::module_& module) {
    // The value may be any Python object and is not checked when the holder is made. A caller who
    // wants the new value must keep the ByRef itself, because it is this holder's .value that
    // changes, not the variable it was built from.
    py::class_<ByReference>(module, "ByRef",
                            "An argument passed by reference: the call sends .value and leaves the "
                            "server's new value there.")
        .def(py::init([](py::object value) { return ByReference{std::move(value)}; }),
             py::arg("value") = py::none())
        .def_readwrite("value", &ByReference::value)
        .def("__repr__", [](const ByReference& reference) {
            return "quenlow.ByRef(" + py::repr(reference.value).cast<std::string>() + ")";
        });

    // The code crosses to Python as an unsigned 32-bit number and is a signed status inside, so a
    // failure code shows as 0x8... instead of a negative int. A Python int that is negative or
    // wider than 32 bits is turned away by pybind11 with a TypeError.
    py::class_<ErrorValue>(module, "ErrorValue",
                           "An automation value of the error kind, with its status code.")
        .def(py::init([](std::uint32_t code) { return ErrorValue{static_cast<com::HRESULT>(code)}; }),
             py::arg("code"))
        .def_property_readonly("code",
                               [](const ErrorValue& value) { return static_cast<std::uint32_t>(value.code); })
        .def("__eq__",
             [](const ErrorValue& value, py::handle other) {
                 // The type test comes first because the cast throws for other types; comparing
                 // with something else thus gives False, not an error.
                 return py::isinstance<ErrorValue>(other) && other.cast<ErrorValue&>().code == value.code;
             })
        .def("__hash__", [](const ErrorValue& value) { return std::hash<com::HRESULT>()(value.code); })
        .def("__repr__", [](const ErrorValue& value) {
            // The name depends on the code alone, so an ErrorValue built by hand with this code
            // prints as Missing and equals it.
            if (value.code == com::DISP_E_PARAMNOTFOUND)
                return std::string("quenlow.Missing");
            // The longest text takes 31 bytes: 21 characters up to and including "0x", 8 hex
            // digits, the closing parenthesis and the terminating zero.
            char text[48];
            std::snprintf(text, sizeof text, "quenlow.ErrorValue(0x%08X)", static_cast<unsigned>(value.code));
            return std::string(text);
        });
    // Must follow the class definition above, because py::cast can only convert a type that
    // pybind11 already knows.
    module.attr("Missing") = py::cast(ErrorValue{com::DISP_E_PARAMNOTFOUND});
}

// Publishes the status codes under their usual names, so a script can compare against
// quenlow.DISP_E_MEMBERNOTFOUND instead of a literal.
void defineStatusCodes(py::module_& module) {
    const std::pair<const char*, com::HRESULT> codes[] = {
        {"DISP_E_EXCEPTION", com::DISP_E_EXCEPTION},
        {"DISP_E_UNKNOWNNAME", com::DISP_E_UNKNOWNNAME},
        {"DISP_E_MEMBERNOTFOUND", com::DISP_E_MEMBERNOTFOUND},
        {"DISP_E_PARAMNOTFOUND", com::DISP_E_PARAMNOTFOUND},
        {"DISP_E_PARAMNOTOPTIONAL", com::DISP_E_PARAMNOTOPTIONAL},
        {"DISP_E_BADPARAMCOUNT", com::DISP_E_BADPARAMCOUNT},
        {"DISP_E_TYPEMISMATCH", com::DISP_E_TYPEMISMATCH},
        {"CO_E_CLASSSTRING", com::CO_E_CLASSSTRING},
        {"MK_E_UNAVAILABLE", com::MK_E_UNAVAILABLE},
        {"RPC_S_SERVER_UNAVAILABLE", com::RPC_S_SERVER_UNAVAILABLE},
        {"RPC_E_DISCONNECTED", com::RPC_E_DISCONNECTED},
        {"RPC_E_WRONG_THREAD", com::RPC_E_WRONG_THREAD},
    };
    // Cast to unsigned in the same way as ErrorValue.code, so the two compare equal in Python; a
    // signed value would come out negative and never match.
    for (const auto& [name, code] : codes)
        module.attr(name) = py::int_(static_cast<std::uint32_t>(code));
}

} // namespace

} // namespace python

// Runs once on import, on the importing thread. Process and thread setup comes first, then the
// Python types, then the functions that hand those types out.
PYBIND11_MODULE(quenlow, module) {
    using namespace python;
    module.doc() = moduleDocumentation;
    useRegistryOfThisTree();
    // Covers the importing thread only, because an apartment belongs to a thread. Any other thread
    // has to call the exported CoInitialize before it uses objects.
    com::CoInitialize();
    typelib::word::registerForTracing();
    typelib::excel::registerForTracing();

    // Types are defined before the functions below so that pybind11 can write their Python names,
    // such as AutomationObject, into the generated signatures; an unregistered type would appear
    // there under its C++ name.
    defineAutomationError(module);
    defineValues(module);
    defineStatusCodes(module);
    defineAutomationObject(module);
    defineBoundMember(module);
    defineEvents(module);

    // Prefers a running instance, so two calls with the same progid may reach the same server
    // object. A script that needs an instance of its own uses DispatchEx.
    module.def(
        "Dispatch",
        [](const std::string& progId, bool cacheIds) {
            return applicationObject(progId, Attach::RunningElseNew, cacheIds);
        },
        py::arg("progid"), py::arg("cache_ids") = true,
        "The running object registered under progid, else a new one.");
    module.def(
        "DispatchEx",
        [](const std::string& progId, bool cacheIds) {
            return applicationObject(progId, Attach::New, cacheIds);
        },
        py::arg("progid"), py::arg("cache_ids") = true, "A new object of the class registered under progid.");
    module.def(
        "GetActiveObject",
        [](const std::string& progId, bool cacheIds) {
            return applicationObject(progId, Attach::Running, cacheIds);
        },
        py::arg("progid"), py::arg("cache_ids") = true,
        "The running object registered under progid; AutomationError when none runs.");
    // Wrapped in a lambda that returns nothing, so Python sees None whatever the call gives back.
    module.def(
        "CoInitialize", [] { com::CoInitialize(); },
        "Initialises the calling thread's apartment (the importing thread's is initialised on import).");
    module.def("CoUninitialize", &com::CoUninitialize, "Ends one CoInitialize of the calling thread.");
}
