/*
 * Checks how a description file and a type file in one folder are joined into a model catalogue,
 * and which error comes back when one of them is missing or wrong. The fixture gives a test its
 * own empty folder, two builders make valid file text, and the tests then replace one file at a
 * time so that a single cause decides the result. A separate test reads the installed files, so it
 * needs them in the default install folder.
 */
#include "app/ModelCatalogue.h"

#include "platform/InstallDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns void because a fatal gtest assertion needs that. The file is closed when the QFile goes
// out of scope, so its bytes are written before the catalogue is read.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Record(const char *name)
{
    return QByteArray("Mode=") + name +
           "\nInput=12\nAnalog input=8\nOutput=8\nMarker=15\nN Marker=15\nX=12\nY=12\nL=8\nH=15\nPWM=2\n"
           "Shift=1\nRTC=8\nTimer=15\nCounter=15\nComparator Analog=8\n1KHz Input=2\n";
}

// Eleven lines stand for one model: 2 gives "Total=2" and 22 lines, 0 gives the header alone.
QByteArray Descriptions(int n)
{
    QByteArray text = "Total=" + QByteArray::number(n) + "\n";
    for (int k = 0; k < n * 11; ++k)
        text += "line\n";
    return text;
}

// A folder with spaces in its name, to keep path handling honest.
class CatalogueFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + "/install dir";
        ASSERT_TRUE(QDir().mkpath(m_path));
    }
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST(ModelCatalogueData, TheShippedFilesOfEveryLibraryRead)
{
    const QString dir = platform::DefaultInstallDir();
    for (const char *library : {"FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"}) {
        CatalogueError error = CatalogueError::None;
        const auto catalogue = ReadModelCatalogue(dir, library, &error);
        ASSERT_TRUE(catalogue) << library << " error " << static_cast<int>(error);
        EXPECT_EQ(catalogue->nTotal, 18);
        ASSERT_EQ(catalogue->models.size(), 18u);
        EXPECT_EQ(catalogue->descriptions.size(), 18u);
        EXPECT_EQ(catalogue->models[3].m_nIndex, 3);
        EXPECT_FALSE(catalogue->models[0].m_strName.empty());
    }
}

TEST_F(CatalogueFolder, ReadsBothFilesOrNothing)
{
    WriteFile(m_path + "/Tarvik.spe", Descriptions(2));
    WriteFile(m_path + "/Tarvik.typ", Record("A1") + "\r\n" + Record("B2"));
    auto catalogue = ReadModelCatalogue(m_path, "FBDsrc.dll");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->models[1].m_strName, "B2");
    EXPECT_EQ(catalogue->models[1].m_nIndex, 1);
    EXPECT_EQ(catalogue->models[1].m_nAnalogComparators, 8);

    CatalogueError error = CatalogueError::None;
    EXPECT_FALSE(ReadModelCatalogue(m_path, "FBDsrc_Simplified.dll", &error));
    EXPECT_EQ(error, CatalogueError::NoDescriptionFile);
    EXPECT_FALSE(ReadModelCatalogue(m_path, "unknown.dll", &error));
    EXPECT_EQ(error, CatalogueError::NoDescriptionFile);

    // The type file still holds two records, so raising the total to three is the sole change.
    // Opening with WriteOnly empties the old file first.
    WriteFile(m_path + "/Tarvik.spe", Descriptions(3));
    EXPECT_FALSE(ReadModelCatalogue(m_path, "FBDsrc.dll", &error));
    EXPECT_EQ(error, CatalogueError::BadTypeFile) << "three models announced, two records";

    WriteFile(m_path + "/Tarvik.spe", "Total=-4\n");
    EXPECT_FALSE(ReadModelCatalogue(m_path, "FBDsrc.dll", &error));
    EXPECT_EQ(error, CatalogueError::BadDescriptionFile);

    // A valid description file without models, so the missing type file is what fails: a total of
    // 0 does not excuse its absence.
    WriteFile(m_path + "/Tarvik.spe", Descriptions(0));
    QFile::remove(m_path + "/Tarvik.typ");
    EXPECT_FALSE(ReadModelCatalogue(m_path, "FBDsrc.dll", &error));
    EXPECT_EQ(error, CatalogueError::NoTypeFile);
}

TEST_F(CatalogueFolder, ZeroModelsGiveAnEmptyCatalogue)
{
    WriteFile(m_path + "/Tarvik.spe", Descriptions(0));
    WriteFile(m_path + "/Tarvik.typ", "");
    const auto catalogue = ReadModelCatalogue(m_path, "FBDsrc.dll");
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(catalogue->models.empty());
    EXPECT_TRUE(catalogue->descriptions.empty());
}

TEST(ModelFlags, FixedTableOverTheCatalogueIndex)
{
    // Index 1 has flags 0 as well, so a result of 0 does not tell a valid index from one outside 0
    // to 17.
    const int expected[18] = {8, 0, 64, 4, 10, 2, 6, 24, 16, 80, 20, 26, 18, 22, 48, 52, 66, 82};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(ModelFlagsOf(i), expected[i]) << i;
    EXPECT_EQ(ModelFlagsOf(-1), 0);
    EXPECT_EQ(ModelFlagsOf(18), 0);
}
