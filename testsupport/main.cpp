#include "testsupport/PrivateConfig.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const orv::testing::TPrivateUserConfig config;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
