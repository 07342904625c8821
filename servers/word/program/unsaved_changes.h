#pragma once

#include "servers/shared/unsaved_question.h"

#include <QString>

class QWidget;

namespace wordserver {
class Document;
}

namespace wordprogram {

using servershared::UnsavedChoice;

// Asks the person what becomes of a document's unsaved changes before it
// closes, as word processors do.
UnsavedChoice askAboutUnsavedChanges(QWidget* parent, const QString& documentName);

// Saves the document to its file, or to one the person names when it has
// none. False when the person cancelled or the save failed (which the
// person has then been told).
bool saveForPerson(wordserver::Document& document, QWidget* parent);
// Saves the document to a file the person names.
bool saveAsForPerson(wordserver::Document& document, QWidget* parent);

} // namespace wordprogram
