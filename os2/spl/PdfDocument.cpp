/*
 * Builds a PDF in a temporary file through cairo. Create opens the file and the drawing context,
 * Show places glyph runs on the current page, EndPage closes it, and Finish completes the file,
 * after which Show and EndPage do nothing. The object owns the file and deletes it in its
 * destructor, so a caller must be done with the path by then.
 */
#include "os2/spl/PdfDocument.h"
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace os2::spl {

std::unique_ptr<PdfDocument> PdfDocument::Create(double width, double height, std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tw-print-XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0) {
        if (error) *error = "No temporary file for the document in " + path.substr(0, path.size() - 14);
        return nullptr;
    }
    ::close(fd);
    // From here the destructor cleans up, so the error return below also removes the temporary
    // file.
    std::unique_ptr<PdfDocument> doc(new PdfDocument);
    doc->path_ = path;
    doc->surface_ = cairo_pdf_surface_create(path.c_str(), width, height);
    // cairo hands back a surface object even on failure; the error shows in its status, not as a
    // null pointer.
    if (cairo_surface_status(doc->surface_) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(cairo_surface_status(doc->surface_));
        return nullptr;
    }
    cairo_pdf_surface_set_metadata(doc->surface_, CAIRO_PDF_METADATA_CREATOR, "Tarnwell/2");
    doc->cr_ = cairo_create(doc->surface_);
    cairo_set_source_rgb(doc->cr_, 0, 0, 0);
    return doc;
}

PdfDocument::~PdfDocument() {
    if (cr_) cairo_destroy(cr_);
    for (auto& [file, face] : fonts_) cairo_font_face_destroy(face);
    if (surface_) {
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    if (!path_.empty()) ::unlink(path_.c_str());
}

// The map owns one reference to each face until the destructor releases it, so callers must not
// destroy the result. Faces are keyed by file alone and use index 0.
cairo_font_face_t* PdfDocument::FontFace(const PrinterFace& face) {
    auto it = fonts_.find(face.file);
    if (it != fonts_.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(face.file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t* font = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    fonts_.emplace(face.file, font);
    return font;
}

void PdfDocument::Show(const GlyphRun& run) {
    if (!cr_ || !run.face || run.glyphs.empty()) return;
    cairo_set_font_face(cr_, FontFace(*run.face));
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, run.sizeX, run.sizeY);
    cairo_set_font_matrix(cr_, &matrix);
    std::vector<cairo_glyph_t> glyphs(run.glyphs.size());
    std::vector<cairo_text_cluster_t> clusters(run.glyphs.size());
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        // xs counts from the start of the run: x 72 and xs 6.5 put the glyph at 78.5.
        glyphs[i] = {run.glyphs[i], run.x + run.xs[i], run.y};
        // One glyph per cluster: a character of 2 UTF-8 bytes gives {2, 1}. The byte counts must
        // add up to the length of utf8, or cairo rejects the run.
        clusters[i] = {run.clusterBytes[i], 1};
    }
    cairo_show_text_glyphs(cr_, run.utf8.data(), int(run.utf8.size()), glyphs.data(), int(glyphs.size()),
                           clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
    drawn_ = true;
}

void PdfDocument::EndPage() {
    if (!cr_) return;
    cairo_show_page(cr_);
    drawn_ = false;
    ++pages_;
}

namespace {

// cairo gives every page a transparency group although the pages hold only
// opaque text. The spooler's filters wrap each page into a form to fit it
// on the sheet, and a form with a transparency group is flattened into an
// image by the PostScript step: about half a second a page. The group is
// blanked out in place (same length, so the cross-reference offsets stay).
void DropPageGroups(const std::string& path) {
    // Has to match cairo's output byte for byte; where it does not, the file stays as it is.
    static const std::string group =
        "   /Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n      /CS /DeviceRGB\n   >>\n";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return;
    }
    bool changed = false;
    for (size_t at = bytes.find(group); at != std::string::npos; at = bytes.find(group, at + group.size())) {
        for (size_t i = 0; i < group.size(); ++i)
            if (bytes[at + i] != '\n') bytes[at + i] = ' ';
        changed = true;
    }
    if (!changed) return;
    // Opening for input as well keeps the file from being truncated; the same number of bytes goes
    // back over it.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

bool PdfDocument::Finish(std::string* error) {
    if (!surface_) return false;
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing writes out the rest of the file, so the status is read afterwards to catch write
    // errors.
    cairo_surface_finish(surface_);
    cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(status);
        return false;
    }
    DropPageGroups(path_);
    return true;
}

}  // namespace os2::spl
