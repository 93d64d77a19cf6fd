#include "testsupport/PrivateConfig.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const orv::testing::TPrivateUserConfig config;
    // Window tests never need a display: they run on Qt's offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int result = 0;
    {
        // It sets the C library's locale from the environment, as in the
        // programs: tests see what users see.
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
