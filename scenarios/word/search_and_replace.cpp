/*
 * Opens a document, replaces text in it with a single find call and shows Word afterwards, so the
 * change is already made when the window appears.
 */
#include "scenarios/word/search_and_replace.h"

#include "oleserver/omitted_argument.h"
#include "platform/typelib/word_library.h"
#include "word/application.h"
#include "word/open_sample_document.h"

namespace scenarios {

void Button4Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1) {
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "3.doc");

    com::Variant FindText = u"X-Man";
    com::Variant ReplaceWith = u"M_A_T_R_I_X";
    com::Variant Replace = typelib::word::constants::wdReplaceOne;
    // Never assigned: the empty value, for every other position.
    com::Variant EmptyValue;

    // With both bounds omitted the range covers the document's main text, and the search does not
    // depend on the selection.
    const word::Range whole =
        word::document(WordDocument1).Range(oleserver::omittedArgument, oleserver::omittedArgument);
    const word::Find find = whole.Find();
    // The arguments go by position: the text to find is the first, the replacement the tenth and
    // the replace mode the eleventh of fifteen. Moving one changes its meaning.
    find.Execute(FindText, EmptyValue, EmptyValue, EmptyValue, EmptyValue, EmptyValue, EmptyValue, EmptyValue,
                 EmptyValue, ReplaceWith, Replace, EmptyValue, EmptyValue, EmptyValue, EmptyValue);

    word::application(WordApplication1).setVisible(true);
}

} // namespace scenarios
