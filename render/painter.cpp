#include "render/painter.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "render/output_file.h"

namespace orba_render {

namespace {

constexpr double kDotsPerInch = 300;

// A glyph's measures at a size of one: its advance and where its ink begins and how wide it is.
struct GlyphMetrics {
  double advance = 0, ink_left = 0, ink_width = 0;
};

// One physical font as a cairo face: its size in dots (the em), its width scale, and the
// glyph of every byte with its measures.
struct Face {
  cairo_font_face_t* face = nullptr;
  double em = 0;
  double x_scale = 1;
  std::array<unsigned long, 256> glyph{};
  std::array<GlyphMetrics, 256> metrics{};
};

// Where a glyph goes in its cell (the advance the printer gives the character): its origin
// from the cell's start and the horizontal scale it is drawn with. The glyph keeps its own
// shape and side bearings where the cell has room for them, centred; in a narrower cell the
// side bearings shrink first, in their own proportion; ink wider than the cell is condensed to
// it. The ink stays inside the cell, so no glyph runs into its neighbour.
struct Placement {
  double origin, scale;
};

// A cell narrower than this (a spacing of zero or less) holds its glyph unscaled, centred.
constexpr double kNarrowestCell = 1.0 / 64;

Placement fit_to_cell(double cell, double advance, double ink_left, double ink_width) {
  if (!(cell >= kNarrowestCell) || !(ink_width > 0)) return {(cell - advance) / 2, 1};
  if (ink_width > cell) {
    // Scales in steps of 1/32, rounded down, so that a page needs few sizes of each face.
    const double exact = cell / ink_width;
    const double s = exact >= 1.0 / 32 ? std::floor(exact * 32) / 32 : exact;
    return {(cell - ink_width * s) / 2 - ink_left * s, s};
  }
  double origin;
  if (advance <= cell) {
    origin = (cell - advance) / 2;
  } else {
    const double before = std::max(ink_left, 0.0);
    const double after = std::max(advance - ink_left - ink_width, 0.0);
    const double room = cell - ink_width;
    origin = (before + after > 0 ? room * before / (before + after) : room / 2) - ink_left;
  }
  return {std::clamp(origin, -ink_left, cell - ink_width - ink_left), 1};
}

// The Unicode character of a byte: ASCII, and Latin-1 above it.
void append_utf8(std::string& s, unsigned char c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

class FaceBook {
 public:
  explicit FaceBook(const RenderBuild& build) : build_(build), faces_(build.fonts.size() + 1) {
    options_ = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
  }
  ~FaceBook() {
    for (auto& f : faces_)
      if (f) cairo_font_face_destroy(f->face);
    cairo_font_options_destroy(options_);
  }
  FaceBook(const FaceBook&) = delete;
  FaceBook& operator=(const FaceBook&) = delete;

  // The face of a physical font; -1 is the printer's own fixed-pitch font.
  const Face& face(int physical) {
    std::optional<Face>& slot = faces_[static_cast<std::size_t>(physical + 1)];
    if (!slot) {
      if (physical < 0) {
        slot = make(false, false, false, 1, nullptr, kOwnFontHmi);
      } else {
        const PrinterFont& f = build_.fonts[static_cast<std::size_t>(physical)];
        slot = make(f.proportional, f.bold, f.italic, f.x_scale, f.widths, f.default_hmi);
      }
    }
    return *slot;
  }
  const cairo_font_options_t* options() const { return options_; }

 private:
  // A face of the first family fontconfig has, sized to the widths: the size at which its
  // letters are typically as wide as the printer makes them (the median of their ratios), and
  // how far their widths stray from the table's at the best common scale.
  Face fitted(const char* families, bool bold, bool italic, double x_scale,
              const std::int16_t* widths, std::int16_t hmi, double& misfit) {
    Face f;
    f.x_scale = x_scale;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(families));
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    f.face = found ? cairo_ft_font_face_create_for_pattern(found)
                   : cairo_toy_font_face_create(
                         "serif", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    if (found) FcPatternDestroy(found);

    cairo_matrix_t unit, identity;
    cairo_matrix_init_identity(&unit);
    cairo_matrix_init_identity(&identity);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(f.face, &unit, &identity, options_);
    for (int c = 0x20; c < 0x100; ++c) {
      std::string u;
      append_utf8(u, static_cast<unsigned char>(c));
      cairo_glyph_t* g = nullptr;
      int n = 0;
      if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, u.data(), static_cast<int>(u.size()), &g, &n,
                                           nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
          n == 1) {
        cairo_text_extents_t ext;
        cairo_scaled_font_glyph_extents(sf, g, 1, &ext);
        f.glyph[static_cast<std::size_t>(c)] = g[0].index;
        f.metrics[static_cast<std::size_t>(c)] = {ext.x_advance, ext.x_bearing, ext.width};
      }
      cairo_glyph_free(g);
    }
    cairo_scaled_font_destroy(sf);
    std::vector<double> table, face, ratio;
    for (int c = 'A'; c <= 'z'; ++c) {
      if (c > 'Z' && c < 'a') continue;
      const double t = (widths ? widths[c - 0x20] : hmi) / x_scale;
      const double a = f.metrics[static_cast<std::size_t>(c)].advance;
      table.push_back(t);
      face.push_back(a);
      if (a > 0) ratio.push_back(t / a);
    }
    double tf = 0, ff = 0, tt = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      tf += table[i] * face[i];
      ff += face[i] * face[i];
      tt += table[i] * table[i];
    }
    std::nth_element(ratio.begin(), ratio.begin() + static_cast<std::ptrdiff_t>(ratio.size() / 2),
                     ratio.end());
    f.em = ratio.empty() ? hmi / 0.6 : ratio[ratio.size() / 2];
    const double best = ff > 0 ? tf / ff : f.em;
    misfit = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
      misfit += (table[i] - best * face[i]) * (table[i] - best * face[i]);
    if (tt > 0) misfit /= tt;
    return f;
  }

