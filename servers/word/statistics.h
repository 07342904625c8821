#pragma once

namespace wordserver {

class DocumentModel;

// The counts a document reports: words (0), lines (1), pages (2),
// characters (3), paragraphs (4), characters with spaces (5). Paragraph,
// cell and frame marks count as white space and never as characters; a
// picture counts as no character at all. Lines and pages come from laying
// the document out on its page setup.
enum class Statistic {
    Words = 0,
    Lines = 1,
    Pages = 2,
    Characters = 3,
    Paragraphs = 4,
    CharactersWithSpaces = 5
};

int computeStatistic(const DocumentModel& model, Statistic statistic);

} // namespace wordserver
