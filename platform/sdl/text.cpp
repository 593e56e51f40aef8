// Text of the SDL2 driver: fontconfig picks the face for a LOGFONT-like request, FreeType
// renders glyphs in the 17-level gray format, and kerning pairs come from the face's legacy
// 'kern' table, which is what the desktop system reports.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/common/codepage.h"
#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

FT_Library library = nullptr;
bool fontconfigUsed = false;  // fontconfig's process-wide configuration is loaded
constexpr int32_t kDefaultCellHeight = 16;  // a height of 0 asks for a default size
constexpr int32_t kNormalWeight = 400;

FT_Fixed fixed(PlFixed f) { return static_cast<FT_Fixed>(f.value) * 65536 + f.fract; }
FT_Fixed fixed(double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); }

}  // namespace

struct Font {
  ~Font() {
    if (face && library) FT_Done_Face(face);
  }
  FT_Face face = nullptr;
  bool embolden = false;                   // the face is lighter than asked: made bolder
  FT_Matrix slant = {65536, 0, 0, 65536};  // the face is upright but italic was asked
  std::vector<PlKerningPair> pairs;
};

namespace {

// The face that fontconfig finds for the request ("Arial" is Liberation Sans on Debian).
bool openFace(const PlLogFont& request, Font* font) {
  char family[sizeof request.faceName + 1] = {};
  std::memcpy(family, request.faceName, sizeof request.faceName);
  fontconfigUsed = true;
  FcPattern* pattern = faultHere("FcPatternCreate") ? nullptr : FcPatternCreate();
  if (!pattern) return false;
  if (family[0]) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8*>(family));
  int weight = request.weight > 0 ? request.weight : kNormalWeight;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = faultHere("FcFontMatch") ? nullptr : FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  FcBool embolden = FcFalse;
  FcMatrix* slant = nullptr;
  bool opened = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultTypeMismatch &&
                !faultHere("FT_New_Face") &&
                FT_New_Face(library, reinterpret_cast<const char*>(file), index, &font->face) == 0;
  if (opened) {
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    font->embolden = embolden == FcTrue;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &slant) == FcResultMatch)
      font->slant =
          FT_Matrix{fixed(slant->xx), fixed(slant->xy), fixed(slant->yx), fixed(slant->yy)};
  }
  FcPatternDestroy(match);
  return opened;
}

// A positive height is the cell height: the face's own ascender and descender together are
// scaled to it (FreeType's cell-height request rounds 28 pixels up to 29). A negative height
// is the em height.
bool setHeight(FT_Face face, int32_t height) {
  if (height == 0) height = kDefaultCellHeight;
  double pixelsPerUnit = height > 0 ? height / static_cast<double>(face->ascender - face->descender)
                                    : -height / static_cast<double>(face->units_per_EM);
  FT_Long scale = fixed(pixelsPerUnit * 64.0);  // font units to 26.6 pixels
  FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_SCALES, scale, scale, 0, 0};
  return !faultHere("FT_Request_Size") && FT_Request_Size(face, &request) == 0;
}

uint16_t be16(const std::vector<FT_Byte>& table, size_t at) {
  return at + 2 <= table.size() ? static_cast<uint16_t>(table[at] << 8 | table[at + 1]) : 0;
}

// The pairs of the version-0 'kern' table's horizontal format-0 subtables, as pairs of ANSI
// codes with their amounts in whole pixels.
void readPairs(Font* font) {
  FT_Face face = font->face;
  FT_ULong length = 0;
  if (faultHere("FT_Load_Sfnt_Table") ||
      FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4)
    return;
  std::vector<FT_Byte> table(length);
  if (faultHere("FT_Load_Sfnt_Table") ||
      FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0 || be16(table, 0) != 0)
    return;
  std::unordered_map<FT_UInt, std::vector<uint16_t>> codes;  // glyph → the bytes showing it
  for (int byte = 1; byte < 256; ++byte)
    if (uint32_t u = plAnsiToUnicode(static_cast<uint8_t>(byte)))
      if (FT_UInt glyph = FT_Get_Char_Index(face, u))
        codes[glyph].push_back(static_cast<uint16_t>(byte));
  size_t at = 4;
  for (uint16_t t = 0, tables = be16(table, 2); t < tables && at + 6 <= length; ++t) {
    size_t next = at + be16(table, at + 2);
    uint16_t coverage = be16(table, at + 4);
    // Format 0 (high byte), horizontal, neither minimum values nor cross-stream.
    if ((coverage >> 8) == 0 && (coverage & 0x7) == 1) {
      size_t count = be16(table, at + 6), pair = at + 14;
      next = pair + count * 6;  // the 16-bit length cannot hold a long subtable
      for (; pair + 6 <= std::min<size_t>(next, length); pair += 6) {
        auto left = codes.find(be16(table, pair));
        auto right = codes.find(be16(table, pair + 2));
        if (left == codes.end() || right == codes.end()) continue;
        FT_Pos amount =
            (FT_MulFix(static_cast<int16_t>(be16(table, pair + 4)), face->size->metrics.x_scale) +
             32) >>
            6;
        for (uint16_t first : left->second)
          for (uint16_t second : right->second)
            font->pairs.push_back(PlKerningPair{first, second, static_cast<int32_t>(amount)});
      }
    }
    if (next <= at) break;
    at = next;
  }
}

}  // namespace

