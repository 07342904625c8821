#pragma once

#include "platform/vcl/form.h"

#include <QAbstractButton>
#include <QObject>
#include <type_traits>

namespace vcl {

// Wires a button's click to a member function of its form. Qt lets no
// exception cross its event loop, so the handler runs inside the form's
// error handling: an error that leaves it is shown in the error box and the
// window goes on. The handler gets the button as its sender.
template <typename FormClass>
void onClick(QAbstractButton* button, FormClass* form, void (FormClass::*handler)(QObject* sender)) {
    static_assert(std::is_base_of_v<Form, FormClass>);
    QObject::connect(button, &QAbstractButton::clicked, form,
                     [button, form, handler] { form->runHandler([&] { (form->*handler)(button); }); });
}

// Wires a form's close handler to a member function of the form.
template <typename FormClass>
void onClose(FormClass* form, void (FormClass::*handler)(QObject* sender, CloseAction& action)) {
    static_assert(std::is_base_of_v<Form, FormClass>);
    form->setCloseHandler(
        [form, handler](QObject* sender, CloseAction& action) { (form->*handler)(sender, action); });
}

} // namespace vcl
