// What a person sees: the windows drawn under Xvfb after the late-bound
// document and after the frame paste, kept as test artefacts.
#include "automation/call_by_name.h"
#include "servers/word/program/document_window.h"
#include "window_fixture.h"
#include "word_fixture.h"
#include "word_sessions.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace wordprogramtest {
namespace {

using automation::put;

// A colour no text, table or frame border is drawn in.
const QColor pictureColour(220, 20, 180);

int pixelsNear(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                std::abs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

int darkPixels(const QImage& image) {
    return pixelsNear(image, QColor(0, 0, 0));
}

class WhatAPersonSees : public WindowFixture {
protected:
    QImage screenshot(const char* name) {
        QImage shot = onlyWindow().grab().toImage();
        QDir().mkpath(QUENLOW_ARTEFACTS_DIR);
        EXPECT_TRUE(shot.save(QStringLiteral(QUENLOW_ARTEFACTS_DIR "/%1.png").arg(QLatin1String(name))));
        return shot;
    }
};

TEST_F(WhatAPersonSees, TheLateBoundDocumentWithItsTable) {
    QTemporaryDir folder;
    serve([&] {
        put(word(), "Visible", true);
        sessions::lateBoundDocument(word(), folder.filePath(QStringLiteral("sample.doc")).toStdString());
    });
    const QImage shot = screenshot("late-bound-document");
    EXPECT_GT(darkPixels(shot), 300) << "the window shows no text";
}

TEST_F(WhatAPersonSees, ThePictureInItsFrame) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(pictureColour);
    clipboard.handed.image = picture;
    serve([&] {
        sessions::openDocument(word(), samplePath("opit.doc"));
        sessions::pictureInFrame(word());
    });
    const QImage shot = screenshot("picture-in-frame");
    // Pasted into the 52 x 27 point frame, the picture was scaled to 40.5 x
    // 27 points: 54 x 36 pixels.
    EXPECT_GT(pixelsNear(shot, pictureColour), 54 * 36 / 2) << "the pasted picture is not drawn";
}

} // namespace
} // namespace wordprogramtest
