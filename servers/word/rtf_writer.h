#pragma once

#include <QByteArray>

namespace wordserver {

class DocumentModel;

// The document as RTF: text with its character formats, paragraphs, tables
// with their cell shading, bookmarks, frames, pictures (PNG or JPEG) and the
// page setup. Lengths go in twips, the twentieth of a point.
QByteArray writeRtf(const DocumentModel& model);

} // namespace wordserver
