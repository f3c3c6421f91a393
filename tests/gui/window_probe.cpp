// SPDX-License-Identifier: MIT
// What another program's window shows, for the start-up tests: window_probe WINDOW_ID prints
// the window's size and digests of its pixels and of its banner (the top-left 578 x 238) once
// its painting has settled; window_probe --image FILE prints the digest of a picture, as the
// banner's is computed.
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

QByteArray Digest(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < pixels.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)),
                                    pixels.width() * 4));
    }
    return hash.result().toHex();
}

QImage BannerOf(const QImage& window) {
    return window.copy(0, 0, 578, 238);
}

// The window's pixels once three grabs in a row are alike, or after about five seconds.
QImage SettledGrab(WId window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage last = screen->grabWindow(window).toImage();
    int alike = 0;
    for (int i = 0; i < 100 && alike < 2; ++i) {
        QThread::msleep(50);
        QImage next = screen->grabWindow(window).toImage();
        alike = next == last ? alike + 1 : 0;
        last = std::move(next);
    }
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--image")) {
        std::printf("banner %s\n", Digest(QImage(arguments[2])).constData());
        return 0;
    }
    bool valid = false;
    const WId window = arguments.value(1).toULongLong(&valid);
    if (arguments.size() != 2 || !valid) {
        std::fprintf(stderr, "usage: window_probe WINDOW_ID | --image FILE\n");
        return 2;
    }
    const QImage pixels = SettledGrab(window);
    std::printf("client %dx%d\n", pixels.width(), pixels.height());
    std::printf("banner %s\n", Digest(BannerOf(pixels)).constData());
    std::printf("pixels %s\n", Digest(pixels).constData());
    return 0;
}
