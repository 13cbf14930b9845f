// FreeType faces shared by the whole process, opened once per file. FreeType
// objects are not thread-safe, so every use holds FreeTypeLock.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include <mutex>
#include <string>

namespace os2::gpi {

std::mutex& FreeTypeLock();
// The face of a font file (index 0), or null when it cannot be opened.
// Call with FreeTypeLock held.
FT_Face OpenFace(const std::string& file);
// Sets the face to a pixel height: its bitmap strike of that height, or a
// scaled size when it has none. Call with FreeTypeLock held.
bool SetPixelHeight(FT_Face face, int pixels);
// The file of the fontconfig font of a family and style, or empty when the
// system has no such family.
std::string FindFontFile(const char* family, const char* style);

}  // namespace os2::gpi
