#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace wordprogram {

// What a document's status bar tells: the page the cursor is on of the
// document's pages, and how many words the document holds.
class DocumentStatus final : public QObject {
    Q_OBJECT

public:
    explicit DocumentStatus(QStatusBar& bar);

    void show(int page, int pages, int words);
    void clear();

    QString pageText() const;
    QString wordsText() const;

private:
    QLabel* page_;
    QLabel* words_;
};

} // namespace wordprogram
