// Every file a run writes, opened before the game starts and finished when it ends.
#include "app/run_outputs.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace app {

namespace {

// One row of the table openOutputs walks. The pointers reach into the caller's CommandLine and
// RunOutputs, so a row holds no path or file of its own and must not outlive them.
struct Wanted {
    const std::string* path;
    std::optional<hosts::files::OutputFile>* file;
    const char* what;
    hosts::files::Placing placing;
};

}  // namespace

void reportUnwritten(const char* what, const hosts::files::OutputFile& file) {
    // Both branches yield a string by value here, and binding it to the const reference keeps it
    // alive until the function returns.
    const std::string& reason = file.error().empty() ? std::string("not written") : file.error();
    std::fprintf(stderr, "shellduel: cannot write the %s %s: %s\n", what, file.path().c_str(),
                 reason.c_str());
}

bool openOutputs(const CommandLine& commandLine, RunOutputs& outputs) {
    using hosts::files::Placing;
    const Wanted wanted[] = {
        {&commandLine.logFile, &outputs.log, "game log", Placing::atFirstLine},
        {&commandLine.recordFile, &outputs.record, "game record", Placing::atFirstLine},
        {&commandLine.wavFile, &outputs.sound, "sound", Placing::whenWhole},
        {&commandLine.textDumpFile, &outputs.text, "text dump", Placing::whenWhole},
        {&commandLine.screenshotFile, &outputs.picture, "screenshot", Placing::whenWhole},
    };
    bool opened = true;
    for (const Wanted& output : wanted) {
        if (output.path->empty()) {
            continue;
        }
        output.file->emplace(*output.path, output.placing);
        if ((*output.file)->stream() == nullptr) {
            reportUnwritten(output.what, **output.file);
            // The loop goes on after a failure, so one call names each output that cannot be
            // opened.
            opened = false;
        }
    }
    if (!opened) {
        // Slots that were never filled are reset too, which does nothing to an empty optional.
        for (const Wanted& output : wanted) {
            output.file->reset();
        }
    }
    return opened;
}

bool finishedLines(RunOutputs& outputs) {
    const auto failing = [](const std::optional<hosts::files::OutputFile>& file) {
        // std::ferror needs a real stream, hence the null test before it.
        return file && (file->failed() || (file->stream() != nullptr && std::ferror(file->stream()) != 0));
    };
    if (failing(outputs.log) || failing(outputs.record)) {
        for (std::optional<hosts::files::OutputFile>* file : {&outputs.log, &outputs.record}) {
            // With a failed record and a log not yet in place, the log is emptied here; finished()
            // then returns true for it, and the record alone decides the result.
            if (*file && !failing(*file) && !(*file)->inPlace()) {
                file->reset();
            }
        }
    }
    // Two separate calls, since joining them with && would skip the record's commit and message
    // once the log had failed.
    const bool logWhole = finished(outputs.log, "game log");
    const bool recordWhole = finished(outputs.record, "game record");
    return logWhole && recordWhole;
}

bool finished(std::optional<hosts::files::OutputFile>& file, const char* what) {
    if (!file) {
        return true;
    }
    const bool whole = file->commit();
    if (!whole) {
        reportUnwritten(what, *file);
    }
    return whole;
}

}  // namespace app
