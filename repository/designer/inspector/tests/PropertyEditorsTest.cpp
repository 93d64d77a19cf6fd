#include "repository/designer/inspector/PropertyEditors.h"

#include <gtest/gtest.h>

namespace orv::repository::designer {
namespace {

TEST(PropertyEditorsTest, Placeholder) {}

} // namespace
} // namespace orv::repository::designer
