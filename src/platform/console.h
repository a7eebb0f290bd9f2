// The console as a command-line front end needs it: its arguments and output
// in the terminal's encoding, whether output goes to a terminal, and an
// interrupt (Ctrl-C) turned into a request to stop.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The command-line arguments after the program name, as GBK texts.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes a GBK text to the stream in the console's encoding.
void WriteText(std::FILE* stream, const std::string& gbk);

// Whether the command line speaks Chinese: always on Windows, whose players
// use the Chinese edition; elsewhere when the locale's language (LC_ALL, else
// LC_MESSAGES, else LANG) is zh.
bool SpeaksChinese();

// True when the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// After this, the first interrupt (Ctrl-C, or a termination request) only sets
// a flag that InterruptRequested() reports; a second one ends the process as
// usual.
void CatchInterrupts();
bool InterruptRequested();

}  // namespace platform
