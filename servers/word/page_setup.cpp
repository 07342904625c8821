/*
 * Serves a document's page size, margins and orientation to automation clients, reading and
 * writing the PageSettings of the document's model. Getters read the model afresh through
 * settings(). The six length putters share change(), which checks the value, alters one field of a
 * copy and hands the whole copy back; putOrientation follows the same pattern but may also swap
 * width and height.
 */
#include "servers/word/page_setup.h"

#include "platform/typelib/word_library.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/page_settings.h"

#include <cmath>
#include <utility>

namespace wordserver {

namespace {
// In points. The refusal text in change() spells this limit out as "1", so the two must be altered
// together.
constexpr double smallestPage = 1.0;
} // namespace

PageSetup::PageSetup(com::ComPtr<Document> document)
    : DispatchObject(typelib::word::pageSetup), document_(std::move(document)) {}

PageSetup::~PageSetup() = default;

std::span<const PageSetup::Binding> PageSetup::bindings() {
    using typelib::word::pageSetup;
    static const Binding table[] = {
        {com::memberId(pageSetup, "PageWidth"), &PageSetup::pageWidth, &PageSetup::putPageWidth},
        {com::memberId(pageSetup, "PageHeight"), &PageSetup::pageHeight, &PageSetup::putPageHeight},
        {com::memberId(pageSetup, "Orientation"), &PageSetup::orientation, &PageSetup::putOrientation},
        {com::memberId(pageSetup, "TopMargin"), &PageSetup::topMargin, &PageSetup::putTopMargin},
        {com::memberId(pageSetup, "BottomMargin"), &PageSetup::bottomMargin, &PageSetup::putBottomMargin},
        {com::memberId(pageSetup, "LeftMargin"), &PageSetup::leftMargin, &PageSetup::putLeftMargin},
        {com::memberId(pageSetup, "RightMargin"), &PageSetup::rightMargin, &PageSetup::putRightMargin},
    };
    return table;
}

// The reference is to the model's own settings, so writers copy before they alter anything.
const PageSettings& PageSetup::settings() const {
    return document_->model().pageSettings();
}

// The pointer to member picks the field to write, and isPageSize picks the lower limit: a margin
// may be 0, a page side may not. Margins are not measured against the page here; PageLayout::of
// keeps a smallest text area when they exceed it.
void PageSetup::change(com::Arguments& arguments, double PageSettings::*length, bool isPageSize) {
    const double value = arguments.putSingle();
    const double smallest = isPageSize ? smallestPage : 0.0;
    // NaN needs the isfinite test, since both comparisons are false for it. The limits themselves
    // are accepted: 1584 passes, 1584.5 is refused. The steps below rely on fail() leaving the
    // function.
    if (!std::isfinite(value) || value < smallest || value > largestLength)
        arguments.fail(com::E_INVALIDARG, "was given " + std::to_string(value) + " points; it takes " +
                                              (isPageSize ? "1" : "0") + " to " +
                                              std::to_string(int(largestLength)) + " points (22 inches)");
    // The model takes its settings as a whole, so the other six fields must be carried over from
    // the current ones.
    PageSettings changed = settings();
    changed.*length = value;
    document_->model().setPageSettings(changed);
}

com::Variant PageSetup::pageWidth(com::Arguments&) {
    return singleValue(settings().pageWidth);
}
void PageSetup::putPageWidth(com::Arguments& arguments) {
    change(arguments, &PageSettings::pageWidth, true);
}
com::Variant PageSetup::pageHeight(com::Arguments&) {
    return singleValue(settings().pageHeight);
}
void PageSetup::putPageHeight(com::Arguments& arguments) {
    change(arguments, &PageSettings::pageHeight, true);
}
com::Variant PageSetup::topMargin(com::Arguments&) {
    return singleValue(settings().topMargin);
}
void PageSetup::putTopMargin(com::Arguments& arguments) {
    change(arguments, &PageSettings::topMargin, false);
}
com::Variant PageSetup::bottomMargin(com::Arguments&) {
    return singleValue(settings().bottomMargin);
}
void PageSetup::putBottomMargin(com::Arguments& arguments) {
    change(arguments, &PageSettings::bottomMargin, false);
}
com::Variant PageSetup::leftMargin(com::Arguments&) {
    return singleValue(settings().leftMargin);
}
void PageSetup::putLeftMargin(com::Arguments& arguments) {
    change(arguments, &PageSettings::leftMargin, false);
}
com::Variant PageSetup::rightMargin(com::Arguments&) {
    return singleValue(settings().rightMargin);
}
void PageSetup::putRightMargin(com::Arguments& arguments) {
    change(arguments, &PageSettings::rightMargin, false);
}

com::Variant PageSetup::orientation(com::Arguments&) {
    return com::Variant(settings().orientation);
}

// Margins stay with their named sides when the sheet turns; only width and height change places.
// The length putters never touch the orientation, so the stored value and the sheet's shape can
// differ until this is called.
void PageSetup::putOrientation(com::Arguments& arguments) {
    using namespace typelib::word::constants;
    const int orientation = arguments.putInteger();
    if (orientation != wdOrientPortrait && orientation != wdOrientLandscape)
        arguments.fail(com::E_INVALIDARG, "was given " + std::to_string(orientation) +
                                              "; it takes 0 (portrait) or 1 (landscape)");
    PageSettings changed = settings();
    changed.orientation = orientation;
    // A sheet turns only when its shape does not already suit the orientation.
    const bool wide = changed.pageWidth > changed.pageHeight;
    // A square sheet is neither wide nor tall and never swaps. From 595.3 by 841.9, landscape
    // gives 841.9 by 595.3; asking for landscape again finds the sheet wide and leaves it, so
    // repeated puts do not turn it back.
    const bool tall = changed.pageHeight > changed.pageWidth;
    if ((orientation == wdOrientLandscape && tall) || (orientation == wdOrientPortrait && wide))
        std::swap(changed.pageWidth, changed.pageHeight);
    document_->model().setPageSettings(changed);
}

} // namespace wordserver
