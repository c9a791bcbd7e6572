#include "shell/main_window/frm_about.h"

#include <gtest/gtest.h>

// The About box and the settings file's build stamp show the project's version, which the build
// hands to the main window's library; without it they would show a placeholder.
TEST(ProgramVersion, IsTheProjectsVersion)
{
    EXPECT_EQ(ProgramVersionText().toStdString(), ORMALIX_PROJECT_VERSION);
}
