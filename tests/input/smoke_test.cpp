#include <gtest/gtest.h>

// Placeholder so the suite has a test until the real ones land.
TEST(Smoke, Builds) { SUCCEED(); }
