// Writes the manual page of the program, quaxel(1), from its own texts: the
// usage of `quaxel --help` and the commands of `quaxel HELP`, as the modules
// of this build declare them:
//   quaxel_man FILE
#include "platform/os/Version.h"
#include "shell/CommandLine.h"
#include "shell/ProgramStart.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One line of text as roff reads it literally: backslashes and minus signs
// escaped (a minus stays a minus to copy from the page), a tab as four
// blanks, a leading dot or quote kept from being a request.
std::string literal(std::string_view line) {
    // Works byte by byte and changes only ASCII characters, so multi-byte UTF-8 letters pass
    // through whole. A line such as "--check" comes out as "\-\-check".
    std::string out;
    for (char c : line) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c == '\t') out += "    ";
        else out += c;
    }
    // Tested after the loop because only the first character of a line can make it a roff request.
    // The inserted "\&" has no width: ".ini" becomes "\&.ini" and still prints as ".ini". An empty
    // line has no front() to look at.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

// Blank lines inside the text are kept, while a final newline adds no extra line: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// No-fill mode keeps the line breaks and the alignment of the given text. The closing .fi matters
// as much as the opening request, because the prose after the block would otherwise stay unfilled
// too.
void block(std::ostream& out, const std::vector<std::string>& lines) {
    out << ".nf\n";
    for (const std::string& line : lines) out << literal(line) << "\n";
    out << ".fi\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quaxel_man FILE\n");
        return 2;
    }
    try {
        const qx::os::VersionNumbers v = qx::os::programVersionNumbers();
        const std::string version =
            std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
        // The usage: the lines that start the program, then the options.
        std::vector<std::string> synopsis, options;
        for (const std::string& line : linesOf(ProgramUsage())) {
            // rfind with position 0 is a test for a prefix. "Usage: " has seven characters and the
            // continuation lines begin with seven blanks, so substr(7) leaves both starting at the
            // program's name: "       quaxel HELP" becomes "quaxel HELP". A line that matches
            // neither prefix, blank ones included, goes to the options in its order.
            if (line.rfind("Usage: ", 0) == 0) synopsis.push_back(line.substr(7));
            else if (line.rfind("       quaxel ", 0) == 0) synopsis.push_back(line.substr(7));
            else options.push_back(line);
        }
        // The page is put together in memory and the file opened only at the end, so an exception
        // while the texts are gathered leaves an existing FILE as it was.
        std::ostringstream out;
        // The empty third argument of .TH is the date, so the page names none. The two requests
        // after it turn hyphenation off and align the text to the left only.
        out << ".TH QUAXEL 1 \"\" \"quaxel " << version << "\" \"Quaxel\"\n"
            << ".nh\n.ad l\n"
            << ".SH NAME\n"
            << "quaxel \\- desktop business system for trading and service companies\n"
            << ".SH SYNOPSIS\n";
        block(out, synopsis);
        // The fixed prose does not pass through literal(): it carries its roff escapes itself,
        // doubled for C++. A prose line added here must not begin with a dot or an apostrophe.
        out << ".SH DESCRIPTION\n"
            << "A desktop business system for trading and service companies, with a Russian-language user\n"
            << "interface: goods documents and stock, prices, cash desks and trade equipment, scripts and\n"
            << "reports, payments, bookkeeping and salary, over one Firebird database per enterprise.\n"
            << ".PP\n"
            << "Without arguments\n"
            << ".B quaxel\n"
            << "starts on screen. Given a command on its command line it runs unattended as the service\n"
            << "account: every message box is answered by its default and written to standard error, the\n"
            << "protocol goes to standard output, and what goes wrong is written to standard error as well\n"
            << "as to the error logs of the home folder. On the first start the demo enterprise is made in\n"
            << "the home folder; log in as ADMIN and type a new password twice.\n"
            << ".SH OPTIONS\n";
        block(out, options);
        out << ".SH COMMANDS\n"
            << "The commands of unattended runs, one on the command line or one a line in a task file\n"
            << "(\\fBEXECUTE\\fR \\fITASKFILE\\fR), as \\fBquaxel HELP\\fR lists them:\n";
        // The help lines go through block() and so are escaped there; they must arrive as plain
        // text without roff markup.
        block(out, CommandLineHelp(true));
        out << ".SH EXIT STATUS\n"
            << "0 when every command succeeded (with \\fB\\-\\-check\\fR: when all is well), 1 otherwise,\n"
            << "2 for a wrong command line.\n"
            << ".SH ENVIRONMENT\n"
            << ".TP\n.B QUAXEL_HOME\n"
            << "The home folder: settings, enterprise configurations, logs.\n"
            << ".TP\n.B FIREBIRD\n"
            << "The root of the embedded database engine, instead of the program's own\n"
            << "(\\fI/usr/lib/quaxel/firebird\\fR for \\fI/usr/bin/quaxel\\fR).\n"
            << ".TP\n.B FIREBIRD_LOCK\n"
            << "The folder of the engine's lock files, instead of \\fI$XDG_RUNTIME_DIR/firebird\\fR.\n"
            << ".SH FILES\n"
            << ".TP\n.I ~/quaxel/\n"
            << "The home folder without \\fBQUAXEL_HOME\\fR: \\fISetting.ini\\fR, the enterprises'\n"
            << "configurations (\\fINAME.DEF\\fR) and databases, \\fIErr.Prt\\fR and the folders\n"
            << "\\fIErrors\\fR, \\fILOGS\\fR and \\fIREPORTS\\fR.\n"
            << ".TP\n.I ~/.config/Quaxel/service-account\n"
            << "The service account of unattended runs: \\fBcode=\\fR and \\fBpassword=\\fR lines,\n"
            << "readable by its owner only.\n"
            << ".TP\n.I /usr/share/systemd/user/quaxel\\-task@.service\\fR, \\fIquaxel\\-task@.timer\n"
            << "Run the task file \\fI~/.config/Quaxel/tasks/NAME.qx\\fR on a schedule:\n"
            << "\\fBsystemctl \\-\\-user enable \\-\\-now quaxel\\-task@NAME.timer\\fR.\n"
            << ".SH SEE ALSO\n"
            << "The documentation installed with the program, \\fI/usr/share/doc/quaxel/\\fR: README.md,\n"
            << "docs/running.md (unattended runs, schedules, the check) and docs/server.md (several\n"
            << "workstations on a Firebird server).\n";
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << out.str();
        // A failed open and a failed write both leave the stream in a failed state, so this one
        // test covers them. Without the explicit flush an error on the last buffered bytes would
        // show up only in the destructor, which reports nothing.
        if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
        return 0;
    } catch (const std::exception& e) {
        // Status 1 stands for a failure while the page is made or written, apart from the 2 of a
        // wrong command line, so a build step can tell them apart.
        std::fprintf(stderr, "quaxel_man: %s\n", e.what());
        return 1;
    }
}
