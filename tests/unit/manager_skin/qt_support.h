#pragma once

#include "../qt_test_application.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kolm::manager::testing {

// One application for the whole test program (Qt allows only one).
inline QApplication& Application() { return kolm::testing::TestApplication(); }

class QtTest : public ::testing::Test {
protected:
    QApplication& app_ = Application();
};

// An opaque image of one colour.
inline QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Saves `image` as a BMP file in `dir` and returns its path.
inline QString SaveBmp(const QTemporaryDir& dir, const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
    return path;
}

// The widget as painted, one pixel per device pixel.
inline QImage Rendered(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline QColor PixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

}  // namespace kolm::manager::testing
