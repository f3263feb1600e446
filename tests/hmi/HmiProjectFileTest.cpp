// The HMI bytes of a project file written by hand from the file layout: the loader reads each
// screen cell and user glyph where the layout puts it, the saver writes the same bytes back, and
// the HMI editor opened and closed over it changes none of them.
#include "app/ProjectFile.h"
#include "hmi/HmiEditModel.h"
#include "model/Blocks.h"
#include "support/EditProject.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray StoredFile()
{
    QFile file(QStringLiteral(QUILL_HMI_TEST_DATA "/HmiScreens.kfb"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

TEST(HmiProjectFile, TheLoaderReadsTheLayoutAndTheSaverWritesItBack)
{
    const QByteArray bytes = StoredFile();
    ASSERT_EQ(bytes.size(), 1668) << "tests/hmi/data/HmiScreens.kfb";
    const auto loaded = projectfile::ReadProject(bytes, {MakeTestModel(8)});
    ASSERT_TRUE(loaded.project) << projectfile::LoadErrorText(loaded).toStdString();
    projectfile::CLoadedProject &project = *loaded.project;
    ASSERT_EQ(project.diagram.m_items.GetCount(), 1);
    const auto &hmi = dynamic_cast<const CHMI &>(*project.diagram.m_items[0]);
    EXPECT_EQ(hmi.m_strName, "H01");
    EXPECT_EQ(hmi.m_nSetting, 1);

    struct Cell
    {
        int c;
        std::uint8_t tag;
        LcdCode code;
    };
    const Cell written[] = {{0, 'H', 'H' + 247}, {1, 'i', 'i' + 247}, {2, 0x7B, 507}, {3, 0xFF, 1216},
                            {4, 7, 7},           {5, 0xFE, 1210},     {6, 8, 3},      {12, '0', '0' + 247},
                            {47, 0x7E, 510}};
    for (int c = 0; c < CHMI::kCells; ++c) {
        Cell expected{c, 0x20, 279};
        for (const Cell &cell : written)
            if (cell.c == c)
                expected = cell;
        EXPECT_EQ(hmi.m_cellChar[static_cast<std::size_t>(c)], expected.tag) << "cell " << c;
        EXPECT_EQ(hmi.m_cellAttr[static_cast<std::size_t>(c)], expected.code) << "cell " << c;
    }
    for (int g = 0; g < 40; ++g)
        for (int b = 0; b < 32; ++b)
            ASSERT_EQ(project.diagram.m_userGlyphs[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)],
                      static_cast<std::uint8_t>(g * 32 + b * 5 + 1))
                << "glyph " << g << " byte " << b;

    EXPECT_EQ(projectfile::WriteProject(project.header, project.diagram), bytes);

    // The editor loads the screen as the LCD shows it and writes it back: nothing may change.
    hmi::CHMIEditModel editor(project.diagram, nullptr);
    editor.Init();
    EXPECT_FALSE(editor.DiffersFromDiagram());
    editor.WriteBack();
    project.header.userGlyphs = project.diagram.m_userGlyphs;
    EXPECT_EQ(projectfile::WriteProject(project.header, project.diagram), bytes);
}
