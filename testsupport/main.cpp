#include "testsupport/PrivateConfig.h"

#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const orv::testing::TPrivateUserConfig config;
    // The locale of the environment, as the programs run under it (Qt's
    // application object sets it in each of them): tests see what users see.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
