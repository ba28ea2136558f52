// Fills a template into the console, or into its layout when the screen is laid out for a width.
#include "terminal/terminal.hpp"
#include "text/fill.hpp"

namespace grimspire::text_format {
namespace {

// Apart from the console's own fill, so that the per-line path with no width stays as small as it
// was (bench/run.py, the pipes).
[[gnu::noinline]] void lay_out_pieces(Console& console, LineLayout& layout, const char* text,
                                      std::span<const Piece> pieces, const Argument* arguments) {
    append_pieces(layout, text, pieces, arguments);
    console.take_laid_out();
}

}  // namespace

void write_pieces(Console& console, const char* text, std::span<const Piece> pieces,
                  const Argument* arguments) {
    if (LineLayout* layout = console.layout()) [[unlikely]] {
        lay_out_pieces(console, *layout, text, pieces, arguments);
        return;
    }
    append_pieces(console, text, pieces, arguments);
}

}  // namespace grimspire::text_format
