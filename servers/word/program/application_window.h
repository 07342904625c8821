#pragma once

#include <QMainWindow>

namespace wordprogram {

class WindowActions;

// What a visible Word shows when no document is open: one empty window
// with the program's name, from which a person opens a document or ends
// the program.
class ApplicationWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit ApplicationWindow(WindowActions& actions);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowActions& actions_;
};

} // namespace wordprogram
