#pragma once

// The crash handler runs on an alternate signal stack, so that a stack overflow still leaves a
// dump. Each thread has its own such stack, or none: every thread the program starts gets one
// here, at its start.

// Gives the calling thread an alternate signal stack unless it has one; freed when the thread
// ends. True when the thread has one afterwards.
bool giveThreadSignalStack();
