/*
 * Buffers the program's output and reads its input byte by byte. The write functions send text
 * through a LineLayout when a width is in force and straight to the buffer otherwise. Laid-out
 * text is moved to the buffer after each write, and the buffer goes to the sink on a flush, which
 * also happens before each wait for input. A width of 0 means no layout throughout.
 */
#include <algorithm>

#include "terminal/terminal.hpp"

namespace grimspire {

std::size_t terminal_width(std::size_t columns) {
    // Zero stays zero, as it stands for no known width; other values are raised to at least
    // NARROWEST_WIDTH.
    return columns == 0 ? 0 : std::max(columns, NARROWEST_WIDTH);
}

std::size_t width_now(const ScreenWidth& width, const OutputSink& output) {
    switch (width.source) {
        case ScreenWidth::Source::None:
            break;
        case ScreenWidth::Source::Given:
            // A given width is returned as it is, without the minimum that terminal_width applies.
            return width.columns;
        case ScreenWidth::Source::Terminal:
            return terminal_width(output.columns().value_or(0));
    }
    return 0;
}

// The emscripten C++ library lacks make_unique_for_overwrite; a plain new[] of char leaves the
// bytes uninitialised just the same.
Console::Console(InputSource& input, OutputSink& output, ScreenWidth width)
    : input_(input),
      output_(output),
      input_buffer_(new char[INPUT_BUFFER_SIZE]),
      output_buffer_(new char[OUTPUT_BUFFER_SIZE]),
      width_(width) {
    // A given width does not depend on the terminal, so it can be laid out for once, here.
    if (width_.source == ScreenWidth::Source::Given) {
        lay_out_for(width_.columns);
    }
    begin_screen();
}

void Console::append_past_buffer(std::string_view text) {
    // Everything written so far goes out with the text, so nothing waits behind a full buffer.
    write_out();
    output_.write_all(text);
}

void Console::write_out() {
    if (output_used_ > 0) {
        output_.write_all(std::string_view(output_buffer_.get(), output_used_));
        // Without this reset the next call would send the same bytes again.
        output_used_ = 0;
    }
}

void Console::flush() {
    if (layout_ != nullptr) {
        // The layout may still hold a line that has not ended; it has to be finished and moved to
        // the buffer before the buffer is written, or it would miss this flush.
        layout_->end_unfinished_line();
        take_laid_out();
    }
    write_out();
}

void Console::take_laid_out() {
    std::string& laid_out = layout_->laid_out();
    append(laid_out);
    // The text is handed over first and cleared after, so the next call takes only what was laid
    // out since.
    laid_out.clear();
}

void Console::lay_out_for(std::size_t width) {
    if (width == 0) {
        if (layout_ != nullptr) {
            // Text still held by the layout goes out before it is switched off, because later
            // writes bypass it and would overtake it.
            layout_->end_unfinished_line();
            take_laid_out();
        }
        layout_ = nullptr;
        return;
    }
    if (!layout_storage_) {
        // Made once and then kept: layout_ alone says whether layout is on, so switching it off
        // and on again reuses this object.
        layout_storage_ = std::make_unique<LineLayout>(width);
    }
    layout_storage_->set_width(width);
    layout_ = layout_storage_.get();
}

void Console::follow_terminal() {
    const std::optional<std::size_t> columns = output_.columns();
    // Output that is no terminal now is none for the rest of the session: it is not asked again.
    if (!columns) {
        width_ = ScreenWidth{};
    }
    // No columns count as 0, which turns the layout off.
    lay_out_for(terminal_width(columns.value_or(0)));
}

bool Console::refill() {
    if (input_ended_) {
        return false;
    }
    // About to wait for input: whatever is on screen, the prompt included, must be seen first.
    flush();
    input_position_ = 0;
    input_end_ = input_.read_some(std::span<char>(input_buffer_.get(), INPUT_BUFFER_SIZE));
    // A read of no bytes marks the end of input for good; later calls return false without reading
    // again.
    input_ended_ = input_end_ == 0;
    return !input_ended_;
}

void write_text(Console& console, std::string_view text) {
    if (LineLayout* layout = console.layout()) {
        layout->append(text);
        // Moved on at once, so that text appended directly after the layout is switched off keeps
        // its place.
        console.take_laid_out();
        return;
    }
    console.append(text);
}

void write_prose(Console& console, std::string_view text) {
    if (LineLayout* layout = console.layout()) {
        layout->append_prose(text);
        console.take_laid_out();
        return;
    }
    console.append(text);
}

void write_line(Console& console, std::string_view text) {
    if (LineLayout* layout = console.layout()) {
        layout->append_prose(text);
        layout->append("\n");
        console.take_laid_out();
        return;
    }
    console.append(text);
    console.push_back('\n');
}

void write_rule(Console& console, std::string_view rule) {
    if (LineLayout* layout = console.layout()) {
        layout->append_rule(rule);
        console.take_laid_out();
        return;
    }
    console.append(rule);
    console.push_back('\n');
}

// The last character of a line is the choice: "12" gives '2', and an empty line gives `current`.
// The end of input gives NO_CHOICE if nothing was read; otherwise the unfinished line counts as a
// whole one.
char read_choice(Console& console, char current) {
    char choice = current;
    bool read_anything = false;
    for (;;) {
        const int c = console.next_byte();
        if (c < 0) {
            if (!read_anything) {
                console.found_no_line();
                return NO_CHOICE;
            }
            console.begin_screen();
            return choice;
        }
        read_anything = true;
        if (c == '\n') {
            console.begin_screen();
            return choice;
        }
        // Skips the '\r' of a "\r\n" ending, so "3\r\n" gives '3'; a '\r' elsewhere counts as a
        // character like the others.
        if (c == '\r' && console.peek_byte() == '\n') {
            continue;
        }
        choice = static_cast<char>(c);
    }
}

void wait_for_enter(Console& console) {
    // Whatever is typed before Enter is dropped, and the end of input ends the wait too.
    read_choice(console, NO_CHOICE);
}

char upper_case(char choice) {
    // Only a to z change; digits and NO_CHOICE checks elsewhere rely on other characters passing
    // through as they are.
    return choice >= 'a' && choice <= 'z' ? static_cast<char>(choice - 'a' + 'A') : choice;
}

char mark_character(bool owned) {
    return owned ? 'X' : ' ';
}

}  // namespace grimspire
