/*
 * Builds the main window and ties each button to one scenario. The constructor makes the controls,
 * sets the tab order and only then connects the click and close handlers. A click handler holds no
 * logic of its own: it hands its scenario the server components and the controls it needs, and the
 * scenario does the work. Most Word handlers pass the same WordApplication1 and WordDocument1, so
 * a connection left by one click can still stand at the next, until FormClose drops both.
 */
#include "app/wdof.h"

#include "platform/vcl/events.h"
#include "scenarios/excel/grid_from_excel.h"
#include "scenarios/excel/sheet_to_excel.h"
#include "scenarios/word/document_statistics.h"
#include "scenarios/word/find_and_select_word.h"
#include "scenarios/word/launch_word.h"
#include "scenarios/word/new_document_by_late_binding.h"
#include "scenarios/word/open_document.h"
#include "scenarios/word/page_setup.h"
#include "scenarios/word/picture_in_frame.h"
#include "scenarios/word/picture_through_clipboard.h"
#include "scenarios/word/search_and_replace.h"
#include "scenarios/word/table_rows_and_columns.h"
#include "scenarios/word/text_ranges.h"

#include <QIcon>
#include <QPixmap>

namespace {
#include "app/quenlow_icon.xpm"

using Shape = vcl::Bevel::Shape;
} // namespace

// The two numbers are the width and height the layout below has to fit: the widest control,
// Bevel3, ends at 7 + 325 = 332 of 336, and the lowest buttons end at 416 + 20 = 436 of 443. A
// control added at the bottom needs a larger height here.
TForm1::TForm1() : vcl::Form(336, 443, "Quenlow") {
    setObjectName(QStringLiteral("Form1"));
    // A QPixmap can only be made once the Qt application object exists, so the form must not be
    // constructed before it.
    setWindowIcon(QIcon(QPixmap(quenlow_icon_xpm)));

    // The controls from top to bottom; positions and sizes in pixels at 96 dpi.
    Button11 = new vcl::Button(this, "Button11", {52, 13, 248, 20}, "Launch Word");
    Bevel4 = new vcl::Bevel(this, "Bevel4", {33, 39, 286, 7}, Shape::TopLine);
    Button1 = new vcl::Button(this, "Button1", {13, 46, 313, 20}, "Open document (Word Application)");
    Button2 = new vcl::Button(this, "Button2", {13, 72, 313, 20}, "New doc + table + save doc (OleVariant)");
    Button4 =
        new vcl::Button(this, "Button4", {13, 98, 313, 20}, "Search and Replace (X-Man to M_A_T_R_I_X)");
    Button5 = new vcl::Button(this, "Button5", {13, 124, 313, 20},
                              "Page Setup (PageWidth, PageHeight, Orientation, Margin)");
    Bevel2 = new vcl::Bevel(this, "Bevel2", {26, 150, 287, 7}, Shape::TopLine);
    Button6 = new vcl::Button(this, "Button6", {13, 156, 202, 20}, "Text (Range(a,b), between (a,b))");
    // At 24 pixels the edit is taller than the button beside it; it ends at 180, two pixels above
    // the next row at 182.
    Edit1 = new vcl::Edit(this, "Edit1", {228, 156, 98, 24}, "text between (a,b)");
    Button7 = new vcl::Button(this, "Button7", {13, 182, 313, 20}, "Search and select word \"Picture\"");
    Image1 = new vcl::Image(this, "Image1", {7, 208, 52, 27});
    // Image1 is handed to the two picture scenarios behind Button8 and Button14 and is not meant
    // to be seen in the window.
    Image1->setVisible(false);
    Button8 = new vcl::Button(this, "Button8", {13, 208, 150, 20}, "Pictures 1");
    Button14 = new vcl::Button(this, "Button14", {176, 208, 150, 20}, "Pictures 2 (Frames)");
    Button9 = new vcl::Button(this, "Button9", {13, 234, 313, 20}, "Statistics of document");
    Button10 = new vcl::Button(this, "Button10", {13, 260, 313, 20}, "Table (Rows and Columns)");
    Bevel3 = new vcl::Bevel(this, "Bevel3", {7, 286, 325, 7}, Shape::BottomLine);
    StringGrid1 = new vcl::StringGrid(this, "StringGrid1", {13, 306, 313, 104});
    StringGrid1->setGridColumnCount(5);
    StringGrid1->setGridRowCount(3);
    Button13 = new vcl::Button(this, "Button13", {13, 416, 150, 20}, "To Excel");
    Button15 = new vcl::Button(this, "Button15", {176, 416, 150, 20}, "From Excel");
    // Image1 lies under Button8; being hidden, it never shows.
    Image1->lower();

    // The server components WordApplication1, WordDocument1 and XLApp are
    // members: AutoConnect False, ConnectKind ckRunningOrNew, AutoQuit False,
    // none of them connected until a handler uses it.

    setTabOrder({Button1, Button2, Button4, Button5, Button6, Button7, Button8, Button9, Button10, Edit1,
                 Button14, Button11, StringGrid1, Button13, Button15});

    // The numbers in the names follow neither the positions nor an unbroken sequence (there is no
    // Button3 or Button12), so match each button to its handler by name. A button left out of this
    // list would show but do nothing.
    vcl::onClick(Button11, this, &TForm1::Button11Click);
    vcl::onClick(Button1, this, &TForm1::Button1Click);
    vcl::onClick(Button2, this, &TForm1::Button2Click);
    vcl::onClick(Button4, this, &TForm1::Button4Click);
    vcl::onClick(Button5, this, &TForm1::Button5Click);
    vcl::onClick(Button6, this, &TForm1::Button6Click);
    vcl::onClick(Button7, this, &TForm1::Button7Click);
    vcl::onClick(Button8, this, &TForm1::Button8Click);
    vcl::onClick(Button14, this, &TForm1::Button14Click);
    vcl::onClick(Button9, this, &TForm1::Button9Click);
    vcl::onClick(Button10, this, &TForm1::Button10Click);
    vcl::onClick(Button13, this, &TForm1::Button13Click);
    vcl::onClick(Button15, this, &TForm1::Button15Click);
    vcl::onClose(this, &TForm1::FormClose);
}

