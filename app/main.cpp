/*
 * Parses the arguments into a single action, runs it and turns the outcome into the exit status:
 * runApp's own value for playing, 0 or 1 for printing and exporting, exitUsage for a line that did
 * not parse.
 */
#include "app/app.h"
#include "app/command_line.h"
#include "platform/termination.h"

#ifdef ORVANTA_EXPORT
#include "app/album_export.h"
#endif

#include <iostream>
#include <span>

// Without arguments: the music disk, reading no environment and no files. The options only
// print something or export the album instead (app/command_line.h).
int main(int argc, char** argv) {
    platform::catchTerminationSignals();
    // With argc 0 there is no program name to skip, so the span is empty; argc 3 gives argv[1] and
    // argv[2].
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    const CommandLine line = parseCommandLine(args);
    switch (line.action) {
    case CommandLine::Action::Play:
        return runApp();
    case CommandLine::Action::Help:
        // The flush makes a failed write show in the stream's state before that decides the exit
        // status.
        std::cout << helpText() << std::flush;
        return std::cout ? 0 : 1;
    case CommandLine::Action::Version:
        std::cout << versionText() << std::flush;
        return std::cout ? 0 : 1;
    case CommandLine::Action::Export:
#ifdef ORVANTA_EXPORT
        return exportAlbum({line.exportDir, line.force}, std::cerr) ? 0 : 1;
#else
        std::cerr << "orvanta: this build cannot export the album\n";
        return 1;
#endif
    case CommandLine::Action::Error:
        break;
    }
    std::cerr << "orvanta: " << line.error << " (see 'orvanta --help')\n";
    return exitUsage;
}
