#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

TEST(MemoryStream, StartsEmpty) {
    TMemoryStream s;
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}
