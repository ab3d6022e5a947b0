// The command line: help, values and refusals.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tws-sim/server/options.hpp"

namespace sim {
namespace {

// -h is the short form. Help is reported even alongside other options, and the usage text must
// list --help.
TEST(Options, HelpIsAnOptionNotAnError) {
  EXPECT_TRUE(parse_options({"--help"}).help);
  EXPECT_TRUE(parse_options({"--port", "7000", "-h"}).help);
  EXPECT_FALSE(parse_options({"--port", "7000"}).help);
  EXPECT_NE(usage().find("--help"), std::string::npos);
}

// --error takes name:code:text, split at the colons, giving code 321 and text "Nope". An unknown
// request name or an unknown option throws invalid_argument.
TEST(Options, FaultsNameTheNewRequestKinds) {
  const auto o = parse_options({"--ignore", "reqPnL", "--error", "reqExecutions:321:Nope"});
  ASSERT_NE(o.fault(Fault::Kind::Ignore, "reqPnL"), nullptr);
  const Fault* f = o.fault(Fault::Kind::Error, "reqExecutions");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->code, 321);
  EXPECT_EQ(f->text, "Nope");
  EXPECT_THROW(parse_options({"--ignore", "reqNothing"}), std::invalid_argument);
  EXPECT_THROW(parse_options({"--verbose"}), std::invalid_argument);
}

}  // namespace
}  // namespace sim
