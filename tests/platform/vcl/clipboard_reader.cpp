// Reads the desktop's clipboard as another program would and prints what it
// found on one line: "image WIDTH HEIGHT RED GREEN BLUE" (the colour of the
// middle pixel), "text TEXT", or "empty".
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data != nullptr && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        std::printf("image %d %d %d %d %d\n", image.width(), image.height(), middle.red(), middle.green(),
                    middle.blue());
    } else if (data != nullptr && data->hasText()) {
        std::printf("text %s\n", data->text().toUtf8().constData());
    } else {
        std::printf("empty\n");
    }
    std::fflush(stdout);
    return 0;
}
