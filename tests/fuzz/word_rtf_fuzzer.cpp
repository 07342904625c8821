// Reads arbitrary bytes as RTF: the reader either builds a document or fails
// with its own error; what it builds writes out and reads back with the same
// text, and written again gives the same bytes.
#include "servers/word/document_model.h"
#include "servers/word/rtf_reader.h"
#include "servers/word/rtf_writer.h"

#include <QByteArrayView>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wordserver::DocumentModel model;
    try {
        wordserver::readRtf(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), model);
    } catch (const wordserver::RtfError&) {
        return 0;
    }
    const QByteArray written = wordserver::writeRtf(model);
    wordserver::DocumentModel again;
    try {
        wordserver::readRtf(written, again);
    } catch (const wordserver::RtfError&) {
        // What this program writes, it must read.
        std::abort();
    }
    if (again.text() != model.text() || wordserver::writeRtf(again) != written)
        std::abort();
    return 0;
}
