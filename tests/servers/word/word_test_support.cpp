/*
 * Lets the tests talk to the word server as a late-bound client does, by member name through
 * IDispatch. The helpers call, callNamed, get and put lay out the arguments and pass them to
 * invoke, which looks up the ids, makes the call and turns a failed status into a CallFailure.
 * Typed readers such as getText and getInteger build on these and throw when the result has the
 * wrong type. The WordTest fixture owns one application for each test and offers shortcuts for
 * making, opening and reading documents.
 */
#include "word_test_support.h"

#include "platform/com/coercion.h"
#include "platform/com/text.h"

#include <QFile>
#include <QGuiApplication>

namespace wordservertest {

namespace {

// The document engine lays text out, which needs the GUI application.
class GuiEnvironment : public ::testing::Environment {
public:
    // Qt keeps references to argc and argv for as long as the application object lives, so they
    // are static and not locals of this method.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "word_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QGuiApplication(argc, argv);
    }
    void TearDown() override {
        delete application_;
        application_ = nullptr;
    }

private:
    QGuiApplication* application_ = nullptr;
};

// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Expects params.args last-first already, but namedNames in natural order. A null object is
// reported as a CallFailure, so a test fails with a message instead of crashing.
Variant invoke(IDispatch* object, std::string_view member, std::uint16_t flags, com::DispParams params,
               std::vector<std::u16string> namedNames = {}) {
    if (!object)
        throw CallFailure(com::E_POINTER, "no object to call " + std::string(member) + " on");
    // The member's name comes first and its argument names follow, because GetIDsOfNames resolves
    // argument names only together with their member.
    std::vector<std::u16string> names{com::utf16(member)};
    for (auto& named : namedNames)
        names.push_back(named);
    std::vector<com::DispId> ids(names.size());
    com::HRESULT status = object->GetIDsOfNames(com::IID_NULL, names, 0, ids);
    if (com::failed(status))
        throw CallFailure(status, "unknown name " + std::string(member));
    // Prepending turns the ids round to match the arguments: for the names Unit, Count the values
    // lie as Count, Unit, and the ids end up as Count, Unit too.
    for (std::size_t i = 1; i < ids.size(); ++i)
        params.namedIds.insert(params.namedIds.begin(), ids[i]);
    Variant result;
    com::ExcepInfo failure;
    status = object->Invoke(ids[0], com::IID_NULL, 0, flags, params, &result, &failure, nullptr);
    // DISP_E_EXCEPTION only says that details were filled in, so the real code is taken from
    // there. Other failures carry their code in the status itself.
    if (com::failed(status))
        throw CallFailure(status == com::DISP_E_EXCEPTION ? failure.scode : status,
                          com::utf8(failure.description));
    return result;
}

} // namespace

// IDispatch takes positional arguments last-first, hence the reverse iterators. Without arguments
// the call may also be answered by a property, since a client's syntax often cannot tell the two
// apart.
Variant call(IDispatch* object, std::string_view member, std::vector<Variant> arguments) {
    com::DispParams params;
    params.args.assign(arguments.rbegin(), arguments.rend());
    return invoke(object, member, com::DISPATCH_METHOD | (arguments.empty() ? com::DISPATCH_PROPERTYGET : 0),
                  std::move(params));
}

Variant callNamed(IDispatch* object, std::string_view member,
                  std::vector<std::pair<std::string_view, Variant>> namedArguments) {
    // Named arguments go last-first, as the call convention by name lays
    // them out, with their names in the same order.
    com::DispParams params;
    std::vector<std::u16string> names;
    for (auto named = namedArguments.rbegin(); named != namedArguments.rend(); ++named) {
        params.args.push_back(named->second);
        names.push_back(com::utf16(named->first));
    }
    // invoke prepends each id, so hand the names in natural order.
    std::reverse(names.begin(), names.end());
    return invoke(object, member, com::DISPATCH_METHOD, std::move(params), std::move(names));
}

Variant get(IDispatch* object, std::string_view member) {
    return invoke(object, member, com::DISPATCH_PROPERTYGET, {});
}

void put(IDispatch* object, std::string_view member, Variant value) {
    com::DispParams params;
    params.args.push_back(std::move(value));
    // An assignment must label its new value with this reserved id, which is how the receiver
    // tells it from an ordinary argument.
    params.namedIds.push_back(com::DISPID_PROPERTYPUT);
    invoke(object, member, value.isObject() ? com::DISPATCH_PROPERTYPUTREF : com::DISPATCH_PROPERTYPUT,
           std::move(params));
}

