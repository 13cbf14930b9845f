// The symbolic names a resource description may use for numbers (styles,
// flags, keys, colours, presentation parameters) and for class names, with
// the platform's values.
#pragma once
#include <cstdint>
#include <string>

namespace rc {

bool LookUpNumber(const std::string& name, int64_t* value);
bool LookUpClassName(const std::string& name, std::string* className);

}  // namespace rc
