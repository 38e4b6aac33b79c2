// The command line: each way of giving an option its value, with what it
// sets or the line that says what is wrong.
#include "shell/args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/replay.h"
#include "support.h"

namespace vqz {
namespace {

// What the command line asked for, as one line to compare: the run and the
// three values, or the error.
std::string asked(const std::vector<const char*>& argv) {
  Args args = parse_args(argv);
  auto value = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "-"; };
  switch (args.run) {
    case Args::Run::kHelp:
      return "help";
    case Args::Run::kVersion:
      return "version";
    case Args::Run::kBadArgument:
      return args.error;
    case Args::Run::kGame:
      break;
  }
  return "game record=" + value(args.record) + " replay=" + value(args.replay) +
         " speed=" + value(args.speed);
}

TEST(Args, EachFormOfAnOptionWithAValue) {
  struct Row {
    std::vector<const char*> argv;
    const char* asked;
  };
  const Row rows[] = {
      {{}, "game record=- replay=- speed=-"},
      // --record FILE
      {{"--record", "a.vqzr"}, "game record='a.vqzr' replay=- speed=-"},
      {{"--record=a.vqzr"}, "game record='a.vqzr' replay=- speed=-"},
      {{"--record=a=b"}, "game record='a=b' replay=- speed=-"},
      {{"--record", "录像.vqzr"}, "game record='录像.vqzr' replay=- speed=-"},
      {{"--record", "-"}, "game record='-' replay=- speed=-"},
      {{"--record=--speed"}, "game record='--speed' replay=- speed=-"},
      {{"--record"}, "vqz: a value is needed after '--record' (vqz --help lists the options)"},
      {{"--record="}, "vqz: a value is needed after '--record=' (vqz --help lists the options)"},
      {{"--record", ""}, "vqz: a value is needed after '--record' (vqz --help lists the options)"},
      {{"--record", "--speed", "2"},
       "vqz: a value is needed after '--record' (vqz --help lists the options)"},
      // --replay FILE
      {{"--replay", "a.vqzr"}, "game record=- replay='a.vqzr' speed=-"},
      {{"--replay=a.vqzr"}, "game record=- replay='a.vqzr' speed=-"},
      {{"--replay"}, "vqz: a value is needed after '--replay' (vqz --help lists the options)"},
      {{"--replay="}, "vqz: a value is needed after '--replay=' (vqz --help lists the options)"},
      {{"--replay", ""}, "vqz: a value is needed after '--replay' (vqz --help lists the options)"},
      {{"--replay", "--help"},
       "vqz: a value is needed after '--replay' (vqz --help lists the options)"},
      // --speed N, kept as given: the replay checks the number
      {{"--replay", "a", "--speed", "3"}, "game record=- replay='a' speed='3'"},
      {{"--replay", "a", "--speed=3"}, "game record=- replay='a' speed='3'"},
      {{"--speed=3", "--replay=a"}, "game record=- replay='a' speed='3'"},
      {{"--replay", "a", "--speed", "x"}, "game record=- replay='a' speed='x'"},
      {{"--replay", "a", "--speed", "-1"}, "game record=- replay='a' speed='-1'"},
      {{"--replay", "a", "--speed"},
       "vqz: a value is needed after '--speed' (vqz --help lists the options)"},
      {{"--replay", "a", "--speed="},
       "vqz: a value is needed after '--speed=' (vqz --help lists the options)"},
      {{"--replay", "a", "--speed", ""},
       "vqz: a value is needed after '--speed' (vqz --help lists the options)"},
      // the options without a value, and what is no option
      {{"--help"}, "help"},
      {{"--version"}, "version"},
      {{"--help=1"}, "vqz: no value is taken by '--help=1' (vqz --help lists the options)"},
      {{"--version="}, "vqz: no value is taken by '--version=' (vqz --help lists the options)"},
      {{"--record", "a", "b"}, "vqz: unknown argument 'b' (vqz --help lists the options)"},
      {{"--records", "a"}, "vqz: unknown argument '--records' (vqz --help lists the options)"},
      {{"--rec=a"}, "vqz: unknown argument '--rec=a' (vqz --help lists the options)"},
      {{"-record", "a"}, "vqz: unknown argument '-record' (vqz --help lists the options)"},
      {{"--record\x1b[2J", "a"},
       "vqz: unknown argument '--record\\x1b[2J' (vqz --help lists the options)"},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const char* arg : row.argv) line += std::string(" ") + arg;
    SCOPED_TRACE("vqz" + line);
    EXPECT_EQ(asked(row.argv), row.asked);
  }
}

// The number --speed takes, as the replay reads it: a whole number from 0
// (as fast as it goes) to 1000, written plainly.
class SpeedArg : public testing::GameTest {};

TEST_F(SpeedArg, AWholeNumberFrom0To1000) {
  write_file("a.vqzr", "vqz-recording 2 v1.0.0-pre2\nseed 1\n");
  const char* kWant = "vqz: --speed wants a whole number from 0 to 1000, not '";
  struct Row {
    const char* speed;
    std::optional<std::string> error;
  } rows[] = {
      {"0", std::nullopt},
      {"1", std::nullopt},
      {"1000", std::nullopt},
      {"007", std::nullopt},
      {"1001", std::string(kWant) + "1001'"},
      {"-1", std::string(kWant) + "-1'"},
      {"+2", std::string(kWant) + "+2'"},
      {"1.5", std::string(kWant) + "1.5'"},
      {"2x", std::string(kWant) + "2x'"},
      {" 2", std::string(kWant) + " 2'"},
      {"0x10", std::string(kWant) + "0x10'"},
      {"99999999999", std::string(kWant) + "99999999999'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.speed);
    Args args = parse_args(std::vector<const char*>{"--replay", "a.vqzr", "--speed", row.speed});
    ASSERT_EQ(args.run, Args::Run::kGame);
    RecordedRun run;
    EXPECT_EQ(run.start(args), row.error);
  }
}

}  // namespace
}  // namespace vqz
