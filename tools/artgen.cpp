// Build-time rasteriser of the pictures of the language libraries.
//
//   quill_artgen <res/art> <unifont.hex> <output folder>
//
// <res/art>/bmp/<id>[-name].svg   -> bmp/<id>.png   bitmaps, at the size the SVG declares
// <res/art>/btn/<id>[-name].svg   -> btn/<id>.png   tool bar buttons (id = command)
// <res/art>/cur/<id>[-name].svg   -> cur/<id>.png   cursors; hotspots.txt -> cursors.txt
// <res/art>/lcd/codes.txt                           LCD character bitmaps (10 x 18) from Unifont
// and art.qrc listing every file, for rcc. The folder is built under "<output>.tmp" and renamed
// when complete; any unreadable or malformed source stops the run with a message.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// Converts a folder of art sources into PNG files and an rcc listing, working in a temporary
// folder that replaces the output only after a run without errors. main drives the render steps in
// a fixed order, and they return relative paths that it gathers into art.qrc. Problems meet in
// this shared flag: a step reports one, skips that entry and carries on, so a single run can list
// several faults. main reads the flag once at the end to choose between discarding the temporary
// folder and renaming it.
bool g_failed = false;

// Only records the failure; control returns to the caller, which must itself skip the bad entry or
// return.
void Fail(const QString &message)
{
    std::fprintf(stderr, "quill_artgen: %s\n", qPrintable(message));
    g_failed = true;
}

// "205-input-off.svg" -> 205; -1 when the name does not start with an id.
int IdOfFile(const QString &fileName)
{
    const QString stem = QFileInfo(fileName).completeBaseName();
    // The part before the first dash must be a whole number, and "205.svg" without a dash works
    // too. A leading dash leaves an empty part, which gives -1, so a negative id cannot come out
    // of a name.
    const QString digits = stem.section(u'-', 0, 0);
    bool ok = false;
    const int id = digits.toInt(&ok);
    return ok ? id : -1;
}

bool RenderSvg(const QString &source, const QString &target)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        Fail(source + ": not a valid SVG picture");
        return false;
    }
    const QSize size = renderer.defaultSize();
    // A side of exactly 4096 is still accepted. The check comes before the image is allocated, so
    // a wild size in the source cannot ask for a huge buffer.
    if (size.isEmpty() || size.width() > 4096 || size.height() > 4096) {
        Fail(source + ": the picture declares no usable width and height");
        return false;
    }
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so areas the SVG leaves unpainted would otherwise
    // contain garbage.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter);
    }
    if (!image.save(target, "PNG")) {
        Fail(target + ": cannot be written");
        return false;
    }
    return true;
}

// Renders every SVG of art/<kind> into out/<kind>; returns the written resource paths.
QStringList RenderFolder(const QString &artDir, const QString &outDir, const QString &kind, bool opaque)
{
    QStringList written;
    QDir source(artDir + u'/' + kind);
    // A missing kind of art is not an error; it just adds no files.
    if (!source.exists())
        return written;
    QDir().mkpath(outDir + u'/' + kind);
    // Duplicates are found by number, not by spelling: "7-a.svg" and "007-b.svg" would both become
    // 7.png. The listing is sorted by name, so the same file is reported on each run.
    QHash<int, QString> seen;
    const QStringList files = source.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const int id = IdOfFile(file);
        if (id < 0) {
            Fail(source.filePath(file) + ": the file name must start with its numeric id");
            continue;
        }
        if (seen.contains(id)) {
            Fail(source.filePath(file) + ": id " + QString::number(id) + " also used by " + seen.value(id));
            continue;
        }
        seen.insert(id, file);
        const QString relative = kind + u'/' + QString::number(id) + QStringLiteral(".png");
        if (!RenderSvg(source.filePath(file), outDir + u'/' + relative))
            continue;
        if (opaque) {
            // Bitmaps are drawn with AND on white: no transparency, white background.
            QImage image(outDir + u'/' + relative);
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            // The temporary painter ends with this statement, so the drawing is finished before
            // the save below overwrites the transparent PNG.
            QPainter(&flat).drawImage(0, 0, image);
            flat.save(outDir + u'/' + relative, "PNG");
        }
        written << relative;
    }
    return written;
}

