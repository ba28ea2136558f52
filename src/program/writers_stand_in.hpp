// A stand-in for the record and row writers until they are in the tree: the same declarations.
#pragma once

#include <string>
#include <string_view>

#include "comparison/comparison.hpp"
#include "save/save_image.hpp"

namespace grimspire {

void append_save_record(std::string& out, std::string_view path, const SaveImage& image);
void append_refusal_record(std::string& out, std::string_view path, std::string_view reason);
std::string_view csv_header();
void append_csv_rows(std::string& out, std::string_view path, const SaveImage& image);
void append_csv_refusal_row(std::string& out, std::string_view path, std::string_view reason);
void append_chain_record(std::string& out, std::string_view old_path, std::string_view new_path,
                         const Comparison& comparison);

}  // namespace grimspire
