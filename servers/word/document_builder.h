#pragma once

#include "servers/word/frame_editing.h"
#include "servers/word/rtf_content.h"

#include <QTextCursor>
#include <map>
#include <optional>
#include <vector>

class QTextFrame;

namespace wordserver {

class DocumentModel;

// Builds a document from the paragraphs, tables and frames a reader hands
// it, in order, so that they stand as the object model's own edits would
// have left them: one paragraph end between paragraphs, none after the last
// one of a frame or of the document, a table or a frame after the paragraph
// before it.
class DocumentBuilder {
public:
    explicit DocumentBuilder(DocumentModel& model);

    void paragraph(const ReadParagraph& paragraph);
    void table(const ReadTable& table);
    // Marks the bookmarks found; call once everything is built.
    void finish();

private:
    void breakIfNeeded();
    void leaveFrame();
    void items(const std::vector<ContentItem>& items);

    DocumentModel& model_;
    QTextCursor cursor_;
    bool needsBreak_ = false;
    QTextFrame* frame_ = nullptr;
    std::optional<FrameSettings> frameSettings_;
    std::map<QString, int> openBookmarks_;
    std::vector<std::tuple<QString, int, int>> bookmarks_;
};

} // namespace wordserver
