#include <gtest/gtest.h>
#include "platform/math.hpp"
TEST(Math, Placeholder) { EXPECT_EQ(ht::Vec2(1, 2) + ht::Vec2(1, 1), ht::Vec2(2, 3)); }
