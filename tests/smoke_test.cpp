/*
 * Checks that a start without a file name returns 3.
 */
#include <gtest/gtest.h>
#include "support/session.h"
TEST(Smoke, NoArgument) {
  std::string local;
  fresh_program(&local);
  EXPECT_EQ(run_scrivo({}), 3);
}
