/*
 * Opens the sample document, shows Word, has Word do four separate counts and joins the results
 * into one button caption. The counts are asked of the document reached through WordDocument1, so
 * the opening has to come first.
 */
#include "scenarios/word/document_statistics.h"

#include "oleserver/omitted_argument.h"
#include "platform/typelib/word_library.h"
#include "word/application.h"
#include "word/open_sample_document.h"

#include <string>

namespace scenarios {

void Button9Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                  vcl::Button& Button9) {
    namespace constants = typelib::word::constants;
    using oleserver::omittedArgument;

    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "opit.doc");
    word::application(WordApplication1).setVisible(true);

    // Each count is a call of its own into Word, and the caption is touched after the last one, so
    // an exception from any of them leaves the old caption standing.
    const std::int32_t words =
        word::document(WordDocument1).ComputeStatistics(constants::wdStatisticWords, omittedArgument);
    const std::int32_t characters =
        word::document(WordDocument1).ComputeStatistics(constants::wdStatisticCharacters, omittedArgument);
    const std::int32_t charactersWithSpaces =
        word::document(WordDocument1)
            .ComputeStatistics(constants::wdStatisticCharactersWithSpaces, omittedArgument);
    const std::int32_t pages =
        word::document(WordDocument1).ComputeStatistics(constants::wdStatisticPages, omittedArgument);

    // The old caption is replaced whole, so repeated clicks do not pile up text. Counts of 3, 12,
    // 14 and 1 give "Words: 3, Znaki: 12, Znaki with _: 14, Pages: 1".
    Button9.setCaption("Words: " + std::to_string(words) + ", Znaki: " + std::to_string(characters) +
                       ", Znaki with _: " + std::to_string(charactersWithSpaces) +
                       ", Pages: " + std::to_string(pages));
}

} // namespace scenarios
