// Draws the sample picture AtExpl.jpg: a small atom over a sky gradient.
// Run once, from the repository's top folder:
//   g++ -std=c++20 -fPIC samples/make_atexpl_jpg.cpp $(pkg-config --cflags --libs Qt6Gui) -o
//   /tmp/make_atexpl_jpg QT_QPA_PLATFORM=offscreen /tmp/make_atexpl_jpg samples/AtExpl.jpg
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

// Paints a 208 by 108 picture in memory, back to front, and writes it as a JPEG to the path given
// as the one argument. The gradient goes down first, then three tilted orbits, the nucleus over
// their middle and one electron on each orbit. The exit code is 2 for a wrong argument count and 1
// when the file cannot be written.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    const int width = 208;
    const int height = 108;
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(24, 48, 112));
    sky.setColorAt(1, QColor(120, 176, 232));
    painter.fillRect(picture.rect(), sky);

    const QPointF centre(width / 2.0, height / 2.0);
    painter.setPen(QPen(QColor(255, 236, 160), 2.5));
    painter.setBrush(Qt::NoBrush);
    for (int orbit = 0; orbit < 3; ++orbit) {
        // Saving and restoring keeps the turns at 0, 60 and 120 degrees from the centre; otherwise
        // each shift and turn would add to the last.
        painter.save();
        painter.translate(centre);
        painter.rotate(orbit * 60.0);
        painter.drawEllipse(QPointF(0, 0), 56, 18);
        painter.restore();
    }
    QRadialGradient nucleus(centre, 14);
    nucleus.setColorAt(0, QColor(255, 250, 220));
    nucleus.setColorAt(1, QColor(224, 80, 40));
    // The nucleus and electrons are filled without the outline used for the orbits.
    painter.setPen(Qt::NoPen);
    painter.setBrush(nucleus);
    painter.drawEllipse(centre, 14, 14);
    painter.setBrush(QColor(96, 255, 160));
    for (int orbit = 0; orbit < 3; ++orbit) {
        const double angle = orbit * 60.0 * M_PI / 180.0;
        // A different position on each ellipse, in radians, keeps the electrons from lining up.
        const double along = 0.9 + orbit;
        const QPointF onOrbit(56 * std::cos(along), 18 * std::sin(along));
        // The same turn as painter.rotate, done by hand so that the electron stays on its orbit.
        // For orbit 0 the offset is about (34.8, 14.1), which puts it near (138.8, 68.1).
        const QPointF turned(onOrbit.x() * std::cos(angle) - onOrbit.y() * std::sin(angle),
                             onOrbit.x() * std::sin(angle) + onOrbit.y() * std::cos(angle));
        painter.drawEllipse(centre + turned, 5, 5);
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "JPG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