  // Fixed-pitch fonts get a monospaced face; proportional ones the serif, sans-serif or
  // monospaced face whose letters match their widths best (a cartridge font whose letters are
  // nearly all as wide as each other reads best monospaced).
  Face make(bool proportional, bool bold, bool italic, double x_scale, const std::int16_t* widths,
            std::int16_t hmi) {
    static constexpr const char* kMono = "Liberation Mono,DejaVu Sans Mono,monospace";
    double misfit = 0;
    if (!proportional) return fitted(kMono, bold, italic, x_scale, nullptr, hmi, misfit);
    std::optional<Face> best;
    double least = 0;
    for (const char* families : {"Liberation Serif,DejaVu Serif,serif",
                                 "Liberation Sans,DejaVu Sans,sans-serif", kMono}) {
      Face f = fitted(families, bold, italic, x_scale, widths, hmi, misfit);
      if (!best || misfit < least) {
        if (best) cairo_font_face_destroy(best->face);
        best = f;
        least = misfit;
      } else {
        cairo_font_face_destroy(f.face);
      }
    }
    return *best;
  }

  const RenderBuild& build_;
  std::vector<std::optional<Face>> faces_;
  cairo_font_options_t* options_;
};

double gray(const Fill& f) {
  auto clamp = [](double v) { return v < 0 ? 0 : v > 1 ? 1 : v; };
  switch (f.kind) {
    case Fill::solid: return 0;
    case Fill::erase: return 1;
    case Fill::shade: return clamp(1 - f.level / 100.0);
    case Fill::pattern: return clamp(1 - (f.level + 1) / 4.0);
    case Fill::hatch: return 0.6;
  }
  return 0;
}

// A run's glyphs, each fitted to its cell; the glyphs drawn at one horizontal scale go out
// together, with the characters they stand for, so that the text stays text.
void paint_run(cairo_t* cr, FaceBook& book, const TextRun& run) {
  const Face& f = book.face(run.physical);
  const double k = f.em * f.x_scale;
  cairo_set_font_face(cr, f.face);
  cairo_set_source_rgb(cr, 0, 0, 0);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
  glyphs.reserve(run.text.size());
  clusters.reserve(run.text.size());
  double scale = 1;
  auto show = [&] {
    if (glyphs.empty()) return;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, k * scale, f.em);
    cairo_set_font_matrix(cr, &m);
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(),
                           static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
    glyphs.clear();
    clusters.clear();
    utf8.clear();
  };
  double x = run.x;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(run.text[i]);
    const GlyphMetrics& g = f.metrics[c];
    const Placement p = fit_to_cell(run.advance[i], g.advance * k, g.ink_left * k, g.ink_width * k);
    if (p.scale != scale) {
      show();
      scale = p.scale;
    }
    glyphs.push_back(cairo_glyph_t{f.glyph[c], x + p.origin, run.y});
    x += run.advance[i];
    const std::size_t before = utf8.size();
    append_utf8(utf8, c);
    clusters.push_back(cairo_text_cluster_t{static_cast<int>(utf8.size() - before), 1});
  }
  show();
}

