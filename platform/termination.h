#pragma once
// The signals that ask the program to end, and what the process does with the others it meets
// on a terminal that goes away or a disk that fills up.
//
// SIGINT, SIGTERM and SIGHUP only set a flag: the frame loop sees it as a quit message and ends
// through the teardown (the sound fades out, exit 0), and the export stops between two blocks of
// audio and removes the file it was writing. A message box that is up when one arrives is closed
// so that its call returns, and a box never outlives the process.
//
// SIGPIPE and SIGXFSZ are ignored: a write to a closed standard error, or past the file-size
// limit, fails with EPIPE or EFBIG like any other write instead of killing the process.
//
// On Windows the C runtime's console signals stay with SDL, and nothing here changes them.

namespace platform {

// Installs the handlers; once, early in main, before any thread starts.
void catchTerminationSignals();

// Whether one of the termination signals has arrived since catchTerminationSignals.
bool terminationRequested();

// Brackets a modal message box shown from this thread (platform/message_box.cpp): a process
// forked in between is taken for the box's own and ended with the program.
void messageBoxOpening();
void messageBoxClosed();

}  // namespace platform
