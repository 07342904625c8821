/*
 * Tests loading JPEG files through vcl::Picture and decoding them later. Loading reads the size
 * from the header and reports a bad file at once, leaving the earlier graphic in place. The pixels
 * are decoded at the first bitmap() call, so damage in the image data shows only there. The
 * fixture writes altered copies of one sample to a temporary folder, and messageOf turns the
 * exception into text to compare.
 */
#include "platform/vcl/form.h"
#include "platform/vcl/image.h"
#include "platform/vcl/jpeg_image.h"
#include "platform/vcl/picture.h"
#include "tests/support/test_application.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const std::string samplePicture = QUENLOW_SAMPLES_DIR "/AtExpl.jpg";

QByteArray sampleBytes() {
    QFile file(QString::fromStdString(samplePicture));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Gives the text of the exception thrown by action, or "(no error)" if it returns normally.
// Exceptions not derived from std::exception pass through.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

class PictureHolder : public ::testing::Test {
protected:
    // Replaces a file of the same name. The QFile closes on return, so the bytes are on disk
    // before the caller loads the path.
    std::string write(const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }

    QTemporaryDir folder;
    vcl::Picture picture;
};

TEST_F(PictureHolder, ReadsTheHeaderOnLoadAndDecodesOnFirstNeed) {
    picture.loadFromFile(samplePicture);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.width(), 208);
    EXPECT_EQ(picture.height(), 108);
    auto* jpeg = dynamic_cast<vcl::JpegImage*>(picture.graphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_FALSE(jpeg->isDecoded());

    const QImage& bitmap = jpeg->bitmap();
    EXPECT_TRUE(jpeg->isDecoded());
    ASSERT_EQ(bitmap.size(), QSize(208, 108));
    // The same pixels as Qt's own reader gives, channel order included.
    const QImage reference(QString::fromStdString(samplePicture));
    ASSERT_FALSE(reference.isNull());
    // The first and last pixels of 208 x 108, the centre and one more.
    for (const QPoint at : {QPoint(0, 0), QPoint(104, 54), QPoint(207, 107), QPoint(30, 90)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        const QColor ours = bitmap.pixelColor(at);
        const QColor theirs = reference.pixelColor(at);
        // Two decoders may round a channel differently, so a difference of up to 2 is accepted.
        EXPECT_NEAR(ours.red(), theirs.red(), 2);
        EXPECT_NEAR(ours.green(), theirs.green(), 2);
        EXPECT_NEAR(ours.blue(), theirs.blue(), 2);
    }
    // Shows that the centre pixel can tell the channels apart; where red equals blue, swapped
    // channels would pass the comparison above.
    EXPECT_GT(bitmap.pixelColor(104, 54).red(), bitmap.pixelColor(104, 54).blue());
}

TEST_F(PictureHolder, ChoosesTheReaderByExtensionWhateverItsCase) {
    picture.loadFromFile(write("UPPER.JPG", sampleBytes()));
    EXPECT_EQ(picture.width(), 208);
    picture.loadFromFile(write("long.jpeg", sampleBytes()));
    EXPECT_EQ(picture.height(), 108);
    // Valid JPEG bytes under an unknown extension are still refused, so the name alone picks the
    // reader.
    const std::string unknown = write("picture.xyz", sampleBytes());
    EXPECT_EQ(messageOf([&] { picture.loadFromFile(unknown); }), "Unknown picture file extension (.xyz)");
}

TEST_F(PictureHolder, FailsToLoadWithTheFilesOrTheDecodersMessageAndKeepsItsOldPicture) {
    picture.loadFromFile(samplePicture);
    // The same pointer after each failure means that the old graphic was neither replaced nor
    // loaded again.
    vcl::Graphic* before = picture.graphic();
    const std::string missing = folder.filePath("AtExpl.jpg").toStdString();
    struct Case {
        const char* label;
        std::string fileName;
        std::string message;
    };
    // 0x47 0x49 are the letters "GI" that begin the fake file. The last case keeps the first 40
    // bytes, enough to pass as a JPEG but not to finish the header.
    const Case cases[] = {
        {"missing", missing, "Cannot open file \"" + missing + "\". No such file or directory"},
        {"not a JPEG", write("fake.jpg", "GIF89a, not a JPEG at all"),
         "Not a JPEG file: starts with 0x47 0x49"},
        {"empty", write("empty.jpg", QByteArray()), "Empty input file"},
        {"header cut short", write("short.jpg", sampleBytes().left(40)), "Premature end of JPEG file"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(messageOf([&] { picture.loadFromFile(row.fileName); }), row.message);
        EXPECT_EQ(picture.graphic(), before);
    }
}

TEST_F(PictureHolder, RaisesDamageInTheImageDataWhenDecoding) {
    const QByteArray whole = sampleBytes();
    QByteArray overwritten = whole;
    // An end-of-image marker in the middle of the scan.
    overwritten[whole.size() / 2] = '\xFF';
    overwritten[whole.size() / 2 + 1] = '\xD9';
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    // Both cases leave the header whole, which is why the load below succeeds and still gives the
    // width 208.
    const Case cases[] = {
        {"truncated", whole.left(whole.size() * 2 / 3)},
        {"marker in the scan", overwritten},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        vcl::Picture damaged;
        damaged.loadFromFile(write("damaged.jpg", row.bytes));
        EXPECT_EQ(damaged.width(), 208);
        const std::string first = messageOf([&] { damaged.graphic()->bitmap(); });
        EXPECT_NE(first, "(no error)");
        // The decoder's wording is not fixed here, only that the message speaks of JPEG.
        EXPECT_NE(first.find("JPEG"), std::string::npos) << first;
        // Nothing half-decoded is kept: asking again fails again.
        EXPECT_EQ(messageOf([&] { damaged.graphic()->bitmap(); }), first);
    }
}

TEST_F(PictureHolder, ImageKeepsItsLaidOutSizeWhateverThePicture) {
    vcl::Form form(100, 100, "Image");
    // 52 x 27 is a quarter of the picture's 208 x 108, so taking over the picture's size would be
    // noticed. Declared after the form, the image is destroyed first and the form does not try to
    // delete it.
    vcl::Image image(&form, "Image1", {7, 8, 52, 27});
    image.picture().loadFromFile(samplePicture);
    EXPECT_EQ(image.geometry(), QRect(7, 8, 52, 27));
    EXPECT_EQ(image.width(), 52);
    EXPECT_EQ(image.height(), 27);
    EXPECT_EQ(image.picture().width(), 208);
}

} // namespace
