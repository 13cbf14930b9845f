// The pages of a queued printer context as one PDF file (cairo), text kept
// as text with its characters, so that the document can be searched and
// its text read back. Sizes and positions in points, y from the top of the
// sheet.
#pragma once
#include "os2/spl/PrinterFonts.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace os2::spl {

// One string to show: glyphs with their x positions and the characters.
struct GlyphRun {
    const PrinterFace* face = nullptr;
    double x = 0, y = 0;           // baseline start
    double sizeX = 0, sizeY = 0;   // the font's em width and height
    std::vector<unsigned> glyphs;
    std::vector<double> xs;        // start of each glyph
    std::string utf8;
    std::vector<int> clusterBytes; // UTF-8 bytes of each glyph's character
};

class PdfDocument {
public:
    // A new document of sheets width x height in a file of the temporary
    // folder; null with the reason when cairo cannot make it.
    static std::unique_ptr<PdfDocument> Create(double width, double height, std::string* error);
    ~PdfDocument();  // removes the file unless it was given away
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void Show(const GlyphRun& run);
    // Ends the current page (the next drawing starts a new one).
    void EndPage();
    bool PageHasContent() const { return drawn_; }
    int Pages() const { return pages_; }
    // Writes the end of the file; false with the reason when cairo failed.
    bool Finish(std::string* error);
    const std::string& Path() const { return path_; }

private:
    PdfDocument() = default;
    cairo_font_face_t* FontFace(const PrinterFace& face);

    std::string path_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::map<std::string, cairo_font_face_t*> fonts_;
    bool drawn_ = false;
    int pages_ = 0;
};

}  // namespace os2::spl
