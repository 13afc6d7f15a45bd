#pragma once
// The end of the program when the player cannot be had at all.

// Shows `message` with the caption "Fail occured", then ends the process with exit code 1.
[[noreturn]] void fatalError(const char* message);
