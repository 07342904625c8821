#pragma once

#include <QString>

class QWidget;

namespace servershared {

enum class UnsavedChoice { Save, Discard, Cancel };

// Asks the person, in a box titled `title` over `parent`, whether to save,
// discard or keep the unsaved changes that `question` names.
UnsavedChoice askSaveDiscardOrCancel(QWidget* parent, const QString& title, const QString& question);

} // namespace servershared
