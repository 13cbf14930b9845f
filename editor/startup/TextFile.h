// Whole-file reads and writes through the platform's file calls, so that
// names in either form ("C:\dir\file" or "/dir/file") work.
#pragma once
#include <string>

namespace quillpad {

bool ReadTextFile(const std::string& name, std::string* text);
// Creates or replaces the file, opened deny-read-write while it is written.
bool WriteTextFile(const std::string& name, const std::string& text);

}  // namespace quillpad
