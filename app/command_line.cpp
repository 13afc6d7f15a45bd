/*
 * Turns the argument list into one CommandLine in a single pass from left to right. The pass only
 * records what was asked for, and the action is chosen after the last argument, so the options may
 * come in different orders. The first argument that cannot be accepted ends the pass with an Error
 * result, even when --help came before it. Nothing is printed here: the two text functions return
 * strings for the caller to output.
 */
#include "app/command_line.h"

#include <string_view>

#ifndef ORVANTA_VERSION
#error "ORVANTA_VERSION must be defined by the build"
#endif

namespace {

// Starts from a fresh CommandLine, so an error carries over neither the folder nor the force flag
// read before it.
CommandLine failed(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool exporting = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--force") {
            line.force = true;
        } else if (arg == "--export" || arg.starts_with("--export=")) {
            if (exporting) return failed("--export is given twice");
            exporting = true;
            if (arg == "--export") {
                if (i + 1 == args.size()) return failed("--export needs a folder: --export DIR");
                // The next argument is the folder whatever it looks like, and ++i keeps the loop
                // from reading it again: `--export --force` names a folder called --force.
                line.exportDir = args[++i];
            } else {
                // The prefix is 9 characters long, so --export=out leaves "out".
                line.exportDir = arg.substr(std::string_view("--export=").size());
            }
            // Reached by both spellings: `--export ""` and a bare `--export=`.
            if (line.exportDir.empty()) return failed("--export needs a folder: --export DIR");
        } else if (arg.starts_with("-") && arg != "-") {
            return failed("unknown option '" + std::string(arg) + "'");
        } else {
            return failed("unexpected argument '" + std::string(arg) + "'");
        }
    }
    // --help and --version win over everything else, as GNU programs do.
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    } else if (exporting) {
        line.action = CommandLine::Action::Export;
    } else if (line.force) {
        // Checked last, so --force beside --help or --version is accepted and has no effect.
        return failed("--force only goes with --export");
    }
    return line;
}

std::string helpText() {
    return "Usage: orvanta [OPTION]...\n"
           "Play the Orvanta music disk: eight tracker tunes in an endless loop in a small window.\n"
           "\n"
           "      --export DIR   write the album to DIR as eight FLAC files, then exit\n"
           "      --force        with --export, replace files that are already there\n"
           "  -h, --help         show this help and exit\n"
           "      --version      show the version and exit\n"
           "\n"
           "Without options the window opens and the music plays; Escape, the close button,\n"
           "SIGINT, SIGTERM or SIGHUP end it.\n"
           "\n"
           "An export that is interrupted (Ctrl-C, SIGTERM, SIGHUP) or fails keeps the tracks\n"
           "already complete, removes the one it was writing and exits 1; with --force each file\n"
           "is either as it was or wholly new. Temporary files left by an export that was killed\n"
           "outright are removed by the next one.\n"
           "\n"
           "Exit status: 0 on success, 1 when no window can be made or the export fails or is\n"
           "interrupted, 2 for a wrong command line.\n";
}

std::string versionText() {
    // The version is joined to its neighbours at compile time, so the macro must expand to a
    // string literal.
    return "orvanta " ORVANTA_VERSION "\n"
           "Code under the MIT licence; music and artwork under CC BY 4.0.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
