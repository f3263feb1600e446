/*
 * Checks that the default install folder is never an empty path.
 */
#include "platform/InstallDir.h"

#include <gtest/gtest.h>

TEST(InstallDir, DefaultIsNeverEmpty)
{
    EXPECT_FALSE(platform::DefaultInstallDir().isEmpty());
}
