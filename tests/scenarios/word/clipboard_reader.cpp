// Reads the desktop's clipboard as another program would and prints one
// line: "image WIDTH HEIGHT", "text TEXT" or "empty".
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
        std::printf("image %d %d\n", image.width(), image.height());
    } else if (data != nullptr && data->hasText()) {
        std::printf("text %s\n", data->text().toUtf8().constData());
    } else {
        std::printf("empty\n");
    }
    return 0;
}
