/*
 * Parses the command line into Options and holds the usage text. parse_options walks the arguments
 * in order. -h/--help is the only option without a value; every other option consumes the next
 * argument, and a later occurrence of an option overwrites an earlier one. Numbers go through
 * whole_number, which throws UsageError naming the option and its allowed range; main catches it
 * and prints the usage text.
 */
#include "console_options.hpp"

#include <charconv>

namespace console {
namespace {

// from_chars must consume the whole text, so "8443x", "" and " 80" are refused, and out-of-range
// or overflowing values fail the same way; for --port, "0" gives "--port needs a whole number from
// 1 to 65535, not "0"".
long whole_number(const std::string& option, const std::string& text, long low, long high) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(option + " needs a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  }
  return value;
}

}  // namespace

// Also printed by the prompt's "help" command and after a usage error.
const char* usage() {
  return "usage: backend-console [--port N] [--cert FILE] [--key FILE]\n"
         "                       [--file REQUESTS] [--timeout SECONDS] [--connect-timeout SECONDS]\n"
         "                       [--report DIR]\n"
         "\n"
         "Plays the backend for a local agent: listens with TLS on 127.0.0.1 (path /ws),\n"
         "accepts the agent's link and sends it the requests you type, showing each reply.\n"
         "\n"
         "  --port N              port to listen on (default 8443)\n"
         "  --cert FILE           server certificate chain, PEM (default localhost.pem)\n"
         "  --key FILE            private key of that certificate, PEM (default localhost.key)\n"
         "  --file REQUESTS       send the requests of this file, one per line, each after the\n"
         "                        previous reply, then exit; no prompt\n"
         "  --timeout SECONDS     longest wait for one reply (default 60)\n"
         "  --connect-timeout S   longest wait for the agent to connect (default 60)\n"
         "  --report DIR          for every backtest reply, ask the agent for the bars the\n"
         "                        backtest ran over and write a report page (HTML that\n"
         "                        opens offline: price with the trades, equity, drawdown,\n"
         "                        metrics) into DIR, made when missing\n"
         "\n"
         "A request is raw JSON, or the short form: an action name, then name=value pairs:\n"
         "  place_order symbol=AAPL action=BUY quantity=10 order_type=LMT price=150\n"
         "  backtest_strategy prompt=\"Buy AAPL when the 20-day SMA crosses above the 50-day SMA\"\n"
         "  cancel_order order_id=$last.data.0.order_id\n"
         "Values: numbers, true, false, null, \"quoted text\", [lists] and {objects} as JSON;\n"
         "$last.path takes a part of the previous reply; any other word is a text.\n"
         "Lines that are empty or start with # are skipped.\n";
}

Options parse_options(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "-h" || option == "--help") {
      options.help = true;
      continue;
    }
    // Checked before the name, so a trailing "--port" and a trailing unknown word both get this
    // message.
    if (i + 1 >= arguments.size()) throw UsageError("unknown option or missing value: " + option);
    const std::string& value = arguments[++i];
    if (option == "--port") {
      // The range check keeps the narrowing cast lossless.
      options.port = static_cast<unsigned short>(whole_number(option, value, 1, 65535));
    } else if (option == "--cert") {
      options.certificate_file = value;
    } else if (option == "--key") {
      options.key_file = value;
    } else if (option == "--file") {
      options.request_file = value;
    } else if (option == "--report") {
      // Refused here so main never gets an empty path to create.
      if (value.empty()) throw UsageError("--report needs a folder");
      options.report_dir = value;
    } else if (option == "--timeout") {
      // Both timeouts accept 1 to 86400 seconds; zero is refused.
      options.reply_timeout = std::chrono::seconds(whole_number(option, value, 1, 86400));
    } else if (option == "--connect-timeout") {
      options.connect_timeout = std::chrono::seconds(whole_number(option, value, 1, 86400));
    } else {
      throw UsageError("unknown option: " + option);
    }
  }
  return options;
}

}  // namespace console
