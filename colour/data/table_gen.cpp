// Build-time tool: turns the tab-separated standard tables of colour/data/
// into one C++ source file of constant float arrays, so that the library
// needs no data file at run time.
//
//   table_gen <output.cpp> <table.tsv>...
//
// Each input file: lines starting with '#' (the table's source header, copied
// into the output as comments), one header line of column names, then rows of
// numbers separated by tabs. The first column (wavelength or mired) must rise
// strictly; every row must have as many fields as the header. A table
// "name.tsv" becomes `const float kData_name[rows][columns]` (first column
// included) in namespace lumora_data; colour/data/raw_tables.h declares them,
// and the generated file includes that header so that a table whose size no
// longer matches its declaration fails the build.
//
// Any malformed input (a field that is not a plain decimal number, a ragged
// row, a falling first column, an empty table) stops the build with the file
// and line named.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Table {
    std::string stem;
    std::vector<std::string> comments;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // literal text of each number
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file;
    if (line > 0) std::cerr << ":" << line;
    std::cerr << ": error: " << what << "\n";
    std::exit(1);
}

std::vector<std::string> splitTabs(const std::string& s) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t tab = s.find('\t', from);
        out.push_back(s.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    return out;
}

// A plain decimal number: [+-]digits[.digits][(e|E)[+-]digits], at least one
// digit before or after the point. No "nan", "inf", hex or blanks.
bool isPlainNumber(const std::string& s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    return i == n;
}

// The number as a C++ float literal: "0" -> "0.0f", "1.5E-05" -> "1.5E-05f".
std::string floatLiteral(const std::string& s) {
    std::string lit = s;
    if (!lit.empty() && lit[0] == '+') lit.erase(0, 1);
    if (lit.find_first_of(".eE") == std::string::npos)
        lit += ".0";
    else if (lit.back() == '.')
        lit += "0";
    if (lit[0] == '.') lit.insert(lit.begin(), '0');
    if (lit.size() > 1 && lit[0] == '-' && lit[1] == '.') lit.insert(lit.begin() + 1, '0');
    return lit + "f";
}

std::string stemOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string ext = ".tsv";
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        fail(path, 0, "table files must end in .tsv");
    name.resize(name.size() - ext.size());
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            fail(path, 0, "table names use lower-case letters, digits and '_' only");
    return name;
}

Table readTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, 0, "cannot open");
    Table t;
    t.stem = stemOf(path);
    std::string line;
    int lineNo = 0;
    double previousKey = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (!t.columns.empty()) fail(path, lineNo, "comment line after the column header");
            t.comments.push_back(line);
            continue;
        }
        std::vector<std::string> fields = splitTabs(line);
        if (t.columns.empty()) {
            if (fields.size() < 2)
                fail(path, lineNo, "the column header needs at least two columns");
            t.columns = fields;
            continue;
        }
        if (fields.size() != t.columns.size())
            fail(path, lineNo,
                 "row has " + std::to_string(fields.size()) + " fields, header has " +
                     std::to_string(t.columns.size()));
        for (const std::string& f : fields)
            if (!isPlainNumber(f)) fail(path, lineNo, "not a plain decimal number: '" + f + "'");
        errno = 0;
        double key = std::strtod(fields[0].c_str(), nullptr);
        if (!t.rows.empty() && !(key > previousKey))
            fail(path, lineNo, "the first column must rise strictly");
        previousKey = key;
        t.rows.push_back(std::move(fields));
    }
    if (t.rows.empty()) fail(path, 0, "no data rows");
    return t;
}

std::string commentText(const std::string& line) {
    // Keep the header readable and safe inside a // comment.
    std::string out;
    for (char c : line) out += (c == '\t' ? ' ' : c);
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: table_gen <output.cpp> <table.tsv>...\n";
        return 2;
    }
    const std::string outPath = argv[1];
    std::vector<Table> tables;
    for (int i = 2; i < argc; ++i) tables.push_back(readTable(argv[i]));

    std::ostringstream o;
    o << "// Generated at build time by colour/data/table_gen.cpp from the tables in "
         "colour/data/.\n"
         "// Do not edit: change the .tsv files instead.\n\n"
         "#include \"colour/data/raw_tables.h\"\n\n"
         "namespace lumora_data {\n";
    for (const Table& t : tables) {
        o << "\n// ---- " << t.stem << ".tsv\n";
        for (const std::string& c : t.comments) o << "// " << commentText(c) << "\n";
        o << "// columns:";
        for (const std::string& c : t.columns) o << " " << commentText(c);
        o << "\nconst float kData_" << t.stem << "[" << t.rows.size() << "][" << t.columns.size()
          << "] = {\n";
        for (const auto& row : t.rows) {
            o << "    {";
            for (std::size_t k = 0; k < row.size(); ++k)
                o << (k ? ", " : "") << floatLiteral(row[k]);
            o << "},\n";
        }
        o << "};\n";
    }
    o << "\n}  // namespace lumora_data\n";

    const std::string tmpPath = outPath + ".tmp";
    {
        std::ofstream out(tmpPath, std::ios::binary | std::ios::trunc);
        if (!out) fail(tmpPath, 0, "cannot write");
        out << o.str();
        out.close();
        if (!out) fail(tmpPath, 0, "write failed");
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0)
        fail(outPath, 0, "cannot rename the output");
    return 0;
}
