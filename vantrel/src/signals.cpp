/*
 * Turns entry and exit rules into a signal for each bar. The constructor compiles each rule into
 * Tests over Slots. A rule is an OR of alternatives, each an AND of comparisons. Each distinct
 * operand, shift included, gets one Slot holding a streaming indicator, a bar column or a
 * constant. Each advance call feeds bar i to every slot through the Advance visitor. It then
 * checks both rules against the slots' current and previous values and stores the results in
 * entry_ and exit_. Indicator states build up bar by bar, so advance must be called once per bar
 * with i increasing.
 */
#include "vantrel/signals.hpp"

#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>
#include <tuple>
#include <variant>

#include "vantrel/indicators.hpp"

namespace vantrel {

namespace {

enum class Column { open, high, low, close };
struct Constant {
  double value;
};
struct MacdOutput {
  indicators::Macd state;
  int output;  // 0 line, 1 signal, 2 histogram
};
struct BandOutput {
  indicators::Bollinger state;
  int output;  // 0 upper, 1 middle, 2 lower
};
struct HighLow {
  indicators::ExtremeBefore state;
  bool highs;
};
using State = std::variant<Column, Constant, indicators::Sma, indicators::Ema, indicators::Rsi, indicators::Atr,
                           MacdOutput, BandOutput, HighLow>;

// One operand's value at the current and the previous close. A shifted operand
// keeps its last shift+1 values and reads the oldest.
struct Slot {
  State state;
  std::size_t shift = 0;
  // Holds at most shift+1 values, so the oldest one is the value from shift bars ago.
  std::deque<double> recent;
  double now = indicators::undefined, before = indicators::undefined;

  void take(double value) {
    recent.push_back(value);
    if (recent.size() > shift + 1) recent.pop_front();
    before = now;
    // With shift 2, taking a, b, c leaves now undefined after a and b, then a after c. Taking d
    // then makes now b and before a. With shift 0, now is the value just taken.
    now = recent.size() == shift + 1 ? recent.front() : indicators::undefined;
  }
};

State state_of(const Operand& o) {
  const std::string& k = o.indicator;
  if (k == "value") return Constant{o.value};
  if (k == "close") return Column::close;
  if (k == "open") return Column::open;
  if (k == "high") return Column::high;
  if (k == "low") return Column::low;
  if (k == "sma") return indicators::Sma(o.period);
  if (k == "ema") return indicators::Ema(o.period);
  if (k == "rsi") return indicators::Rsi(o.period);
  if (k == "atr") return indicators::Atr(o.period);
  if (k == "highest_high") return HighLow{indicators::ExtremeBefore(o.period, true), true};
  if (k == "lowest_low") return HighLow{indicators::ExtremeBefore(o.period, false), false};
  // Any output other than "line" or "signal" selects the histogram; for bollinger below, anything
  // but "upper" or "middle" selects the lower band.
  if (k == "macd") return MacdOutput{{o.fast, o.slow, o.signal}, o.output == "line" ? 0 : o.output == "signal" ? 1 : 2};
  if (k == "bollinger")
    return BandOutput{{o.period, o.width}, o.output == "upper" ? 0 : o.output == "middle" ? 1 : 2};
  throw std::invalid_argument("no indicator named " + k);
}

// Feeds bar i to one slot's state and returns that slot's value for the bar. Indicator states are
// taken by reference, so each call moves them one bar on. Columns and constants only read.
struct Advance {
  const BarTable& bars;
  std::size_t i;

