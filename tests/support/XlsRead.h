#pragma once

// Reading back an Excel 97-2003 file with readers that are not ours:
// python3-xlrd (cells, formats, merged cells, sizes) and python3-olefile
// (the compound file's streams), run by the system's Python as a person
// would run them. Each answers lines of fields split by "|":
//
//   sheet|0|Лист|nrows|ncols
//   cell|0|r|c|text|value         (types: empty text number date bool error blank;
//                                   line feeds in a text as "\n")
//   fmt|0|r|c|format|weight|italic|font name|height|font rgb|pattern|fill rgb|left,right,top,bottom|h|v|wrap|rotation
//   merged|0|rlo|rhi|clo|chi       (rhi and chi one past the last)
//   rowh|0|r|height in twips
//   rowlevel|0|r|level, collevel|0|c|level   (grouped rows and columns)
//   pane|0|frozen|rows|columns, visible|0|1 or 0, rowbreak|0|row
//   colw|0|c|width
//   error|what xlrd raised

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

inline const char* kXlrdDumpScript = R"PY(
import sys
try:
    import xlrd
except Exception as e:
    print("error|no xlrd: %s" % e); sys.exit(0)

def rgb(book, idx):
    c = book.colour_map.get(idx)
    return "None" if c is None else "%02X%02X%02X" % c

try:
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
except Exception as e:
    print("error|%s: %s" % (type(e).__name__, e)); sys.exit(0)
names = {0: "empty", 1: "text", 2: "number", 3: "date", 4: "bool", 5: "error", 6: "blank"}
for si in range(book.nsheets):
    sh = book.sheet_by_index(si)
    print("sheet|%d|%s|%d|%d" % (si, sh.name, sh.nrows, sh.ncols))
    for r in range(sh.nrows):
        for c in range(sh.row_len(r)):
            cell = sh.cell(r, c)
            v = cell.value
            if cell.ctype == 2: v = repr(float(v))
            else: v = str(v).replace("\n", "\\n")
            print("cell|%d|%d|%d|%s|%s" % (si, r, c, names[cell.ctype], v))
            xf = book.xf_list[cell.xf_index]
            f = book.font_list[xf.font_index]
            fmt = book.format_map[xf.format_key].format_str if xf.format_key in book.format_map else "?"
            b = xf.border
            a = xf.alignment
            print("fmt|%d|%d|%d|%s|%d|%d|%s|%d|%s|%d|%s|%d,%d,%d,%d|%d|%d|%d|%d" % (
                si, r, c, fmt, f.weight, f.italic, f.name, f.height, rgb(book, f.colour_index),
                xf.background.fill_pattern, rgb(book, xf.background.pattern_colour_index),
                b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style,
                a.hor_align, a.vert_align, a.text_wrapped, a.rotation))
    for m in sh.merged_cells:
        print("merged|%d|%d|%d|%d|%d" % ((si,) + tuple(m)))
    for r, info in sorted(sh.rowinfo_map.items()):
        print("rowh|%d|%d|%d" % (si, r, info.height))
        if info.outline_level: print("rowlevel|%d|%d|%d" % (si, r, info.outline_level))
    for c, info in sorted(sh.colinfo_map.items()):
        print("colw|%d|%d|%d" % (si, c, info.width))
        if info.outline_level: print("collevel|%d|%d|%d" % (si, c, info.outline_level))
    print("pane|%d|%d|%d|%d" % (si, sh.panes_are_frozen, sh.horz_split_pos, sh.vert_split_pos))
    print("visible|%d|%d" % (si, 1 - sh.visibility))
    for b in sh.horizontal_page_breaks:
        print("rowbreak|%d|%d" % (si, b[0]))
)PY";

inline const char* kOleStreamsScript = R"PY(
import sys
try:
    import olefile
    ole = olefile.OleFileIO(sys.argv[1])
    for entry in ole.listdir(streams=True, storages=True):
        print("stream|" + "/".join(entry) + "|%d" % ole.get_size("/".join(entry)))
except Exception as e:
    print("error|%s: %s" % (type(e).__name__, e))
)PY";

// The lines a Python script prints about a file (the script is written beside it).
inline std::vector<std::string> RunPythonOn(const std::filesystem::path& file, const char* script, const char* name) {
    const std::filesystem::path py = file.parent_path() / name;
    {
        std::ofstream out(py);
        out << script;
    }
    const std::string command = "/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' 2>&1";
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) text.append(buf, n);
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> XlrdDump(const std::filesystem::path& file) {
    return RunPythonOn(file, kXlrdDumpScript, "xlrd_dump.py");
}

inline std::vector<std::string> OleStreams(const std::filesystem::path& file) {
    return RunPythonOn(file, kOleStreamsScript, "ole_streams.py");
}

// The lines that start with `prefix`.
inline std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// The lines one below the other (a test's trace).
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// The fields of a line split by "|".
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|')) out.push_back(field);
    return out;
}

} // namespace qx::test
