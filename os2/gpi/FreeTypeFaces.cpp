/*
 * Keeps one FreeType library and its opened faces for the whole process, and asks fontconfig where
 * font files are. A face is shared and carries its current size, so a caller holds FreeTypeLock
 * from OpenFace through SetPixelHeight to the last glyph it loads. FindFontFile has a mutex of its
 * own and needs no FreeTypeLock.
 */
#include "os2/gpi/FreeTypeFaces.h"
#include <fontconfig/fontconfig.h>
#include <cstdlib>
#include <map>
#include <strings.h>

namespace os2::gpi {

namespace {

struct Library {
    FT_Library library = nullptr;
    // A file that failed to open is kept as null, so it is not tried again.
    std::map<std::string, FT_Face> faces;
    Library() { FT_Init_FreeType(&library); }
    // Faces go before the library, which would otherwise destroy them itself and leave these
    // pointers dangling.
    ~Library() {
        for (auto& [file, face] : faces)
            if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

}  // namespace

std::mutex& FreeTypeLock() {
    static std::mutex mutex;
    return mutex;
}

FT_Face OpenFace(const std::string& file) {
    Library& lib = TheLibrary();
    auto it = lib.faces.find(file);
    if (it != lib.faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!lib.library || FT_New_Face(lib.library, file.c_str(), 0, &face) != 0) face = nullptr;
    lib.faces.emplace(file, face);
    return face;
}

// A font with strikes of 12 and 14 pixels, asked for 13, fails when it is bitmap-only and is
// scaled to 13 when it also has outlines.
bool SetPixelHeight(FT_Face face, int pixels) {
    if (face->num_fixed_sizes > 0) {
        for (int i = 0; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].height == pixels) return FT_Select_Size(face, i) == 0;
        if (!FT_IS_SCALABLE(face)) return false;
    }
    return FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) == 0;
}

std::string FindFontFile(const char* family, const char* style) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // fontconfig keeps its parsed configuration until FcFini; freeing it
    // at exit keeps leak checkers quiet about a process's fonts.
    static const bool finiAtExit = [] { return std::atexit(FcFini) == 0; }();
    (void)finiAtExit;
    FcConfig* config = FcConfigGetCurrent();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_STYLE, nullptr);
    // FcFontList returns only fonts that fit the pattern and does not substitute a similar family,
    // so a missing family gives an empty result.
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::string file;
    if (set) {
        for (int i = 0; i < set->nfont && file.empty(); ++i) {
            FcChar8* path = nullptr;
            // The path belongs to the font set, so it is copied before the set is destroyed.
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace os2::gpi
