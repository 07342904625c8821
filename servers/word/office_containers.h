#pragma once

#include <QByteArray>
#include <QString>

namespace wordserver {

// What a zip container holds, when it is a word processor's document of
// another format, as a refusal names it: "a DOCX (Office Open XML) document"
// or "an ODT (OpenDocument Text) document";
// empty for anything else.
QString officeContainerKind(const QByteArray& data);

} // namespace wordserver
