#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "servers/word/application.h"
#include "servers/word/clipboard_source.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wordservertest {

using com::ComPtr;
using com::IDispatch;
using com::Variant;

// A failed call, with the description the server gave.
struct CallFailure : std::runtime_error {
    CallFailure(com::HRESULT status, const std::string& description)
        : std::runtime_error(description), status(status) {}
    com::HRESULT status;
};

// Calls by member name, as a client by name does: the name goes through
// GetIDsOfNames, arguments are given in their natural order.
Variant call(IDispatch* object, std::string_view member, std::vector<Variant> arguments = {});
Variant callNamed(IDispatch* object, std::string_view member,
                  std::vector<std::pair<std::string_view, Variant>> namedArguments);
Variant get(IDispatch* object, std::string_view member);
void put(IDispatch* object, std::string_view member, Variant value);
// The description of the failure a call leaves, or fails the test if the
// call succeeds.
std::string failureOf(IDispatch* object, std::string_view member, std::vector<Variant> arguments = {},
                      std::uint16_t flags = com::DISPATCH_METHOD);

ComPtr<IDispatch> object(const Variant& value);
ComPtr<IDispatch> getObject(IDispatch* object, std::string_view member);
ComPtr<IDispatch> callObject(IDispatch* object, std::string_view member, std::vector<Variant> arguments = {});
std::u16string text(const Variant& value);
std::u16string getText(IDispatch* object, std::string_view member);
std::int32_t getInteger(IDispatch* object, std::string_view member);
float getSingle(IDispatch* object, std::string_view member);

// The fifteen arguments of Documents.Open as the system passes them.
std::vector<Variant> openArguments(const QString& path);

// A clipboard that hands out what the test put on it.
class TestClipboard : public wordserver::ClipboardSource {
public:
    wordserver::ClipboardContent content() override { return content_; }
    void setImage(const QImage& image) { content_ = {image, {}}; }
    void setText(const QString& text) { content_ = {{}, text}; }
    void clear() { content_ = {}; }

private:
    wordserver::ClipboardContent content_;
};

// An application object with a clipboard and a folder of its own.
class WordTest : public ::testing::Test {
protected:
    WordTest();
    ~WordTest() override;

    IDispatch* application() const { return application_.get(); }
    ComPtr<IDispatch> activeDocument() const { return getObject(application(), "ActiveDocument"); }
    ComPtr<IDispatch> selection() const { return getObject(application(), "Selection"); }
    // A new empty document, active.
    ComPtr<IDispatch> newDocument();
    // A new document holding `content`, typed at its start.
    ComPtr<IDispatch> documentWith(const std::u16string& content);
    ComPtr<IDispatch> open(const QString& path);
    ComPtr<IDispatch> range(IDispatch* document, int start, int end);
    std::u16string documentText(IDispatch* document);
    QString folder() const { return folder_.path(); }
    QString writeFile(const QString& name, const QByteArray& content);

    ComPtr<wordserver::Application> application_;
    TestClipboard clipboard_;
    QTemporaryDir folder_;
};

QString samplePath(const char* name);
QString fixturePath(const char* name);
QImage testImage(int width, int height);

} // namespace wordservertest
