#pragma once
// The command line. Without arguments the program is the music disk and nothing else; the
// options below only ask for something instead of it, in the GNU manner: --help and --version
// print and exit 0, anything unknown is a one-line error and exit code 2.
#include <span>
#include <string>

struct CommandLine {
    enum class Action { Play, Help, Version, Export, Error };

    Action action = Action::Play;
    std::string exportDir;  // Export: the folder the album is written to
    bool force = false;     // Export: files already there may be replaced
    std::string error;      // Error: what was wrong, one line without the program's name
};

// `args` are the arguments after the program's name.
CommandLine parseCommandLine(std::span<const char* const> args);

// The texts --help and --version print, each ending with a newline.
std::string helpText();
std::string versionText();

inline constexpr int exitUsage = 2;