// The click handlers run the scenarios of scenarios/word and scenarios/excel.

void TForm1::Button1Click(QObject*) {
    scenarios::Button1Click(WordApplication1, WordDocument1);
}

// The document is let go before the application it was used with. XLApp is not touched here; it
// goes when the form itself is destroyed.
void TForm1::FormClose(QObject*, vcl::CloseAction& action) {
    // Word is let go of but not asked to quit: it keeps running as it is.
    WordDocument1.Disconnect();
    WordApplication1.Disconnect();
    action = vcl::CloseAction::Free;
}

void TForm1::Button2Click(QObject*) {
    // This scenario receives no component, so it neither uses nor changes the connections the form
    // holds.
    scenarios::Button2Click();
}

void TForm1::Button4Click(QObject*) {
    scenarios::Button4Click(WordApplication1, WordDocument1);
}

void TForm1::Button5Click(QObject*) {
    scenarios::Button5Click(WordApplication1, WordDocument1);
}

void TForm1::Button6Click(QObject*) {
    // The edit control itself is passed, not a copy of its text, so the scenario can work on it
    // directly.
    scenarios::Button6Click(WordApplication1, WordDocument1, *Edit1);
}

void TForm1::Button7Click(QObject*) {
    scenarios::Button7Click(WordApplication1, WordDocument1);
}

void TForm1::Button8Click(QObject*) {
    scenarios::Button8Click(WordApplication1, WordDocument1, *Image1);
}

void TForm1::Button14Click(QObject*) {
    scenarios::Button14Click(WordApplication1, WordDocument1, *Image1);
}

void TForm1::Button9Click(QObject*) {
    // The scenario is given the very button that was clicked; Button10Click does the same with its
    // own.
    scenarios::Button9Click(WordApplication1, WordDocument1, *Button9);
}

void TForm1::Button10Click(QObject*) {
    scenarios::Button10Click(WordApplication1, WordDocument1, *Button10);
}

void TForm1::Button11Click(QObject*) {
    // Only the application component is passed, since this scenario is given no document to work
    // with.
    scenarios::Button11Click(WordApplication1);
}

void TForm1::Button13Click(QObject*) {
    scenarios::Button13Click();
}

void TForm1::Button15Click(QObject*) {
    // This is the one handler that passes XLApp; Button13Click also belongs to Excel but is given
    // neither the component nor the grid.
    scenarios::Button15Click(XLApp, *StringGrid1);
}
