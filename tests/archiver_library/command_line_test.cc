// The command grammar: tokens, the two lines the program sends, and the
// errors every bad line must meet.
#include "archiver/library/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace archiver {
namespace {

// Records a failure when tokenizing fails and returns an empty list, so the comparison that
// follows also fails instead of std::get throwing.
std::vector<std::string> Tokens(std::string_view text) {
  auto result = Tokenize(text);
  EXPECT_TRUE(std::holds_alternative<std::vector<std::string>>(result)) << text;
  return std::holds_alternative<std::vector<std::string>>(result)
             ? std::get<std::vector<std::string>>(result)
             : std::vector<std::string>{};
}

// The same for parsing: returning a default CommandLine after the reported error keeps the test
// running without std::get throwing.
CommandLine Parsed(std::string_view text) {
  auto result = ParseCommandLine(text);
  if (auto* error = std::get_if<CommandLineError>(&result)) {
    ADD_FAILURE() << text << ": " << error->message;
    return {};
  }
  return std::get<CommandLine>(result);
}

// Inside quotes a backslash is plain text, so quoted folders ending in backslashes keep all of
// them. A quote only toggles quoting and can open or close in the middle of a token.
TEST(TokenizeTest, QuotesToggleAndBackslashesStayLiteral) {
  using Strings = std::vector<std::string>;
  // Runs of spaces and tabs separate tokens and produce no empty ones.
  EXPECT_EQ(Tokens("x  \"a b\"\tc"), (Strings{"x", "a b", "c"}));
  // A quoted folder ending in a run of backslashes keeps every one of them.
  EXPECT_EQ(Tokens(R"(-o"C:\Temp\Characterskin\\" "src\\\")"),
            (Strings{R"(-oC:\Temp\Characterskin\\)", R"(src\\\)"}));
  // Quotes may open and close inside a token; "" is an empty token.
  EXPECT_EQ(Tokens(R"(-i!"a b"c "" d)"), (Strings{"-i!a bc", "", "d"}));
  // Whitespace alone yields no tokens, while an unclosed quote is an error.
  EXPECT_TRUE(Tokens("   ").empty());
  EXPECT_TRUE(std::holds_alternative<CommandLineError>(Tokenize("x \"open")));
}

// The exact shape ExtractFromArchive sends, with a list of three items and a password.
TEST(ParseCommandLineTest, ExtractLineOfTheProgram) {
  const CommandLine line = Parsed(
      R"(x -i!"DATA\B" -i!"DATA\C" "E:\Program Files\Game\Jinx.zip" -o"C:\Temp\Characterskin\\" )"
      R"("DATA\Characters\Jinx\Skins\Skin01" -r -hide -y -pSecret)");
  EXPECT_EQ(line.command, Command::kExtract);
  EXPECT_EQ(line.archive, R"(E:\Program Files\Game\Jinx.zip)");
  // The -o value keeps both trailing backslashes.
  EXPECT_EQ(line.output_folder, R"(C:\Temp\Characterskin\\)");
  // The name after the folder first, then the -i! wildcards in order.
  EXPECT_EQ(line.names, (std::vector<std::string>{R"(DATA\Characters\Jinx\Skins\Skin01)",
                                                  R"(DATA\B)", R"(DATA\C)"}));
  EXPECT_TRUE(line.recursive);
  EXPECT_TRUE(line.overwrite);
  EXPECT_EQ(line.password, "Secret");
}

// The shape CompressToArchive sends for the pack build; the source name keeps its four trailing
// backslashes.
TEST(ParseCommandLineTest, AddLineOfTheProgram) {
  const CommandLine line =
      Parsed(R"(a "E:\Game\skinbase.zip" "C:\Temp\Characterskin\\\\" -hide -mx1 -mm=Deflate -mmt)");
  EXPECT_EQ(line.command, Command::kAdd);
  EXPECT_EQ(line.archive, R"(E:\Game\skinbase.zip)");
  EXPECT_EQ(line.names, std::vector<std::string>{R"(C:\Temp\Characterskin\\\\)"});
  EXPECT_EQ(line.level, 1);
  EXPECT_EQ(line.method, Method::kDeflate);
  // Bare -mmt gives 0, unlike -mmt=off, which gives 1, and -mmt=3, which gives 3.
  EXPECT_EQ(line.threads, 0);
  EXPECT_FALSE(line.recursive);
  EXPECT_FALSE(line.password.has_value());
}

TEST(ParseCommandLineTest, SwitchValues) {
  EXPECT_EQ(Parsed("a x.zip s -mx9").level, 9);
  // The -mx switch matches regardless of case, and with no -mx at all the level is 5.
  EXPECT_EQ(Parsed("a x.zip s -MX0").level, 0);
  EXPECT_EQ(Parsed("a x.zip s").level, 5);
  // "copy" is read as kStore, and both the -mm= and -m0= prefixes are accepted.
  EXPECT_EQ(Parsed("a x.zip s -mm=copy").method, Method::kStore);
  EXPECT_EQ(Parsed("a x.zip s -m0=Deflate").method, Method::kDeflate);
  EXPECT_EQ(Parsed("a x.zip s -mmt=3").threads, 3);
  EXPECT_EQ(Parsed("a x.zip s -mmt=off").threads, 1);
  EXPECT_TRUE(Parsed("a x.zip s -ms=on").solid);
  // A given empty password is no password.
  EXPECT_FALSE(Parsed("x x.zip -p").password.has_value());
  // "--" ends the switches.
  EXPECT_EQ(Parsed("x x.zip -- -r").names, std::vector<std::string>{"-r"});
  // After "--", "-r" is taken as a name, so recursion stays off.
  EXPECT_FALSE(Parsed("x x.zip -- -r").recursive);
}

// Each message is only checked for containing the listed text, so only that text is fixed by the
// test.
TEST(ParseCommandLineTest, BadLinesSayWhatIsWrong) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"", "Missing command"},
      {"-y", "Missing command"},
      {"e x.zip", "Unsupported command: e"},
      {"t x.zip", "Unsupported command: t"},
      {"d x.zip", "Missing the wildcard of what to delete"},
      {"d x.zip -r", "Missing the wildcard of what to delete"},
      {"d", "Missing archive name"},
      {"x", "Missing archive name"},
      {"x \"\" -r", "Missing archive name"},
      {"a", "Missing archive name"},
      {"a x.zip", "Missing the name of what to add"},
      {"a x.zip \"\"", "Empty name"},
      {"x x.zip -q", "Unknown switch: -q"},
      {"x x.zip -x!a", "Unknown switch: -x!a"},
      {"x x.zip -i@list.txt", "Unknown switch: -i@list.txt"},
      {"x x.zip -o", "Switch -o needs a folder"},
      {"x x.zip -o\"\"", "Switch -o needs a folder"},
      {"a x.zip s -mx10", "Bad compression level"},
      {"a x.zip s -mxa", "Bad compression level"},
      {"a x.zip s -mm=", "needs a compression method"},
      {"a x.zip s -mm=LZMA", "Compression method not supported: LZMA"},
      {"a x.zip s -m0=LZMA2", "Compression method not supported: LZMA2"},
      {"a x.zip s -mm=BZip2", "Compression method not supported: BZip2"},
      {"a x.zip s -mmt=0", "Bad thread count"},
      {"a x.zip s -ms=maybe", "Unknown switch: -ms=maybe"},
      {"x \"x.zip", "Unclosed double quote"},
  };
  // ASSERT_TRUE ends the test at the first line that parses, so the remaining cases go unchecked
  // in that run.
  for (const Case& c : cases) {
    auto result = ParseCommandLine(c.line);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result)) << c.line;
    EXPECT_NE(std::get<CommandLineError>(result).message.find(c.says), std::string::npos)
        << c.line << " -> " << std::get<CommandLineError>(result).message;
  }
}

}  // namespace
}  // namespace archiver
