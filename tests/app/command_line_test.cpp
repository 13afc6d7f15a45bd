// The command line's parsing: what each argument list asks for, and the one-line errors.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Lets a table row's braced list be passed as it stands. The lists hold only the arguments,
// without the program's name, so an empty one means a plain start.
CommandLine parse(const std::vector<const char*>& args) { return parseCommandLine(args); }

TEST(CommandLineParse, ActionsAndErrors) {
    // The rows also fix precedence: help wins over version and export, yet an unknown option after
    // --help is still an error. The word after --export is taken as the folder even when it starts
    // with a dash, as in "-odd".
    const struct {
        std::vector<const char*> args;
        Action action;
        const char* exportDir;
        bool force;
        const char* error;  // a part of the error text
    } cases[] = {
        {{}, Action::Play, "", false, ""},
        {{"--help"}, Action::Help, "", false, ""},
        {{"-h"}, Action::Help, "", false, ""},
        {{"--version"}, Action::Version, "", false, ""},
        {{"--version", "--help"}, Action::Help, "", false, ""},
        {{"--export", "out"}, Action::Export, "out", false, ""},
        {{"--export=out dir"}, Action::Export, "out dir", false, ""},
        {{"--force", "--export", "-odd"}, Action::Export, "-odd", true, ""},
        {{"--export", "out", "--help"}, Action::Help, "out", false, ""},
        {{"--export"}, Action::Error, "", false, "needs a folder"},
        {{"--export="}, Action::Error, "", false, "needs a folder"},
        {{"--export", "a", "--export", "b"}, Action::Error, "", false, "twice"},
        {{"--force"}, Action::Error, "", false, "--force only goes with --export"},
        {{"--fullscreen"}, Action::Error, "", false, "unknown option '--fullscreen'"},
        {{"-x"}, Action::Error, "", false, "unknown option '-x'"},
        {{"--help", "--bogus"}, Action::Error, "", false, "unknown option '--bogus'"},
        {{"song.it"}, Action::Error, "", false, "unexpected argument 'song.it'"},
        {{"-"}, Action::Error, "", false, "unexpected argument '-'"},
    };
    for (const auto& c : cases) {
        std::string label;
        // The arguments joined together name the failing row, since all rows share the same
        // expectations.
        for (const char* a : c.args) label += std::string(" ") + a;
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action) << label;
        // For an error only the message is compared; the row's folder and `force` values are not
        // looked at. The message must contain the given part and stay on one line.
        if (c.action == Action::Error) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << label << ": " << line.error;
            EXPECT_EQ(line.error.find('\n'), std::string::npos) << label;
        } else {
            EXPECT_EQ(line.exportDir, c.exportDir) << label;
            EXPECT_EQ(line.force, c.force) << label;
        }
    }
}

// GNU's layout: a usage line first, every option listed; the version line names the program.
TEST(CommandLineTexts, HelpAndVersion) {
    const std::string help = helpText();
    // Searching backwards from position 0 can match only there, so the usage line has to be the
    // very first.
    EXPECT_EQ(help.rfind("Usage: orvanta [OPTION]...\n", 0), 0u);
    for (const char* option : {"--export DIR", "--force", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.back(), '\n');
    // The version macro is a string literal joined at compile time, and the newline after it means
    // nothing else may follow the version on that line.
    EXPECT_EQ(versionText().rfind("orvanta " ORVANTA_VERSION "\n", 0), 0u);
}

}  // namespace
