// The started program keeps the C library's numbers with a point on a desktop whose locale writes
// a comma, and gives the desktop's setting back when it ends.
#include "AppFixture.h"

#include "support/CommaLocale.h"

#include <cstdio>
#include <string>

namespace {

std::string CLibraryText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

TEST_F(AppTest, StartUpKeepsThePointInTheCLibrarysNumbers)
{
    QUILL_USE_COMMA_LOCALE(comma);
    ASSERT_EQ(CLibraryText(1.5), "1,50");
    ASSERT_TRUE(Start());
    EXPECT_EQ(CLibraryText(1.5), "1.50");
    m_app->ExitInstance();
    EXPECT_EQ(CLibraryText(1.5), "1,50") << "the desktop's setting comes back at the end";
}
