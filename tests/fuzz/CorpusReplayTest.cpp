// Replays the fuzz target's seed corpus and every crash file it has found through its entry point,
// under the sanitizers of the test build.
#include "app/ModelCatalogue.h"
#include "app/ProjectFile.h"
#include "platform/InstallDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

QStringList FilesIn(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.startsWith(QLatin1Char('.')) && name != QLatin1String("README.md"))
            paths << dir.filePath(name);
    }
    return paths;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

const QString kFuzzDir = QStringLiteral(QUILL_FUZZ_DIR);

} // namespace

TEST(FuzzCorpus, EverySeedAndCrashFileGoesThroughTheEntryPoint)
{
    ASSERT_EQ(LLVMFuzzerInitialize(nullptr, nullptr), 0);
    const QStringList seeds = FilesIn(kFuzzDir + QStringLiteral("/corpus"));
    const QStringList crashes = FilesIn(kFuzzDir + QStringLiteral("/crashes"));
    ASSERT_FALSE(seeds.isEmpty());
    for (const QString &path : seeds + crashes) {
        // A fault aborts the program; the last name printed is the file that provoked it.
        std::fprintf(stderr, "replaying %s\n", qPrintable(QDir(kFuzzDir).relativeFilePath(path)));
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size())),
                  0);
    }
}

TEST(FuzzCorpus, SeedsHoldFilesThatOpenAndFilesThatAreRefused)
{
    // Without files that open, the fuzzer would hardly ever reach drawing and saving.
    const auto catalogue = ReadModelCatalogue(platform::DefaultInstallDir(), QStringLiteral("FBDsrc.dll"));
    ASSERT_TRUE(catalogue);
    int opened = 0;
    int refused = 0;
    for (const QString &path : FilesIn(kFuzzDir + QStringLiteral("/corpus")))
        ++(projectfile::ReadProject(ReadAll(path), catalogue->models).project ? opened : refused);
    EXPECT_GE(opened, 3);
    EXPECT_GE(refused, 3);
}
