/*
 * Checks only that ken_burns::create returns something that tests true for the name "static".
 */
#include "orvane/slideshow2/ken_burns.h"

#include <gtest/gtest.h>

TEST(KenBurns, Placeholder) { EXPECT_TRUE(orvane::media::slideshow2::ken_burns::create("static")); }
