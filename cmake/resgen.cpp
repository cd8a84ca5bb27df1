// Build tool: writes one C++ source holding every resource file as a byte array,
// with a table of {path relative to resources/, bytes, size}.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The output and the root are required, but the file list may be empty; the table then holds
    // just its closing row.
    if (argc < 3) {
        std::fprintf(stderr, "usage: resgen OUTPUT ROOT [FILES...]\n");
        return 2;
    }
    std::string root = argv[2];
    // The slash makes the prefix test below match whole directory names and strips the separator
    // too: with root "resources/", "resources/a/b.xml" becomes "a/b.xml".
    if (!root.empty() && root.back() != '/') root += '/';
    std::string out = "// Generated: resources compiled into the program.\n"
                      "#include \"framework/util/embedded_resources.h\"\n\n";
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) {
        std::string path = argv[i];
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "resgen: cannot read %s\n", path.c_str());
            return 1;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A path outside the root keeps the form in which it was given.
        std::string rel = path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
        out += "static const unsigned char r" + std::to_string(i) + "[] = {";
        char buf[8];
        for (size_t k = 0; k < bytes.size(); ++k) {
            if (k % 24 == 0) out += "\n";
            std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned char>(bytes[k]));
            out += buf;
        }
        // The extra zero keeps the array of an empty file from having no elements; the size in the
        // table does not count it.
        out += "0};\n";
        names.push_back("{\"" + rel + "\", r" + std::to_string(i) + ", " + std::to_string(bytes.size()) + "},");
    }
    out += "\nconst EmbeddedResource g_embeddedResources[] = {\n";
    for (const auto& n : names) out += "  " + n + "\n";
    // The null row lets a reader stop without the count, which leaves it out.
    out += "  {nullptr, nullptr, 0}};\nconst unsigned g_embeddedResourceCount = " + std::to_string(names.size()) + ";\n";
    // Opened after all inputs were read, so an unreadable file leaves an earlier output untouched.
    std::ofstream o(argv[1], std::ios::binary | std::ios::trunc);
    o << out;
    return o ? 0 : 1;
}