// A rectangle's edges on the pixel grid of a raster `scale` pixels to the dot: each edge on
// its nearest pixel boundary, and at least the one pixel that holds its middle. A printer
// prints a rule solid black however thin, and the same rule gives the same pixels wherever it
// lies; partly covered pixels would make a thin rule gray, lighter or darker by where it falls.
void snap(double& at, double& size, double scale) {
  const double a = at * scale, b = (at + size) * scale;
  double p = std::floor(a + 0.5), q = std::floor(b + 0.5);
  if (q <= p) {
    p = std::floor((a + b) / 2);
    q = p + 1;
  }
  at = p / scale;
  size = (q - p) / scale;
}

// The marks of a page, in the order the printer made them, on a context in dots; on a raster
// (`raster_scale` pixels to the dot, 0 for vector output) rectangles are snapped to pixels.
void paint_page(cairo_t* cr, FaceBook& book, const Page& page, double raster_scale) {
  cairo_set_font_options(cr, book.options());
  for (const Mark& m : page.marks) {
    if (const TextRun* t = std::get_if<TextRun>(&m)) {
      paint_run(cr, book, *t);
    } else {
      Rect r = std::get<Rect>(m);
      if (raster_scale > 0) {
        snap(r.x, r.w, raster_scale);
        snap(r.y, r.h, raster_scale);
      }
      const double g = gray(r.fill);
      cairo_set_source_rgb(cr, g, g, g);
      cairo_rectangle(cr, r.x, r.y, r.w, r.h);
      cairo_fill(cr);
    }
  }
}

cairo_status_t to_file(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<OutputFile*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                 : CAIRO_STATUS_WRITE_ERROR;
}

// A page image as an 8-bit gray PNG (every mark is black, white or gray, so one channel
// holds it all), with the cheap filter and compression that white pages need: a third of the
// bytes of RGB, and written several times faster than the general writer.
void png_to_file(png_structp png, png_bytep data, png_size_t n) {
  static_cast<OutputFile*>(png_get_io_ptr(png))->write(data, n);
}
void png_flush(png_structp) {}

// The image's rows as gray bytes (the blue channel; every mark is gray), row by row into the
// PNG. Kept out of the function that calls setjmp, where every local lives in memory and the
// conversion cannot be vectorised.
[[gnu::noinline]] void write_gray_rows(png_structp png, const unsigned char* data, int stride,
                                       int w, int h, png_byte* __restrict row) {
  for (int y = 0; y < h; ++y) {
    const auto* __restrict px =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    int x = 0;
    // Whole blocks of a fixed count, which the compiler turns into vector code.
    for (; x + 32 <= w; x += 32)
      for (int k = 0; k < 32; ++k) row[x + k] = static_cast<png_byte>(px[x + k] & 0xFF);
    for (; x < w; ++x) row[x] = static_cast<png_byte>(px[x] & 0xFF);
    png_write_row(png, row);
  }
}

// The memory the PNG writer and its compressor take, kept from one file to the next: they ask
// for the same blocks for every sheet, and blocks of that size freed and taken again from the
// system cost a page fault for every page of them.
class BlockPool {
 public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() {
    for (Header* b : free_) std::free(b);
  }

  static png_voidp take(png_structp png, png_alloc_size_t size) {
    auto& pool = *static_cast<BlockPool*>(png_get_mem_ptr(png));
    for (std::size_t i = 0; i < pool.free_.size(); ++i) {
      if (pool.free_[i]->size == size) {
        Header* b = pool.free_[i];
        pool.free_[i] = pool.free_.back();
        pool.free_.pop_back();
        return b + 1;
      }
    }
    if (size > SIZE_MAX - sizeof(Header)) return nullptr;
    auto* b = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!b) return nullptr;
    b->size = size;
    return b + 1;
  }
  static void give(png_structp png, png_voidp p) {
    if (!p) return;
    auto& pool = *static_cast<BlockPool*>(png_get_mem_ptr(png));
    Header* b = static_cast<Header*>(p) - 1;
    if (pool.free_.size() < kKept)
      pool.free_.push_back(b);
    else
      std::free(b);
  }

 private:
  // Before each block: its size, in a header that keeps the block aligned as malloc's are.
  struct alignas(std::max_align_t) Header {
    std::size_t size;
  };
  static constexpr std::size_t kKept = 32;
  std::vector<Header*> free_ = [] {
    std::vector<Header*> v;
    v.reserve(kKept);  // so that giving a block back never allocates
    return v;
  }();
};

bool write_gray_png(cairo_surface_t* s, OutputFile& file, BlockPool& pool) {
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr,
                                              &pool, BlockPool::take, BlockPool::give);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::vector<png_byte> row(static_cast<std::size_t>(w));
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &file, png_to_file, png_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    cairo_surface_flush(s);
    write_gray_rows(png, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), w, h,
                    row.data());
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok;
}