// After the fonts: fontconfig's configuration and caches go once no pattern of it is left.
void shutdownText() {
  if (library) FT_Done_FreeType(library);
  library = nullptr;
  if (fontconfigUsed) FcFini();
  fontconfigUsed = false;
}


PlFace openFace(const PlLogFont& request, std::string* problem) {
  if (!library && (faultHere("FT_Init_FreeType") || FT_Init_FreeType(&library) != 0)) {
    library = nullptr;
    *problem = "FreeType did not start.";
    return nullptr;
  }
  Font* font = new Font();
  if (!openFace(request, font) || !FT_IS_SCALABLE(font->face) ||
      !setHeight(font->face, request.height)) {
    delete font;
    *problem = "No outline font was found.";
    return nullptr;
  }
  return reinterpret_cast<PlFace>(font);
}

void closeFace(PlFace face) { delete reinterpret_cast<Font*>(face); }

uint32_t glyph(PlFace handle, uint32_t code, const PlMat2& transform, PlGlyphMetrics* metrics,
               uint32_t bufferSize, void* buffer) {
  Font* font = reinterpret_cast<Font*>(handle);
  FT_Face face = font->face;
  // The request's transform applies after the face's own slant: x' = m11 x + m21 y,
  // y' = m12 x + m22 y.
  FT_Matrix matrix = font->slant;
  FT_Matrix user = {fixed(transform.m11), fixed(transform.m21), fixed(transform.m12),
                    fixed(transform.m22)};
  FT_Matrix_Multiply(&user, &matrix);
  FT_Set_Transform(face, &matrix, nullptr);
  FT_UInt glyph = FT_Get_Char_Index(face, plAnsiToUnicode(static_cast<uint8_t>(code)));
  if (faultHere("FT_Load_Glyph") || FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP) != 0)
    return PL_GDI_ERROR;
  FT_GlyphSlot slot = face->glyph;
  if (font->embolden) FT_GlyphSlot_Embolden(slot);
  if (faultHere("FT_Render_Glyph") || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return PL_GDI_ERROR;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A blank glyph (the space) has a 1 × 1 black box and no bitmap.
  bool blank = bitmap.width == 0 || bitmap.rows == 0;
  metrics->blackBoxX = blank ? 1 : bitmap.width;
  metrics->blackBoxY = blank ? 1 : bitmap.rows;
  metrics->originX = slot->bitmap_left;
  metrics->originY = slot->bitmap_top;
  metrics->cellIncX = static_cast<int16_t>((slot->advance.x + 32) >> 6);
  metrics->cellIncY = static_cast<int16_t>((slot->advance.y + 32) >> 6);
  if (blank) return 0;
  uint32_t pitch = (bitmap.width + 3) & ~3u;
  uint32_t size = pitch * bitmap.rows;
  if (!buffer || bufferSize == 0) return size;
  if (bufferSize < size) return PL_GDI_ERROR;
  auto* out = static_cast<uint8_t*>(buffer);
  std::memset(out, 0, size);
  for (uint32_t y = 0; y < bitmap.rows; ++y) {
    const uint8_t* row = bitmap.pitch >= 0 ? bitmap.buffer + y * bitmap.pitch
                                           : bitmap.buffer + (bitmap.rows - 1 - y) * -bitmap.pitch;
    for (uint32_t x = 0; x < bitmap.width; ++x)
      out[y * pitch + x] = static_cast<uint8_t>((row[x] * 16 + 127) / 255);  // 256 levels to 17
  }
  return size;
}

void kerningPairs(PlFace handle, std::vector<PlKerningPair>* pairs) {
  Font* font = reinterpret_cast<Font*>(handle);
  font->pairs.clear();
  readPairs(font);
  *pairs = font->pairs;
}

}  // namespace sdlbackend
