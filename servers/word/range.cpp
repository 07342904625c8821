/*
 * Serves the automation object for a span of a document: the bindings table maps member ids to
 * handlers that read or change the text, the selection or the span itself. The bounds are kept in
 * a TrackedSpan against the document's positions, so handlers read them afresh through
 * startPosition and endPosition on each call. Those accessors go through model() first, which
 * makes a call on a closed document fail before any position is used. The free functions turn
 * caller arguments into plain bounds and a collapse direction.
 */
#include "servers/word/range.h"

#include "platform/com/coercion.h"
#include "platform/typelib/word_library.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/find.h"
#include "servers/word/font.h"

namespace wordserver {

Range::Range(com::ComPtr<Document> document, int start, int end)
    : DispatchObject(typelib::word::range), document_(std::move(document)),
      bounds_(document_->positions(), start, end) {}

// The span is released here while document_ is still held, since members are destroyed only after
// this body has run.
Range::~Range() {
    bounds_.release(document_->positions());
}

std::span<const Range::Binding> Range::bindings() {
    using typelib::word::range;
    // Built once, on the first call. Text, Start and End carry a second handler for assignment;
    // the other members have one handler.
    static const Binding table[] = {
        {com::memberId(range, "Text"), &Range::text, &Range::putText},
        {com::memberId(range, "Start"), &Range::start, &Range::putStart},
        {com::memberId(range, "End"), &Range::end, &Range::putEnd},
        {com::memberId(range, "Find"), &Range::find},
        {com::memberId(range, "Font"), &Range::font},
        {com::memberId(range, "Select"), &Range::select},
        {com::memberId(range, "InsertAfter"), &Range::insertAfter},
        {com::memberId(range, "InsertBefore"), &Range::insertBefore},
        {com::memberId(range, "Collapse"), &Range::collapse},
    };
    return table;
}

DocumentModel& Range::model() const {
    return document_->model();
}

int Range::startPosition() const {
    // Called for its failure on a closed document; the returned model is not needed. endPosition
    // and setBounds do the same.
    model();
    return bounds_.start(document_->positions());
}

int Range::endPosition() const {
    model();
    return bounds_.end(document_->positions());
}

void Range::setBounds(int start, int end) {
    model();
    bounds_.set(document_->positions(), start, end);
}

com::Variant Range::text(com::Arguments&) {
    return com::Variant(model().text(startPosition(), endPosition(), document_->positions()));
}

void Range::putText(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int start = startPosition();
    // replaceText returns where the new text ends. The bounds are then set outright, so the range
    // covers the new text however the edit moved its tracked ends.
    const int end = content.replaceText(start, endPosition(), toQString(arguments.putText()),
                                        content.formatBefore(start));
    bounds_.set(document_->positions(), start, end);
}

com::Variant Range::start(com::Arguments&) {
    return com::Variant(startPosition());
}

void Range::putStart(com::Arguments& arguments) {
    const int start = model().clamp(arguments.putInteger());
    // A start past the end pulls the end along: on 5 to 10, a start of 12 gives 12 to 12.
    setBounds(start, std::max(start, endPosition()));
}

com::Variant Range::end(com::Arguments&) {
    return com::Variant(endPosition());
}

void Range::putEnd(com::Arguments& arguments) {
    const int end = model().clamp(arguments.putInteger());
    // The mirror of putStart: on 5 to 10, an end of 3 gives 3 to 3.
    setBounds(std::min(startPosition(), end), end);
}

com::Variant Range::find(com::Arguments&) {
    model();
    return objectValue(com::makeObject<Find>(com::ComPtr<Range>(this)));
}

com::Variant Range::font(com::Arguments&) {
    model();
    return objectValue(com::makeObject<Font>(document_, com::ComPtr<Range>(this)));
}

com::Variant Range::select(com::Arguments&) {
    model().select(startPosition(), endPosition());
    return {};
}

com::Variant Range::insertAfter(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int start = startPosition();
    const int end = endPosition();
    // Both ends were read before this edit, which can move the tracked ones. The start is put back
    // and the end grows over the new text.
    const int after = content.insertText(end, toQString(arguments.text(0)), content.formatBefore(end));
    bounds_.set(document_->positions(), start, after);
    return {};
}

com::Variant Range::insertBefore(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int start = startPosition();
    const int end = endPosition();
    // insertText returns the position after the new text, so subtracting start gives its length:
    // three characters put before 4 to 9 return 7, and the range becomes 4 to 12.
    const int inserted =
        content.insertText(start, toQString(arguments.text(0)), content.formatBefore(start)) - start;
    bounds_.set(document_->positions(), start, end + inserted);
    return {};
}

RangeBounds rangeArgument(const com::Arguments& arguments, std::size_t index,
                          const com::ComPtr<Document>& document) {
    com::ComPtr<com::IDispatch> object = arguments.object(index);
    if (auto* range = dynamic_cast<Range*>(object.get())) {
        if (range->document() != document)
            arguments.fail(com::E_INVALIDARG, "was given a range of another document");
        return {range->startPosition(), range->endPosition()};
    }
    auto read = [&](com::DispId id, const char* member) {
        com::Variant value;
        com::ExcepInfo failure;
        // A failed call and a value that does not convert to a 32-bit integer end in the same
        // error, which names the property asked for.
        com::HRESULT status =
            object->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, {}, &value, &failure, nullptr);
        com::Variant position;
        if (com::failed(status) || com::failed(com::changeType(value, com::VarType::I4, position)))
            arguments.fail(com::E_INVALIDARG,
                           "needs a range; the object given has no " + std::string(member));
        return position.i4();
    };
    const int start = read(com::memberId(typelib::word::range, "Start"), "Start");
    const int end = read(com::memberId(typelib::word::range, "End"), "End");
    return {start, end};
}

int collapseDirection(const com::Arguments& arguments, std::size_t index) {
    using namespace typelib::word::constants;
    const int direction = arguments.integer(index, wdCollapseStart);
    if (direction != wdCollapseStart && direction != wdCollapseEnd)
        arguments.fail(com::E_INVALIDARG, "was given Direction " + std::to_string(direction) +
                                              "; it takes 1 (to the start) or 0 (to the end)");
    return direction;
}

com::Variant Range::collapse(com::Arguments& arguments) {
    const int position = collapseDirection(arguments, 0) == typelib::word::constants::wdCollapseStart
                             ? startPosition()
                             : endPosition();
    setBounds(position, position);
    return {};
}

} // namespace wordserver
