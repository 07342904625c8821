/*
 * Declares the form together with the state its handlers share between clicks. The controls are
 * pointers filled in by the constructor, while the Word and Excel components are direct members
 * and so live exactly as long as the form.
 */
#pragma once

#include "oleserver/excel_application.h"
#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/bevel.h"
#include "platform/vcl/button.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/form.h"
#include "platform/vcl/image.h"
#include "platform/vcl/string_grid.h"

#include <QObject>

// The main window: every control in its place, one click handler per button.
// It holds nothing but its controls and its server components.
class TForm1 : public vcl::Form {
    Q_OBJECT

public:
    // Sets every control pointer below. None of them has an initialiser, so a control declared
    // here must also be created in the constructor.
    TForm1();

    vcl::Button* Button1;
    // Members are destroyed in reverse order of declaration, so WordDocument1 goes before
    // WordApplication1, the same order FormClose uses. Keep these two in this order.
    oleserver::WordApplication WordApplication1;
    oleserver::WordDocument WordDocument1;
    vcl::Button* Button2;
    vcl::Button* Button4;
    vcl::Button* Button5;
    vcl::Button* Button6;
    vcl::Button* Button7;
    vcl::Button* Button8;
    vcl::Button* Button9;
    vcl::Button* Button10;
    vcl::Bevel* Bevel2;
    vcl::Edit* Edit1;
    vcl::Image* Image1;
    vcl::Button* Button14;
    vcl::Bevel* Bevel3;
    vcl::Bevel* Bevel4;
    vcl::Button* Button11;
    vcl::StringGrid* StringGrid1;
    vcl::Button* Button13;
    vcl::Button* Button15;
    oleserver::ExcelApplication XLApp;

    void Button1Click(QObject* sender);
    // The handler answers through action, which is passed by reference.
    void FormClose(QObject* sender, vcl::CloseAction& action);
    void Button2Click(QObject* sender);
    void Button4Click(QObject* sender);
    void Button5Click(QObject* sender);
    void Button6Click(QObject* sender);
    void Button7Click(QObject* sender);
    void Button8Click(QObject* sender);
    void Button14Click(QObject* sender);
    void Button9Click(QObject* sender);
    void Button10Click(QObject* sender);
    void Button11Click(QObject* sender);
    void Button13Click(QObject* sender);
    void Button15Click(QObject* sender);
};
