// The standard streams of a command-line program.
#pragma once

// Makes standard input, output and error pass bytes unchanged: on Windows the C runtime opens
// them in text mode, which turns every LF written into CR LF. Nothing to do elsewhere. Call it
// first thing in main.
void UseBinaryStandardStreams();
