#pragma once
// The hand-written answers of answers/: a profile with 15 user posts and 2
// saved posts, a hashtag page with posts and top posts, a location page, a
// tagged-posts answer, a carousel of two members, a reels answer with two
// reels, a highlight list, a top-search answer and a likers list with a
// status.
#include "support/file_contents.h"

#include <gtest/gtest.h>

#include <string>

namespace framory::test {

inline std::string answerFixture(const std::string& name)
{
    const std::string text = readFile(std::string(FRAMORY_TEST_SOURCE_DIR) + "/answers/" + name);
    EXPECT_FALSE(text.empty()) << "missing fixture " << name;
    return text;
}

} // namespace framory::test
