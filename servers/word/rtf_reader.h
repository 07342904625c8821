#pragma once

#include "servers/word/rtf_tokenizer.h"

#include <QByteArrayView>

namespace wordserver {

class DocumentModel;

// Reads RTF into an empty document: text in its code page (\ansicpg, a
// font's \fcharset, \'hh, \uN with \ucN), character formats (\b \i \ul \fs
// \cf \f \plain), paragraphs (\par \pard, alignment), tables (\trowd \cellx
// \clshdng \intbl \cell \row), bookmarks, frames (\absw \absh \posx \posy and
// their references, \dfrmtxtx \dfrmtxty), PNG and JPEG pictures and the page
// setup. Unknown {\* ...} destinations and the ones that hold no body text
// are skipped. Malformed input throws RtfError.
void readRtf(QByteArrayView data, DocumentModel& model);

} // namespace wordserver