bool commit_file(OutputFile& file, cairo_status_t status, std::string& error) {
  if (status != CAIRO_STATUS_SUCCESS && status != CAIRO_STATUS_WRITE_ERROR) {
    error = file.path() + ": " + cairo_status_to_string(status);
    return false;
  }
  // A write error is reported by the file with its reason.
  return file.commit(error);
}

}  // namespace

struct PdfWriter::Impl {
  Impl(const RenderBuild& build, const std::string& path) : file(path), book(build) {}
  OutputFile file;
  FaceBook book;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool opened = false;
};

PdfWriter::PdfWriter(const RenderBuild& build, const std::string& path)
    : impl_(std::make_unique<Impl>(build, path)) {}

PdfWriter::~PdfWriter() {
  if (impl_->cr) cairo_destroy(impl_->cr);
  if (impl_->surface) cairo_surface_destroy(impl_->surface);
}

bool PdfWriter::open(std::string& error) { return impl_->opened = impl_->file.open(error); }

void PdfWriter::add(const Page& page) {
  Impl& m = *impl_;
  const double pt = 72 / kDotsPerInch;
  const SheetSize size = sheet_size(page.paper);
  if (!m.surface) {
    m.surface = cairo_pdf_surface_create_for_stream(to_file, &m.file, size.width * pt,
                                                    size.height * pt);
    m.cr = cairo_create(m.surface);
  }
  cairo_pdf_surface_set_size(m.surface, size.width * pt, size.height * pt);
  cairo_save(m.cr);
  cairo_scale(m.cr, pt, pt);
  paint_page(m.cr, m.book, page, 0);
  cairo_restore(m.cr);
  cairo_show_page(m.cr);
}

bool PdfWriter::finish(std::string& error) {
  Impl& m = *impl_;
  if (!m.opened) return false;
  if (!m.surface) add(Page{});  // a PDF holds at least one page
  cairo_destroy(m.cr);
  m.cr = nullptr;
  cairo_surface_finish(m.surface);
  const cairo_status_t status = cairo_surface_status(m.surface);
  cairo_surface_destroy(m.surface);
  m.surface = nullptr;
  return commit_file(m.file, status, error);
}

// The image is kept from one sheet to the next while the sheets are of one size: a sheet at
// 300 dpi is 33 MB, and a fresh one each time costs more in page faults than the painting.
// Each sheet is painted white first, which covers whatever the last one left.
struct PngWriter::Impl {
  Impl(const RenderBuild& build, int dpi) : book(build), dpi(dpi) {}
  ~Impl() {
    if (surface) cairo_surface_destroy(surface);
  }
  FaceBook book;
  int dpi;
  cairo_surface_t* surface = nullptr;
  BlockPool pool;
};

PngWriter::PngWriter(const RenderBuild& build, int dpi)
    : impl_(std::make_unique<Impl>(build, dpi)) {}
PngWriter::~PngWriter() = default;

bool PngWriter::write(const Page& page, const std::string& path, std::string& error) {
  const double scale = impl_->dpi / kDotsPerInch;
  const SheetSize size = sheet_size(page.paper);
  const int w = static_cast<int>(std::lround(size.width * scale));
  const int h = static_cast<int>(std::lround(size.height * scale));
  cairo_surface_t*& s = impl_->surface;
  if (s && (cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h)) {
    cairo_surface_destroy(s);
    s = nullptr;
  }
  if (!s) {
    s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      error = path + ": " + cairo_status_to_string(cairo_surface_status(s));
      cairo_surface_destroy(s);
      s = nullptr;
      return false;
    }
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  paint_page(cr, impl_->book, page, scale);
  cairo_destroy(cr);
  OutputFile file(path);
  bool ok = file.open(error);
  if (ok && !write_gray_png(s, file, impl_->pool)) {
    error = file.path() + ": " +
            (file.write_error() ? std::strerror(file.write_error()) : "the image cannot be encoded");
    ok = false;
  } else if (ok) {
    ok = file.commit(error);
  }
  return ok;
}

bool write_pdf(const DisplayList& list, const RenderBuild& build, const std::string& path,
               std::string& error) {
  PdfWriter pdf(build, path);
  if (!pdf.open(error)) return false;
  for (const Page& page : list.pages) pdf.add(page);
  return pdf.finish(error);
}

bool write_pngs(const DisplayList& list, const RenderBuild& build, int dpi,
                const std::string& base, std::vector<std::string>& written, std::string& error) {
  PngWriter png(build, dpi);
  for (std::size_t i = 0; i < list.pages.size(); ++i) {
    const std::string path = base + "-" + std::to_string(i + 1) + ".png";
    if (!png.write(list.pages[i], path, error)) return false;
    written.push_back(path);
  }
  return true;
}

void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace orba_render