// For a property assignment the first argument is the value, so there must be at least one. An
// exception other than CallFailure passes through.
std::string failureOf(IDispatch* object, std::string_view member, std::vector<Variant> arguments,
                      std::uint16_t flags) {
    try {
        if (flags == com::DISPATCH_PROPERTYPUT)
            put(object, member, arguments.front());
        else
            call(object, member, std::move(arguments));
    } catch (const CallFailure& failure) {
        return failure.what();
    }
    // An unexpected success is recorded without ending the test, and the empty text returned then
    // fails the caller's search for a message as well.
    ADD_FAILURE() << member << " succeeded where it should have failed";
    return {};
}

// Refuses a null object as well as another type, so the pointer handed on can be used without a
// check.
ComPtr<IDispatch> object(const Variant& value) {
    if (value.type() != com::VarType::Dispatch || !value.dispatch())
        throw CallFailure(com::DISP_E_TYPEMISMATCH, "not an object");
    return ComPtr<IDispatch>(value.dispatch());
}

ComPtr<IDispatch> getObject(IDispatch* target, std::string_view member) {
    return object(get(target, member));
}

ComPtr<IDispatch> callObject(IDispatch* target, std::string_view member, std::vector<Variant> arguments) {
    return object(call(target, member, std::move(arguments)));
}

std::u16string text(const Variant& value) {
    if (value.type() != com::VarType::BStr)
        throw CallFailure(com::DISP_E_TYPEMISMATCH, "not a string");
    return value.string();
}

std::u16string getText(IDispatch* target, std::string_view member) {
    return text(get(target, member));
}

// Accepts whatever changeType can turn into a 32-bit integer, so the width in which the server
// returns a number does not matter.
std::int32_t getInteger(IDispatch* target, std::string_view member) {
    Variant value = get(target, member);
    Variant converted;
    if (com::failed(com::changeType(value, com::VarType::I4, converted)))
        throw CallFailure(com::DISP_E_TYPEMISMATCH, std::string(member) + " is not a number");
    return converted.i4();
}

// Unlike getInteger this converts nothing: a double with the right value fails, because the type
// itself is under test.
float getSingle(IDispatch* target, std::string_view member) {
    Variant value = get(target, member);
    if (value.type() != com::VarType::R4)
        throw CallFailure(com::DISP_E_TYPEMISMATCH,
                          std::string(member) + " is not a single-precision number");
    return value.r4();
}

// Fills all 15 positions of Documents.Open in order. Counted from 0, position 6 is Revert and gets
// false, position 9 is Format and gets 0, and the last five are default Variants.
std::vector<Variant> openArguments(const QString& path) {
    return {Variant(path.toStdU16String()),
            Variant(false),
            Variant(false),
            Variant(false),
            Variant(u""),
            Variant(u""),
            Variant(false),
            Variant(u""),
            Variant(u""),
            Variant(std::int32_t{0}),
            Variant(),
            Variant(),
            Variant(),
            Variant(),
            Variant()};
}

WordTest::WordTest() : application_(com::makeObject<wordserver::Application>()) {
    application_->setClipboard(&clipboard_);
}

// The body runs before any member is destroyed, so the clipboard lent to the application still
// exists while it quits.
WordTest::~WordTest() {
    application_->quitApplication(false);
}

ComPtr<IDispatch> WordTest::newDocument() {
    return callObject(getObject(application(), "Documents").get(), "Add");
}

// Types through the application's selection, not through the document, and so relies on the new
// document being the active one.
ComPtr<IDispatch> WordTest::documentWith(const std::u16string& content) {
    ComPtr<IDispatch> document = newDocument();
    call(selection().get(), "TypeText", {Variant(content)});
    return document;
}

ComPtr<IDispatch> WordTest::open(const QString& path) {
    return callObject(getObject(application(), "Documents").get(), "Open", openArguments(path));
}

ComPtr<IDispatch> WordTest::range(IDispatch* document, int start, int end) {
    // The references passed below point at these two locals, which therefore have to live until
    // the call returns.
    Variant first(start);
    Variant last(end);
    return callObject(document, "Range", {Variant::byRef(&first), Variant::byRef(&last)});
}

// Leaving out both bounds asks for the range of the whole document.
std::u16string WordTest::documentText(IDispatch* document) {
    return getText(callObject(document, "Range", {Variant::missing(), Variant::missing()}).get(), "Text");
}

QString WordTest::writeFile(const QString& name, const QByteArray& content) {
    QString path = folder_.filePath(name);
    QFile file(path);
    // A short write counts as a failure too, so no test goes on with half a file. The file is
    // closed when this function returns, before a caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write the test file " + path.toStdString());
    return path;
}

QString samplePath(const char* name) {
    // The directory macro is joined to the slash at compile time and so has to be defined as a
    // string literal.
    return QStringLiteral(QUENLOW_SAMPLES_DIR "/") + QString::fromUtf8(name);
}

QString fixturePath(const char* name) {
    return QStringLiteral(QUENLOW_WORD_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

QImage testImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels; one flat colour makes the picture the same in each run.
    image.fill(QColor(40, 120, 200));
    return image;
}

} // namespace wordservertest
