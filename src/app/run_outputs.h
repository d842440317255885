// Every file a run writes, opened before the game starts and finished when it ends.
#pragma once

#include <optional>

#include "app/command_line.h"
#include "hosts/files/output_file.h"

namespace app {

// The files of the command line; each is there when asked for. The log and the record take the
// place of an old file at their first whole line, the others once they are whole.
struct RunOutputs {
    std::optional<hosts::files::OutputFile> log;
    std::optional<hosts::files::OutputFile> record;
    std::optional<hosts::files::OutputFile> sound;
    std::optional<hosts::files::OutputFile> text;
    std::optional<hosts::files::OutputFile> picture;
};

// Opens every output of the command line before any is written, so that none replaces an old
// file when another cannot be written. False when one cannot be opened: each such is named in a
// line on standard error, and nothing is left opened.
bool openOutputs(const CommandLine& commandLine, RunOutputs& outputs);

// The line on standard error for an output that could not be written, with the system's reason.
void reportUnwritten(const char* what, const hosts::files::OutputFile& file);

// Finishes the log and the record at the end of a run. When either failed, the other is dropped
// unless its first line has put it in place already: a run that could not write all it was asked
// to replaces no old file with an empty one. False, said in one line each, when either failed.
bool finishedLines(RunOutputs& outputs);

// Puts a finished output in place; false, said in one line, when any of it failed. True when the
// output was not asked for.
bool finished(std::optional<hosts::files::OutputFile>& file, const char* what);

}  // namespace app
