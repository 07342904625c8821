/*
 * Chooses a reader by the file name's extension and holds the graphic it returns. Size queries are
 * passed on to that graphic, or give 0 when there is none.
 */
#include "platform/vcl/picture.h"

#include "platform/vcl/jpeg_image.h"
#include "platform/vcl/text.h"

#include <QFileInfo>
#include <functional>
#include <stdexcept>
#include <string>

namespace vcl {

namespace {

struct Reader {
    const char* extension;
    std::function<std::unique_ptr<Graphic>(const std::string& fileName)> load;
};

const Reader readers[] = {
    {"jpg", [](const std::string& fileName) { return JpegImage::fromFile(fileName); }},
    {"jpeg", [](const std::string& fileName) { return JpegImage::fromFile(fileName); }},
};

} // namespace

void Picture::loadFromFile(std::string_view fileName) {
    const std::string name(fileName);
    // Takes only what follows the last dot, so "a.b.JPG" gives "JPG", which matches "jpg" because
    // case is ignored.
    const QString extension = QFileInfo(toQString(fileName)).suffix();
    for (const Reader& reader : readers) {
        if (extension.compare(QLatin1String(reader.extension), Qt::CaseInsensitive) == 0) {
            // Assigned only after the load has returned, so an exception leaves the old graphic in
            // place.
            graphic_ = reader.load(name);
            return;
        }
    }
    throw std::runtime_error("Unknown picture file extension (." + extension.toStdString() + ")");
}

int Picture::width() const {
    return graphic_ ? graphic_->width() : 0;
}

int Picture::height() const {
    return graphic_ ? graphic_->height() : 0;
}

} // namespace vcl
