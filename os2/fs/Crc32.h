// CRC-32 (the zip polynomial) of the stores the file part writes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os2::fs {

uint32_t Crc32(const void* data, size_t length);

}  // namespace os2::fs
