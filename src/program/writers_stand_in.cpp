/*
 * Builds the text of batch and chain output as JSON Lines records and CSV rows, appended to the
 * caller's string, with nothing written to a sink here. The JSON records escape paths and reasons
 * themselves, and squeeze the multi-line dump or comparison text so that each record stays on one
 * line.
 */
#include "writers_stand_in.hpp"

#include "json/json_dump.hpp"

namespace grimspire {
namespace {

void compact(std::string& out, std::string_view json) {
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (in_string) {
            out.push_back(c);
            // An escape is copied as a pair, so the quote in \" does not end the string and expose
            // its later spaces to removal.
            if (c == '\\') {
                out.push_back(json[++i]);
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
            out.push_back(c);
        } else if (c != ' ' && c != '\n') {
            out.push_back(c);
        }
    }
}

void string_of(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            out.append("\\u00");
            out.push_back("0123456789abcdef"[(c >> 4) & 15]);
            out.push_back("0123456789abcdef"[c & 15]);
            continue;
        }
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

void append_save_record(std::string& out, std::string_view path, const SaveImage& image) {
    out.append("{\"path\":");
    string_of(out, path);
    out.push_back(',');
    const std::string dump = json_dump_text(image);
    std::string body;
    compact(body, dump);
    // Dropping the dump's opening brace merges its members after the path: {"x":1} gives
    // {"path":"a","x":1}. The dump must therefore be an object with at least one member.
    out.append(body.substr(1));
    out.push_back('\n');
}

void append_refusal_record(std::string& out, std::string_view path, std::string_view reason) {
    out.append("{\"path\":");
    string_of(out, path);
    out.append(",\"error\":");
    string_of(out, reason);
    out.append("}\n");
}

std::string_view csv_header() {
    return "path,file,in_use,error\r\n";
}

void append_csv_rows(std::string& out, std::string_view path, const SaveImage& image) {
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        out.append(path);
        out.append(",");
        // Slots count from 0 but rows from 1; the first, in use, gives "a,1,true," with its error
        // field empty.
        out.append(std::to_string(slot + 1));
        out.append(image.slots[slot].in_use ? ",true," : ",false,");
        out.append("\r\n");
    }
}

void append_csv_refusal_row(std::string& out, std::string_view path, std::string_view reason) {
    out.append(path);
    // A refused save has no slot, so its file field stays empty.
    out.append(",,false,");
    out.append(reason);
    out.append("\r\n");
}

void append_chain_record(std::string& out, std::string_view old_path, std::string_view new_path,
                         const Comparison& comparison) {
    out.append("{\"old_path\":");
    string_of(out, old_path);
    out.append(",\"new_path\":");
    string_of(out, new_path);
    out.append(",\"comparison\":");
    compact(out, comparison_json(comparison));
    out.append("}\n");
}

}  // namespace grimspire
