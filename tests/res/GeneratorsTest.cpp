// The build-time generators refuse bad input with a message and never leave a half-written
// output behind.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tools are expected in a folder beside the data folder: with /b/data as the data folder,
// cleanPath turns /b/data/../tools/x into /b/tools/x.
QString ToolPath(const char *name)
{
    return QDir::cleanPath(QStringLiteral(QUILL_BUILD_DATA_DIR) + "/../tools/" + name);
}

// The exit code stays -1 when the tool could not be started, ran out of time or crashed, so a test
// that expects exactly 1 tells a reported refusal from a crash.
struct ToolRun
{
    int exitCode = -1;
    QString errors;
};

ToolRun RunTool(const char *name, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In a build with AddressSanitizer, a leak report at exit would otherwise change the exit code
    // the tests look at.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    // Lets a tool that uses Qt's GUI classes run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(ToolPath(name), args);
    ToolRun run;
    // Waits up to two minutes. On failure the errors stay empty, so the tests that look for a
    // message fail as well.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Only standard error is kept, so a generator has to write its messages there to be noticed.
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Creates the missing parent folders and replaces an existing file. The file is closed on return,
// so the bytes are on disk before a tool is started.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class GeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One tool stands for all of them: without quill_artgen the whole fixture is skipped
        // rather than failed.
        if (!QFile::exists(ToolPath("quill_artgen")))
            GTEST_SKIP() << "generators not built beside the data folder";
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const char *relative) const { return m_dir.path() + '/' + relative; }
    // The spaces in the folder name are passed on in every path a tool gets, so the tools must
    // cope with them. Each test has its own folder, removed with the fixture.
    QTemporaryDir m_dir{QDir::tempPath() + "/quill gen XXXXXX"};
};

} // namespace

TEST_F(GeneratorTest, ArtWithAMalformedSvgStopsAndStagesNothing)
{
    WriteFile(Path("art/bmp/205-good.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\"></svg>");
    WriteFile(Path("art/bmp/207-broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" <<<");
    const ToolRun run = RunTool("quill_artgen", {Path("art"), "/usr/share/unifont/unifont.hex", Path("out")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("207-broken.svg")) << run.errors.toStdString();
    // The sound 205 drawing must not be staged either: one bad source stops the whole run, and the
    // temporary folder goes too.
    EXPECT_FALSE(QDir(Path("out")).exists());
    EXPECT_FALSE(QDir(Path("out.tmp")).exists());
}

TEST_F(GeneratorTest, ArtRendersAtTheDeclaredSize)
{
    WriteFile(Path("art/bmp/205-good.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" "
              "viewBox=\"0 0 10 5\"><rect width=\"10\" height=\"5\" fill=\"#000\"/></svg>");
    const ToolRun run = RunTool("quill_artgen", {Path("art"), "/usr/share/unifont/unifont.hex", Path("out")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The size comes from width and height, not from the viewBox: 10 x 5 units are scaled by 4.8
    // to 48 x 24 pixels. The output name keeps only the number before the dash.
    EXPECT_EQ(QImage(Path("out/bmp/205.png")).size(), QSize(48, 24));
    EXPECT_TRUE(QFile::exists(Path("out/art.qrc")));
}

TEST_F(GeneratorTest, LcdCharactersWithoutUnifontStop)
{
    WriteFile(Path("art/lcd/codes.txt"), "279 U+0020\n");
    const ToolRun run = RunTool("quill_artgen", {Path("art"), Path("no unifont.hex"), Path("out")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("unifont")) << run.errors.toStdString();
    EXPECT_FALSE(QDir(Path("out")).exists());
}

TEST_F(GeneratorTest, FontWithoutUnifontStopsAndWritesNothing)
{
    const ToolRun run = RunTool("quill_datagen", {"font", Path("missing.hex"), Path("CHS16.FON")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("unifont")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("CHS16.FON")));
    EXPECT_FALSE(QFile::exists(Path("CHS16.FON.tmp")));
}

TEST_F(GeneratorTest, FontFromAMalformedUnifontStops)
{
    const QByteArray good = "4E00:" + QByteArray(64, '0') + "\n";
    // A short glyph, a glyph with a bad digit, a code point that is no number, no colon at all.
    const QByteArray badLines[] = {"4E2D:0123\n", "4E2D:" + QByteArray(63, '0') + "x\n",
                                   "ZZZZ:" + QByteArray(64, '0') + "\n", "just text\n"};
    for (const QByteArray &bad : badLines) {
        SCOPED_TRACE(bad.toStdString());
        WriteFile(Path("bad.hex"), good + bad);
        // No output may exist after any round, so a file left by one bad line would also fail the
        // rounds after it.
        const ToolRun run = RunTool("quill_datagen", {"font", Path("bad.hex"), Path("CHS16.FON")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains("bad.hex:2")) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(Path("CHS16.FON")));
        EXPECT_FALSE(QFile::exists(Path("CHS16.FON.tmp")));
    }
}

TEST_F(GeneratorTest, Big5TableWithoutAWorkingTransliteratorStopsAndWritesNothing)
{
    // One that ICU cannot open, and one that opens but simplifies nothing.
    for (const char *id : {"Hant-Nowhere", "Any-Null"}) {
        SCOPED_TRACE(id);
        // Here the output path comes before the transliterator id, whereas the font command takes
        // its source first and its output last.
        const ToolRun run = RunTool("quill_datagen", {"b2g", Path("b2g.dat"), id});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(id)) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(Path("b2g.dat")));
        EXPECT_FALSE(QFile::exists(Path("b2g.dat.tmp")));
    }
}

TEST_F(GeneratorTest, LanguageSourceErrorNamesTheLine)
{
    // The second string lacks its closing quote, and the message must give that line's number.
    WriteFile(Path("lang.txt"), "string 1 \"a\"\nstring 2 \"unclosed\n");
    const ToolRun run = RunTool("quill_langcheck", {Path("lang.txt")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("line 2")) << run.errors.toStdString();
}

TEST_F(GeneratorTest, TranslationMissingAnIdOfTheBaseIsRefused)
{
    WriteFile(Path("base.txt"), "string 1 \"a\"\nstring 2 \"b\"\n");
    WriteFile(Path("lang.txt"), "string 1 \"x\"\n");
    // With a second file the check also compares ids. The translation is well formed by itself and
    // is refused only because the base has string 2 and it does not.
    const ToolRun run = RunTool("quill_langcheck", {Path("lang.txt"), Path("base.txt")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("string 2")) << run.errors.toStdString();
}
