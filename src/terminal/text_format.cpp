// Fills a template into the console, or into its layout when the screen is laid out for a width.
#include "terminal/terminal.hpp"
#include "text/fill.hpp"

namespace grimspire::text_format {

void write_pieces(Console& console, const char* text, std::span<const Piece> pieces,
                  const Argument* arguments) {
    if (LineLayout* layout = console.layout()) {
        append_pieces(*layout, text, pieces, arguments);
        console.take_laid_out();
        return;
    }
    append_pieces(console, text, pieces, arguments);
}

}  // namespace grimspire::text_format
