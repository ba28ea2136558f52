// Fills a template into the console.
#include "terminal/terminal.hpp"
#include "text/fill.hpp"

namespace grimspire::text_format {

void write_pieces(Console& console, const char* text, std::span<const Piece> pieces,
                  const Argument* arguments) {
    append_pieces(console, text, pieces, arguments);
}

}  // namespace grimspire::text_format
