// Fills a template into a text.
#include "text/format.hpp"

#include <string>

#include "text/fill.hpp"

namespace grimspire::text_format {

std::string format_pieces(const char* text, std::span<const Piece> pieces,
                          const Argument* arguments) {
    std::string formatted;
    append_pieces(formatted, text, pieces, arguments);
    return formatted;
}

}  // namespace grimspire::text_format
