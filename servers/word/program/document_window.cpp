#include "servers/word/program/document_window.h"

#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/program/document_status.h"
#include "servers/word/program/edit_menus.h"
#include "servers/word/program/file_menu.h"
#include "servers/word/program/page_editor.h"
#include "servers/word/program/window_actions.h"
#include "servers/word/statistics.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace wordprogram {

QString programName() {
    return QStringLiteral("Microsoft Word");
}

QString documentWindowTitle(const QString& documentName) {
    return QStringLiteral("%1[*] - %2").arg(documentName, programName());
}

DocumentWindow::DocumentWindow(com::ComPtr<wordserver::Document> document, WindowActions& actions)
    : document_(std::move(document)), model_(&document_->model()), actions_(actions),
      editor_(new PageEditor(this)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    model_->layOut();
    editor_->setDocument(&model_->engine());
    setCentralWidget(editor_);
    addFileMenu(*this, actions_, document_.get());
    addEditMenus(*this, *editor_);
    status_ = new DocumentStatus(*statusBar());
    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, &DocumentWindow::showStatus);

    connect(editor_, &PageEditor::cursorPositionChanged, this, &DocumentWindow::editorCursorMoved);
    connect(editor_, &PageEditor::selectionChanged, this, &DocumentWindow::editorCursorMoved);
    connect(editor_, &PageEditor::pasteRequested, this, [this] { actions_.pasteInto(*document_); });
    connect(&model_->engine(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(&model_->engine(), &QTextDocument::contentsChanged, this, [this] {
        if (!following_ && model_)
            actions_.documentEditedByPerson(*document_);
    });
    connect(model_, &wordserver::DocumentModel::pageSettingsChanged, this, &DocumentWindow::showPage);
    connect(editor_, &PageEditor::layoutChanged, this, &DocumentWindow::showStatusSoon);
    connect(editor_, &PageEditor::cursorPositionChanged, this, &DocumentWindow::showStatusSoon);

    showPage();
    showTitle();
    followWord();
}

DocumentWindow::~DocumentWindow() {
    detach();
}

void DocumentWindow::detach() {
    if (!model_)
        return;
    disconnect(model_, nullptr, this, nullptr);
    disconnect(&model_->engine(), nullptr, this, nullptr);
    // The editor gets an empty engine of its own in place of the document's.
    following_ = true;
    editor_->setDocument(nullptr);
    following_ = false;
    model_ = nullptr;
    statusTimer_.stop();
    status_->clear();
}

void DocumentWindow::followWord() {
    if (!model_)
        return;
    showTitle();
    const int start = model_->selectionStart();
    const int end = model_->selectionEnd();
    QTextCursor shown = editor_->textCursor();
    if (shown.selectionStart() == start && shown.selectionEnd() == end)
        return;
    QTextCursor cursor(&model_->engine());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    following_ = true;
    editor_->setTextCursor(cursor);
    editor_->ensureCursorVisible();
    following_ = false;
}

void DocumentWindow::showTitle() {
    setWindowTitle(documentWindowTitle(model_->name()));
    setWindowModified(!model_->isSaved());
}

void DocumentWindow::showPage() {
    editor_->setPage(model_->pageSettings());
    showStatus();
}

// A change of the text reaches the status bar once the engine has settled,
// not once for every step of an edit, and on a large document no more often
// than its cost allows.
void DocumentWindow::showStatusSoon() {
    if (statusTimer_.isActive() || !model_)
        return;
    // A status made within a frame's time is shown as soon as the engine
    // has settled.
    constexpr qint64 frame = 16;
    statusTimer_.start(statusCost_ < frame ? 0 : int(std::min<qint64>(10 * statusCost_, 5000)));
}

// The page count is the one of the complete layout, which the status waits
// for rather than finish it at once: the editor tells when the layout
// changes.
void DocumentWindow::showStatus() {
    statusTimer_.stop();
    if (!model_ || !editor_->isLaidOut())
        return;
    QElapsedTimer cost;
    cost.start();
    status_->show(editor_->cursorPage() + 1, model_->pageCount(),
                  wordserver::computeStatistic(*model_, wordserver::Statistic::Words));
    statusCost_ = cost.elapsed();
}

// What the person does to the editor's cursor is Word's selection; while a
// call is served, the cursor only moves with the text that Word changes.
void DocumentWindow::editorCursorMoved() {
    if (following_ || !model_ || actions_.isServingCall())
        return;
    const QTextCursor cursor = editor_->textCursor();
    if (cursor.selectionStart() != model_->selectionStart() ||
        cursor.selectionEnd() != model_->selectionEnd())
        model_->select(cursor.selectionStart(), cursor.selectionEnd());
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // The program decides, and may ask first; the window goes when the
    // document closes.
    event->ignore();
    actions_.closeWindow(*this, model_ ? document_.get() : nullptr);
}

void DocumentWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && model_ && !actions_.isServingCall())
        actions_.documentActivated(*document_);
}

} // namespace wordprogram
