/*
 * Checks console::parse_options, which turns a list of argument strings into console::Options. It
 * covers the defaults with no arguments, each option taking its value from the argument after it,
 * and refused lines raising UsageError with a message that names the problem.
 */
#include "console_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ConsoleOptions, DefaultsFitTheDemo) {
  const console::Options options = console::parse_options({});
  EXPECT_EQ(options.port, 8443);
  EXPECT_EQ(options.certificate_file, "localhost.pem");
  EXPECT_EQ(options.key_file, "localhost.key");
  EXPECT_FALSE(options.request_file.has_value());
  EXPECT_FALSE(options.report_dir.has_value());
  EXPECT_EQ(options.reply_timeout.count(), 60);
  EXPECT_FALSE(options.help);
}

// Every option but --help takes the next argument as its value; --help is a bare flag.
TEST(ConsoleOptions, EveryOptionIsTaken) {
  const console::Options options = console::parse_options(
      {"--port", "9443", "--cert", "c.pem", "--key", "k.pem", "--file", "tour.txt", "--timeout",
       "5", "--connect-timeout", "7", "--report", "reports", "--help"});
  EXPECT_EQ(options.port, 9443);
  EXPECT_EQ(options.certificate_file, "c.pem");
  EXPECT_EQ(options.key_file, "k.pem");
  EXPECT_EQ(options.request_file, "tour.txt");
  EXPECT_EQ(options.reply_timeout.count(), 5);
  EXPECT_EQ(options.connect_timeout.count(), 7);
  EXPECT_EQ(options.report_dir, "reports");
  EXPECT_TRUE(options.help);
}

// One refused command line, and a piece of text its UsageError message must contain.
struct RefusedOptions {
  std::vector<std::string> arguments;
  std::string message_part;
};

class RefusedCommandLines : public ::testing::TestWithParam<RefusedOptions> {};

// Only a substring is matched, so the text around the named problem may change freely. An
// exception other than UsageError fails the test.
TEST_P(RefusedCommandLines, NameTheProblem) {
  try {
    console::parse_options(GetParam().arguments);
    ADD_FAILURE() << "accepted";
  } catch (const console::UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message_part), std::string::npos) << e.what();
  }
}

// Ports must be whole numbers from 1 to 65535, so 0, 65536, trailing letters and a sign are
// refused. A last option with no value, an empty report folder and an unknown option are refused
// too.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedCommandLines,
    ::testing::Values(RefusedOptions{{"--port", "0"}, "--port needs a whole number from 1 to 65535"},
                      RefusedOptions{{"--port", "65536"}, "not \"65536\""},
                      RefusedOptions{{"--port", "84x"}, "not \"84x\""},
                      RefusedOptions{{"--port", "-1"}, "not \"-1\""},
                      RefusedOptions{{"--timeout", "0"}, "--timeout needs a whole number"},
                      RefusedOptions{{"--file"}, "missing value: --file"},
                      RefusedOptions{{"--report", ""}, "--report needs a folder"},
                      RefusedOptions{{"--verbose", "1"}, "unknown option: --verbose"}));

}  // namespace
