// Lines of a task file of an unattended run: any line gives a skip, a
// report variable or a command. Arguments are positional: a blank ends one
// even when it is empty, and two blanks count as one, so an empty word
// comes only from quotes (double or single) or from three blanks in a row.

#include "shell/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const TTaskLine line = ParseTaskFileLine(text);
    if (line.kind == TTaskLine::Command) {
        if (line.Args.empty()) std::abort();
        if (text.find_first_of("\"'") == std::string::npos && text.find("   ") == std::string::npos)
            for (const std::string& word : line.Args)
                if (word.empty()) std::abort();
    }
    if (line.kind == TTaskLine::Variable && line.Name.empty()) std::abort();
    return 0;
}
