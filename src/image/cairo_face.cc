#include "image/cairo_face.h"

#include <cairo-ft.h>
#include <ft2build.h>

#include FT_FREETYPE_H
#include FT_MODULE_H

#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace tamblo {
namespace {

// Each byte with its bits in the opposite order.
constexpr std::array<std::uint8_t, 256> kMirrored = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned mirrored = 0;
    for (unsigned bit = 0; bit < 8; ++bit) mirrored |= ((value >> bit) & 1u) << (7 - bit);
    table[value] = static_cast<std::uint8_t>(mirrored);
  }
  return table;
}();

struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const noexcept {
    cairo_font_options_destroy(options);
  }
};

}  // namespace

namespace {

// FreeType's memory for the sheet's face, which notes whether it was ever
// refused: FreeType reports a face it could not load for a lack of memory
// as a file of no known format.
std::atomic<bool> g_face_memory_refused{false};

void* FaceAllocate(FT_Memory, long size) {
  void* block = std::malloc(static_cast<std::size_t>(size));
  if (block == nullptr) g_face_memory_refused = true;
  return block;
}
void FaceFree(FT_Memory, void* block) { std::free(block); }
void* FaceReallocate(FT_Memory, long, long size, void* block) {
  void* moved = std::realloc(block, static_cast<std::size_t>(size));
  if (moved == nullptr) g_face_memory_refused = true;
  return moved;
}
FT_MemoryRec_ g_face_memory{nullptr, FaceAllocate, FaceFree, FaceReallocate};

// The face file's bytes, which FreeType reads from memory: read whole,
// rather than mapped, so that a lack of memory shows where it strikes.
// Nothing where the file cannot be read.
std::unique_ptr<std::vector<unsigned char>> ReadFaceFile() {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(kSheetFontFile, "rbe"),
                                                                &std::fclose);
  if (!file) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return nullptr;
  }
  auto bytes = std::make_unique<std::vector<unsigned char>>();
  std::array<unsigned char, 16384> chunk;
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;) {
    bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  if (std::ferror(file.get()) != 0) return nullptr;
  return bytes;
}

// What the sheet's face stands on, once it is loaded.
std::vector<unsigned char>* g_face_bytes = nullptr;
FT_Library g_face_library = nullptr;

struct LibraryDone {
  void operator()(FT_Library library) const noexcept { FT_Done_Library(library); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryDone>;

// The sheet's face loaded straight from its file: fontconfig, which would
// find it by its name, reads its whole configuration to do so and does not
// survive a lack of memory on the way. Nothing where the file is not there
// or is no face; a lack of memory throws std::bad_alloc.
cairo_font_face_t* LoadSheetFontFace() {
  g_face_memory_refused = false;
  FT_Library made = nullptr;
  if (FT_New_Library(&g_face_memory, &made) != 0) throw std::bad_alloc();
  LibraryPtr library(made);
  FT_Add_Default_Modules(library.get());
  FT_Set_Default_Properties(library.get());
  std::unique_ptr<std::vector<unsigned char>> bytes = ReadFaceFile();
  if (!bytes) return nullptr;
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Memory_Face(library.get(), bytes->data(),
                                            static_cast<FT_Long>(bytes->size()), 0, &face);
  if (error != 0) {
    if (g_face_memory_refused || error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
    return nullptr;
  }
  cairo_font_face_t* sheet_face = cairo_ft_font_face_create_for_ft_face(face, 0);
  // cairo's only failure here is a lack of memory.
  if (cairo_font_face_status(sheet_face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(sheet_face);
    FT_Done_Face(face);
    throw std::bad_alloc();
  }
  // Held, with the face, its bytes and the library under it, for the rest
  // of the process: every page of every thread sets its words in it.
  g_face_bytes = bytes.release();
  g_face_library = library.release();
  return sheet_face;
}

// The sheet's face once loaded, nothing where its file is missing.
cairo_font_face_t* SheetFontFace() {
  static cairo_font_face_t* const face = LoadSheetFontFace();
  return face;
}

}  // namespace

void SetSheetFont(cairo_t* cr, bool as_dots) {
  const std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(
      cairo_font_options_create());
  if (as_dots) cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options.get());
  if (cairo_font_face_t* face = SheetFontFace()) {
    cairo_set_font_face(cr, face);
  } else {
    cairo_select_font_face(cr, kSheetFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
}

std::uint8_t CairoA1Byte(std::uint8_t byte) noexcept {
  if constexpr (std::endian::native == std::endian::big) return byte;
  return kMirrored[byte];
}
}  // namespace tamblo