  double operator()(Column c) const {
    switch (c) {
      case Column::open: return bars.open[i];
      case Column::high: return bars.high[i];
      case Column::low: return bars.low[i];
      case Column::close: break;
    }
    return bars.close[i];
  }
  double operator()(Constant c) const { return c.value; }
  double operator()(indicators::Sma& s) const { return s.next(bars.close[i]); }
  double operator()(indicators::Ema& s) const { return s.next(bars.close[i]); }
  double operator()(indicators::Rsi& s) const { return s.next(bars.close[i]); }
  double operator()(indicators::Atr& s) const { return s.next(bars.high[i], bars.low[i], bars.close[i]); }
  double operator()(HighLow& s) const { return s.state.next(s.highs ? bars.high[i] : bars.low[i]); }
  double operator()(MacdOutput& s) const {
    const auto v = s.state.next(bars.close[i]);
    return s.output == 0 ? v.line : s.output == 1 ? v.signal : v.histogram;
  }
  double operator()(BandOutput& s) const {
    const auto v = s.state.next(bars.close[i]);
    return s.output == 0 ? v.upper : s.output == 1 ? v.middle : v.lower;
  }
};

enum class Op { above, below, crosses_above, crosses_below };

Op op_of(const std::string& name) {
  if (name == "above") return Op::above;
  if (name == "below") return Op::below;
  if (name == "crosses_above") return Op::crosses_above;
  if (name == "crosses_below") return Op::crosses_below;
  throw std::invalid_argument("no comparison named " + name);
}

struct Test {
  std::size_t left, right;  // slots
  Op op;
};

bool holds(const Test& t, const std::vector<Slot>& slots) {
  const Slot& left = slots[t.left];
  const Slot& right = slots[t.right];
  const double l = left.now, r = right.now;
  // An undefined (NaN) value on either side makes every comparison false. This happens while an
  // indicator warms up or a shift is not yet filled.
  if (std::isnan(l) || std::isnan(r)) return false;
  switch (t.op) {
    case Op::above: return l > r;
    case Op::below: return l < r;
    default: break;
  }
  // A cross also needs both previous values, so none can fire on the first bar a line is defined.
  // Example: pl 9, pr 10, l 11, r 10 is crosses_above. pl 10 with pr 10 also counts, since equal
  // is on the line.
  const double pl = left.before, pr = right.before;
  if (std::isnan(pl) || std::isnan(pr)) return false;
  // A cross: on or beyond the line at the previous close, strictly past it now.
  return t.op == Op::crosses_above ? pl <= pr && l > r : pl >= pr && l < r;
}

using Alternatives = std::vector<std::vector<Test>>;

// True when every test of at least one alternative holds. An empty rule is never true, and an
// alternative with no tests always is.
bool any_holds(const Alternatives& rule, const std::vector<Slot>& slots) {
  for (const auto& tests : rule) {
    bool all = true;
    for (const auto& t : tests)
      if (!holds(t, slots)) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

// Operands that are the same line share one slot.
using Known = std::map<std::tuple<std::string, int, int, int, int, double, std::string, double, int>, std::size_t>;

}  // namespace

struct SignalReader::Lines {
  std::vector<Slot> slots;
  Alternatives entry, exit;

  // The key covers every operand field, shift included. So the same indicator at two shifts gets
  // two slots, each with its own indicator state.
  std::size_t slot_of(const Operand& o, Known& known) {
    const auto key = std::make_tuple(o.indicator, o.period, o.fast, o.slow, o.signal, o.width, o.output, o.value, o.shift);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    slots.push_back(Slot{state_of(o), static_cast<std::size_t>(o.shift), {}});
    known.emplace(key, slots.size() - 1);
    return slots.size() - 1;
  }

  Alternatives compile(const Rule& rule, auto& known) {
    Alternatives out;
    for (const auto& all : rule) {
      auto& tests = out.emplace_back();
      for (const auto& c : all) tests.push_back(Test{slot_of(c.left, known), slot_of(c.right, known), op_of(c.op)});
    }
    return out;
  }
};

SignalReader::SignalReader(const Rule& entry, const Rule& exit) : lines_(std::make_unique<Lines>()) {
  Known known;
  // Passing the same known map to both rules lets entry and exit read shared slots, so each line
  // advances once per bar.
  lines_->entry = lines_->compile(entry, known);
  lines_->exit = lines_->compile(exit, known);
}

SignalReader::~SignalReader() = default;
SignalReader::SignalReader(SignalReader&&) noexcept = default;
SignalReader& SignalReader::operator=(SignalReader&&) noexcept = default;

void SignalReader::advance(const BarTable& bars, std::size_t i) {
  const Advance step{bars, i};
  // Every slot takes its value before either rule is checked, so all tests compare values from the
  // same bar.
  for (Slot& s : lines_->slots) s.take(std::visit(step, s.state));
  entry_ = any_holds(lines_->entry, lines_->slots);
  exit_ = any_holds(lines_->exit, lines_->slots);
}

}  // namespace vantrel
