#pragma once

#include <QTextEdit>

namespace wordprogram {

// The editor a document's window shows: the document's own engine, laid
// out at the width of its page's text area. What a person pastes from the
// clipboard goes through Word's paste, so that a picture becomes a picture
// of the document; the editor only says that it was asked.
class PageEditor final : public QTextEdit {
    Q_OBJECT

public:
    explicit PageEditor(QWidget* parent = nullptr);

    // The width the text is laid out at, in points.
    void setTextWidth(double points);

signals:
    void pasteRequested();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace wordprogram
