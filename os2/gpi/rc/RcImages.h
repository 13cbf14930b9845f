// PNG files to the image layout of RT_BITMAP and RT_POINTER resources
// (see os2/resources.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

constexpr uint16_t kBitmapImage = 0x4D42;   // "BM"
constexpr uint16_t kPointerImage = 0x5450;  // "PT"
constexpr uint16_t kIconImage = 0x4349;     // "IC"

// The encoded image, or empty with a message in error.
std::vector<unsigned char> EncodeImage(const std::string& pngPath, uint16_t kind, int hotX, int hotY, std::string* error);

}  // namespace rc
