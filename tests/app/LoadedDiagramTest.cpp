// The project file read into a diagram of its own and written from one.
#include "support/EditProject.h"
#include "support/WiredDiagram.h"

#include "app/ProjectFile.h"

#include <gtest/gtest.h>

namespace {

using namespace projectfile;

// A wired diagram over three pages with a text box and a user glyph, and its header.
struct StoredDiagram
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    CProjectHeader header;

    StoredDiagram()
    {
        d.Add(ITEM_INPUT, "I01", 20, 20);
        d.Add(ITEM_OUTPUT, "Q01", 300, 1400);
        d.Wire("I01", "0", "Q01", "1");
        d.Diagram().InsertSplitPoint(0);
        CTextBox box;
        box.m_strText = "third page";
        box.m_nY = 1400;
        d.Diagram().m_texts.Add(box);
        header.nPages = 3;
        header.userGlyphs[39][31] = 0x81;
    }

    QByteArray Write() { return WriteProject(header, d.Diagram()); }
};

TEST(LoadedDiagram, HoldsTheWholeFileAndWritesItAgainByteForByte)
{
    StoredDiagram stored;
    const QByteArray bytes = stored.Write();
    const LoadResult r = ReadProject(bytes, {MakeTestModel(8)});
    ASSERT_TRUE(r.project) << LoadErrorText(r).toStdString();
    const CDiagram &diagram = r.project->diagram;

    EXPECT_EQ(diagram.m_nPages, 3);
    EXPECT_EQ(diagram.m_userGlyphs[39][31], 0x81);
    EXPECT_EQ(diagram.m_items.GetCount(), 4) << "two blocks and a junction pair";
    EXPECT_EQ(diagram.m_wires.GetCount(), 2);
    EXPECT_EQ(diagram.m_texts.GetCount(), 1);
    EXPECT_EQ(WriteProject(r.project->header, diagram), bytes);
    EXPECT_EQ(WriteProject(r.project->header, CDiagram(diagram)), bytes) << "and so does a copy";
}

} // namespace
