#include "installer/SQLInstaller.h"

#include "platform/db/testing/DatabaseFixture.h"

namespace orv::installer {
namespace {

TEST(SQLInstaller, Placeholder) {}

} // namespace
} // namespace orv::installer
