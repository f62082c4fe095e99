// Paints the default skin, the program's pictures and icons, synthesises the shipped ring tones and
// writes the country file, into the installation image given by --out. Run by the build.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

#include "asset_catalogue.h"
#include "country_codes.h"
#include "image_files.h"
#include "ring_tones.h"
#include "skin_painter.h"
#include "skin_writer.h"

namespace {

using namespace kolm::assets;

// Upper bound on the country table, checked against the file size before the file is read.
constexpr qint64 kMaxCountrySourceBytes = 256 * 1024;

struct Options {
    QString outFolder;
    QString countrySource;
};

// Prints to standard error and always returns false, so callers can write `ok || Fail(...)` and
// return that result directly.
bool Fail(const QString& message) {
    std::fprintf(stderr, "manager-assets-generator: %s\n", qPrintable(message));
    return false;
}

// Expects the program name followed by flag and value pairs in any order; a repeated flag
// overwrites the earlier value.
bool ParseOptions(const QStringList& arguments, Options& options) {
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--out")) {
            options.outFolder = arguments[i + 1];
        } else if (arguments[i] == QLatin1String("--countries")) {
            options.countrySource = arguments[i + 1];
        } else {
            return Fail(QStringLiteral("unknown option %1").arg(arguments[i]));
        }
    }
    // Both flags must be present, and an even argument count means the last flag was left without
    // a value, which the pair loop above would silently skip.
    if (options.outFolder.isEmpty() || options.countrySource.isEmpty() || arguments.size() % 2 == 0) {
        return Fail(QStringLiteral("usage: --out FOLDER --countries TABLE"));
    }
    return true;
}

// Creates every missing folder above `path`; mkpath also succeeds when the folder already exists.
bool EnsureParent(const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) || Fail(QStringLiteral("cannot create folder for ") + path);
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    if (!EnsureParent(path)) {
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit replaces `path` only after all bytes were
    // written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Fail(QStringLiteral("cannot write ") + path);
    }
    return true;
}

bool WriteImage(const QImage& image, const QString& path) {
    return EnsureParent(path) && (WriteBmp24(image, path) || Fail(QStringLiteral("cannot write ") + path));
}

bool WriteSkin(const QDir& out) {
    return WriteSkinImages(out) || Fail(QStringLiteral("cannot write the skin into ") + out.path());
}

bool WriteResources(const QDir& out) {
    // Each picture goes to kResourceFolder/fileName below the output folder; the first failure
    // stops the loop and has already been reported by WriteImage.
    for (const ResourceImage& image : kResourceImages) {
        const QString relative = QStringLiteral("%1/%2").arg(
            QString::fromUtf8(kResourceFolder.data(), kResourceFolder.size()),
            QString::fromUtf8(image.fileName.data(), image.fileName.size()));
        if (!WriteImage(PaintResourceImage(image), out.filePath(relative))) {
            return false;
        }
    }
    return true;
}

bool WriteIcons(const QDir& out) {
    for (const IconImage& icon : kIcons) {
        // The stem has no extension: every painted size goes into stem.ico, and only the image
        // from the last entry of kIconSizes also goes into stem.png.
        const QString stem = out.filePath(QString::fromStdString(IconFileStem(icon)));
        std::vector<QImage> sizes;
        for (int size : kIconSizes) {
            sizes.push_back(PaintIcon(icon, size));
        }
        if (!EnsureParent(stem) || !WriteIco(sizes, stem + QStringLiteral(".ico")) ||
            !sizes.back().save(stem + QStringLiteral(".png"), "PNG")) {
            return Fail(QStringLiteral("cannot write icon ") + stem);
        }
    }
    return true;
}

QByteArray AsBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool WriteSounds(const QDir& out) {
    // Each tone is synthesised by its make function here and written into the ring folder; the
    // greeting beep then goes to the root of the output folder.
    for (const ShippedTone& tone : ShippedTones()) {
        const QString path = out.filePath(QStringLiteral("Tone/Call out/") +
                                          QString::fromUtf8(tone.fileName.data(), tone.fileName.size()));
        if (!WriteBytes(path, AsBytes(CanonicalWavBytes(tone.make())))) {
            return false;
        }
    }
    return WriteBytes(out.filePath(QStringLiteral("bibi.wav")), AsBytes(CanonicalWavBytes(GreetingBeep())));
}

bool WriteCountries(const QDir& out, const QString& source) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(QStringLiteral("cannot read ") + source);
    }
    // A file over the limit is refused before readAll, so the whole table is never loaded into
    // memory.
    if (file.size() > kMaxCountrySourceBytes) {
        return Fail(source + QStringLiteral(" is too large"));
    }
    const QByteArray text = file.readAll();
    // The whole text goes to ParseCountryTable; a non-empty error string stops the run before the
    // ini file is written.
    const CountryTable table = ParseCountryTable(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!table.error.empty()) {
        return Fail(source + QStringLiteral(": ") + QString::fromStdString(table.error));
    }
    return WriteBytes(out.filePath(QStringLiteral("KolmCount.ini")),
                      QByteArray::fromStdString(CountryIniText(table.countries)));
}

}  // namespace

int main(int argc, char** argv) {
    // Painting needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QFont and QPainter need a QGuiApplication, so it is created before any painting step runs.
    QGuiApplication application(argc, argv);
    Options options;
    if (!ParseOptions(QCoreApplication::arguments(), options)) {
        return 2;
    }
    const QDir out(options.outFolder);
    // The steps run in this order and && stops at the first that fails, leaving the later outputs
    // unwritten; a failed step exits with 1, bad arguments with 2.
    const bool written = WriteSkin(out) && WriteResources(out) && WriteIcons(out) && WriteSounds(out) &&
                         WriteCountries(out, options.countrySource);
    return written ? 0 : 1;
}