// LCD character cells, 10 x 18: a Unifont glyph (8 x 16) at (1, 1), or a drawn shape.
QStringList RenderLcd(const QString &artDir, const QString &unifontPath, const QString &outDir)
{
    QStringList written;
    QFile codes(artDir + QStringLiteral("/lcd/codes.txt"));
    if (!codes.exists())
        return written;
    if (!codes.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Fail(codes.fileName() + ": cannot be read");
        return written;
    }
    QFile hex(unifontPath);
    if (!hex.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Fail(unifontPath + ": cannot be read (install the Debian package \"unifont\")");
        return written;
    }
    // Code point to glyph bytes: the hex number before the colon is the key, the hex digits after
    // it are the bitmap.
    QHash<uint, QByteArray> glyphs;
    while (!hex.atEnd()) {
        const QByteArray line = hex.readLine().trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        glyphs.insert(line.left(colon).toUInt(nullptr, 16), QByteArray::fromHex(line.mid(colon + 1)));
    }
    // The folder may not exist yet, since RenderFolder creates it only when there is a bmp source
    // folder.
    QDir().mkpath(outDir + QStringLiteral("/bmp"));
    QTextStream in(&codes);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Counted before blank lines and # comments are skipped, so messages give the line's real
        // place in the file.
        ++lineNo;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        bool okCode = false;
        const int code = parts.value(0).toInt(&okCode);
        const QString where = codes.fileName() + u':' + QString::number(lineNo);
        if (parts.size() < 2 || !okCode) {
            Fail(where + ": expected \"<code> U+XXXX\" or \"<code> <shape>\"");
            continue;
        }
        QImage cell(10, 18, QImage::Format_RGB32);
        cell.fill(Qt::white);
        const QString what = parts[1];
        if (what.startsWith(QStringLiteral("U+"))) {
            bool okHex = false;
            const uint cp = what.mid(2).toUInt(&okHex, 16);
            const auto it = glyphs.constFind(cp);
            // A failed conversion yields 0, which might be a key in the table, so okHex is tested
            // as well as the lookup.
            if (!okHex || it == glyphs.constEnd()) {
                Fail(where + ": Unifont has no glyph " + what);
                continue;
            }
            const QByteArray &g = *it;
            const bool wide = g.size() == 32;
            for (int row = 0; row < 16; ++row) {
                // A narrow row is moved to the high byte so that one mask serves both widths. A
                // narrow 0x18 becomes 0x1800, which sets columns 3 and 4 and blackens x 4 and 5.
                // The uchar casts keep bytes from 0x80 up from being sign-extended.
                const uint bits =
                    wide ? (uint(uchar(g[row * 2])) << 8) | uchar(g[row * 2 + 1]) : uint(uchar(g[row])) << 8;
                for (int col = 0; col < 16; ++col) {
                    if (!(bits & (0x8000u >> col)))
                        continue;
                    // A wide glyph is halved horizontally to fit the 8-pixel body.
                    const int x = wide ? 1 + col / 2 : 1 + col;
                    if (x < 10)
                        cell.setPixel(x, 1 + row, qRgb(0, 0, 0));
                }
            }
        } else if (what == u"solid") {
            cell.fill(Qt::black);
        } else if (what == u"blank") {
            // white cell
        } else if (what == u"underline") {
            // Row 16 is the lowest row a glyph can reach, and x 1 to 8 is the glyph body's width.
            for (int x = 1; x < 9; ++x)
                cell.setPixel(x, 16, qRgb(0, 0, 0));
        } else {
            Fail(where + ": unknown shape \"" + what + "\"");
            continue;
        }
        const QString relative = QStringLiteral("bmp/%1.png").arg(code);
        // Relies on the bmp SVGs being rendered first into a folder that started empty. A code
        // listed twice in codes.txt is caught here as well.
        if (QFile::exists(outDir + u'/' + relative)) {
            Fail(where + ": bitmap " + QString::number(code) + " is also drawn as an SVG");
            continue;
        }
        if (!cell.save(outDir + u'/' + relative, "PNG"))
            Fail(outDir + u'/' + relative + ": cannot be written");
        written << relative;
    }
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first of the four.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quill_artgen <art folder> <unifont.hex> <output folder>\n");
        return 2;
    }
    const QString artDir = args[1];
    const QString unifont = args[2];
    // Drops a trailing slash; "out/" would otherwise give "out/.tmp", a folder inside the one that
    // is removed before the rename.
    const QString outDir = QDir::cleanPath(args[3]);
    const QString tempDir = outDir + QStringLiteral(".tmp");
    if (!QFileInfo(artDir).isDir()) {
        Fail(artDir + ": art folder not found");
        return 1;
    }
    // Leftovers of an interrupted run would trip the exists check in RenderLcd and block the copy
    // of the hotspots, as QFile::copy does not overwrite.
    QDir(tempDir).removeRecursively();
    QDir().mkpath(tempDir);

    QStringList files;
    files << RenderFolder(artDir, tempDir, QStringLiteral("bmp"), true);
    files << RenderFolder(artDir, tempDir, QStringLiteral("btn"), false);
    files << RenderFolder(artDir, tempDir, QStringLiteral("cur"), false);
    files << RenderLcd(artDir, unifont, tempDir);
    const QString hotspots = artDir + QStringLiteral("/cur/hotspots.txt");
    if (QFile::exists(hotspots)) {
        if (QFile::copy(hotspots, tempDir + QStringLiteral("/cursors.txt")))
            files << QStringLiteral("cursors.txt");
        else
            Fail(hotspots + ": cannot be copied");
    }

    QFile qrc(tempDir + QStringLiteral("/art.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text)) {
        Fail(qrc.fileName() + ": cannot be written");
    } else {
        QTextStream out(&qrc);
        out << "<RCC>\n  <qresource prefix=\"/\">\n";
        // Sorted as text, so bmp/10.png comes before bmp/2.png, and the listing does not depend on
        // the order of the steps. The paths are relative to art.qrc and stay valid after the
        // rename.
        files.sort();
        for (const QString &file : files)
            out << "    <file>" << file << "</file>\n";
        out << "  </qresource>\n</RCC>\n";
    }
    // The text stream has already flushed at the end of its block; closing writes the file out
    // before its folder is renamed or removed.
    qrc.close();

    // On failure the output of an earlier run stays untouched.
    if (g_failed) {
        QDir(tempDir).removeRecursively();
        return 1;
    }
    // The old folder has to go first, because a rename does not replace a folder that has files in
    // it.
    QDir(outDir).removeRecursively();
    if (!QDir().rename(tempDir, outDir)) {
        Fail("cannot rename " + tempDir + " to " + outDir);
        return 1;
    }
    return 0;
}
