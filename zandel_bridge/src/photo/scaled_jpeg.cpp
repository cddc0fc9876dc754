#include "photo/scaled_jpeg.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "photo/coefficient_memory.h"

// libjpeg leaves its whole-image coefficient arrays opaque to callers; the
// engine's own memory manager methods below define them.
struct jvirt_barray_control {
  JDIMENSION blocksPerRow;
  JDIMENSION rowCount;
  JDIMENSION maxAccess;
  boolean preZero;
  bool dcOnly;         // only the DC coefficients are kept, two bytes a block
  JBLOCKARRAY rows;    // every row, null until realized (whole arrays)
  JCOEF* dc;           // the DC coefficients, row after row (DC-only arrays)
  JBLOCKARRAY window;  // the rows handed out last (DC-only arrays)
  JDIMENSION windowStart;
  JDIMENSION windowRows;
  jvirt_barray_control* next;
};

namespace zandel::engine {

namespace {

constexpr int kMaxComponents = 10;  // libjpeg's MAX_COMPONENTS

// What a decode took from CoefficientMemory, given back when it ends (after
// libjpeg has let go of it).
struct Taken {
  static constexpr int kMax = 2 * kMaxComponents + 1;
  struct Block {
    void* data;
    std::size_t bytes;
  };
  Block blocks[kMax] = {};
  int count = 0;

  Taken() = default;
  Taken(const Taken&) = delete;
  Taken& operator=(const Taken&) = delete;
  ~Taken() {
    for (int i = 0; i < count; ++i) CoefficientMemory::instance().give(blocks[i].data, blocks[i].bytes);
  }
  // Null when the system has no memory (or the list is full).
  void* take(std::size_t bytes, bool zeroed) {
    if (count == kMax) return nullptr;
    std::size_t granted = 0;
    void* data = CoefficientMemory::instance().take(bytes, zeroed, granted);
    if (data != nullptr) blocks[count++] = {data, granted};
    return data;
  }
};

struct Decode {
  jpeg_error_mgr errors;
  std::jmp_buf failed;
  bool truncated = false;
  Taken taken;
  jvirt_barray_control* arrays = nullptr;
  int requested = 0;                 // arrays asked for so far, one per component in order
  bool dcOnly[kMaxComponents] = {};  // components whose AC coefficients the scale never uses
  void (*libraryRealize)(j_common_ptr) = nullptr;
};

Decode& decodeOf(j_common_ptr cinfo) { return *static_cast<Decode*>(cinfo->client_data); }

[[noreturn]] void onError(j_common_ptr cinfo) { std::longjmp(decodeOf(cinfo).failed, 1); }

void onMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  ++cinfo->err->num_warnings;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) decodeOf(cinfo).truncated = true;
}

void withoutOutput(j_common_ptr) {}

jvirt_barray_ptr requestArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                              JDIMENSION rowCount, JDIMENSION maxAccess) {
  if (pool != JPOOL_IMAGE) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
  Decode& decode = decodeOf(cinfo);
  auto* array =
      static_cast<jvirt_barray_control*>((*cinfo->mem->alloc_small)(cinfo, pool, sizeof(jvirt_barray_control)));
  // The coefficient controller asks for one array per component, in order.
  const int component = decode.requested++;
  const bool dcOnly = component < kMaxComponents && decode.dcOnly[component];
  *array = {blocksPerRow, rowCount, maxAccess, preZero, dcOnly, nullptr, nullptr, nullptr, 0, 0, decode.arrays};
  decode.arrays = array;
  return array;
}

std::size_t checkedProduct(j_common_ptr cinfo, std::size_t a, std::size_t b) {
  if (a != 0 && b > SIZE_MAX / a) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  return a * b;
}

void realizeArrays(j_common_ptr cinfo) {
  Decode& decode = decodeOf(cinfo);
  decode.libraryRealize(cinfo);
  if (decode.requested != reinterpret_cast<j_decompress_ptr>(cinfo)->num_components) {
    // Not the one array per component expected: keep every coefficient.
    for (jvirt_barray_control* array = decode.arrays; array != nullptr; array = array->next) array->dcOnly = false;
  }
  for (jvirt_barray_control* array = decode.arrays; array != nullptr; array = array->next) {
    if (array->rows != nullptr || array->dc != nullptr) continue;
    const std::size_t blocks = checkedProduct(cinfo, array->blocksPerRow, array->rowCount);
    if (array->dcOnly) {
      array->dc = static_cast<JCOEF*>(decode.taken.take(checkedProduct(cinfo, blocks, sizeof(JCOEF)), true));
      if (array->dc == nullptr) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
      array->window = (*cinfo->mem->alloc_barray)(cinfo, JPOOL_IMAGE, array->blocksPerRow, array->maxAccess);
      continue;
    }
    const std::size_t rowBytes = checkedProduct(cinfo, array->blocksPerRow, sizeof(JBLOCK));
    void* block = decode.taken.take(checkedProduct(cinfo, rowBytes, array->rowCount), array->preZero);
    if (block == nullptr) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    auto* rows = static_cast<JBLOCKARRAY>(
        (*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, checkedProduct(cinfo, array->rowCount, sizeof(JBLOCKROW))));
    for (JDIMENSION row = 0; row < array->rowCount; ++row) {
      rows[row] = reinterpret_cast<JBLOCKROW>(static_cast<char*>(block) + rowBytes * row);
    }
    array->rows = rows;
  }
}

// A DC-only array hands out full blocks through a window of rows: its DC
// coefficients go in and come back out, the rest stays zero (no scan that
// could set them reaches the decoder).
JBLOCKARRAY accessDcOnly(jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count) {
  const std::size_t perRow = array->blocksPerRow;
  for (JDIMENSION row = 0; row < array->windowRows; ++row) {
    JCOEF* dc = array->dc + (array->windowStart + row) * perRow;
    const JBLOCKROW blocks = array->window[row];
    for (std::size_t b = 0; b < perRow; ++b) dc[b] = blocks[b][0];
  }
  for (JDIMENSION row = 0; row < count; ++row) {
    const JCOEF* dc = array->dc + (start + row) * perRow;
    const JBLOCKROW blocks = array->window[row];
    std::memset(blocks, 0, perRow * sizeof(JBLOCK));
    for (std::size_t b = 0; b < perRow; ++b) blocks[b][0] = dc[b];
  }
  array->windowStart = start;
  array->windowRows = count;
  return array->window;
}

JBLOCKARRAY accessArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count, boolean) {
  if (start > array->rowCount || count > array->rowCount - start) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  if (array->dcOnly) {
    if (array->dc == nullptr || count > array->maxAccess) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return accessDcOnly(array, start, count);
  }
  if (array->rows == nullptr) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  return array->rows + start;
}

// Where the entropy-coded data starting at `at` ends: at the next marker that
// is neither a stuffed zero nor a restart marker.
std::size_t endOfScanData(const unsigned char* bytes, std::size_t size, std::size_t at) {
  while (at < size) {
    const void* found = std::memchr(bytes + at, 0xFF, size - at);
    if (found == nullptr) return size;
    std::size_t marker = static_cast<const unsigned char*>(found) - bytes;
    std::size_t next = marker + 1;
    while (next < size && bytes[next] == 0xFF) ++next;  // fill bytes
    if (next >= size) return size;
    const unsigned char code = bytes[next];
    if (code != 0x00 && !(code >= 0xD0 && code <= 0xD7)) return marker;
    at = next + 1;
  }
  return size;
}

// Drops the AC scans of DC-only components from the data libjpeg has not
// read yet (it stands at the start of the first scan's data). Anything
// unexpected stops the filtering and leaves the rest for libjpeg to judge.
std::size_t dropUnusedScans(const jpeg_decompress_struct& cinfo, const bool* dcOnly, unsigned char* bytes,
                            std::size_t size) {
  std::size_t read = endOfScanData(bytes, size, 0);
  std::size_t write = read;
  while (read < size) {
    std::size_t code = read + 1;
    while (code < size && bytes[code] == 0xFF) ++code;
    if (code + 2 >= size) break;
    const unsigned char marker = bytes[code];
    if (marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) break;
    const std::size_t end = code + 1 + ((std::size_t{bytes[code + 1]} << 8) | bytes[code + 2]);
    if (end > size) break;
    std::size_t segmentEnd = end;
    bool keep = true;
    if (marker == 0xDA) {
      const unsigned char* header = bytes + code + 3;
      const std::size_t count = header[0];
      if (count < 1 || count > 4 || end - (code + 3) != 4 + 2 * count) break;
      const int spectralStart = header[1 + 2 * count];
      bool allDcOnly = true;
      for (std::size_t i = 0; i < count; ++i) {
        const int id = header[1 + 2 * i];
        bool found = false;
        for (int c = 0; c < cinfo.num_components && c < kMaxComponents; ++c) {
          if (cinfo.comp_info[c].component_id == id) {
            found = true;
            allDcOnly = allDcOnly && dcOnly[c];
          }
        }
        allDcOnly = allDcOnly && found;
      }
      keep = !(spectralStart > 0 && allDcOnly);
      segmentEnd = endOfScanData(bytes, size, end);
    }
    if (keep) {
      std::memmove(bytes + write, bytes + read, segmentEnd - read);
      write += segmentEnd - read;
    }
    read = segmentEnd;
  }
  std::memmove(bytes + write, bytes + read, size - read);
  return write + (size - read);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libjpeg's part, between one setjmp and the longjmps of its errors: nothing
// here owns anything that needs destroying.
ScaledJpeg::Status run(jpeg_decompress_struct& cinfo, Decode& decode, unsigned char* bytes, std::size_t size,
                       int shrink, ScaledJpeg& out) {
  if (setjmp(decode.failed) != 0) return ScaledJpeg::Status::damaged;
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.out_color_space != JCS_RGB && cinfo.out_color_space != JCS_GRAYSCALE) {
    return ScaledJpeg::Status::unsupported;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(shrink);
  jpeg_calc_output_dimensions(&cinfo);
  // At 1/8 a component whose blocks each give one pixel needs only their DC
  // coefficients, which no AC scan changes: those scans are dropped and their
  // coefficients never stored.
  bool anyDcOnly = false;
  if (cinfo.progressive_mode && !cinfo.arith_code && cinfo.num_components <= kMaxComponents) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      decode.dcOnly[c] = cinfo.comp_info[c].DCT_scaled_size == 1;
      anyDcOnly = anyDcOnly || decode.dcOnly[c];
    }
  }
  if (anyDcOnly) {
    auto* unread = const_cast<unsigned char*>(cinfo.src->next_input_byte);
    cinfo.src->bytes_in_buffer = dropUnusedScans(cinfo, decode.dcOnly, unread, cinfo.src->bytes_in_buffer);
    // Smoothing guesses coefficients a file lacks; with every scan there is
    // nothing to guess, and the dropped ones must not be guessed.
    cinfo.do_block_smoothing = FALSE;
  }
  jpeg_start_decompress(&cinfo);
  // libjpeg rounds the scaled size up; libvips drops the partial last row and
  // column, and so does the engine.
  out.width = static_cast<int>(std::max<JDIMENSION>(1, cinfo.image_width / static_cast<JDIMENSION>(shrink)));
  out.height = static_cast<int>(std::max<JDIMENSION>(1, cinfo.image_height / static_cast<JDIMENSION>(shrink)));
  out.bands = cinfo.output_components;
  const std::size_t stride = std::size_t{cinfo.output_width} * static_cast<std::size_t>(cinfo.output_components);
  const std::size_t kept = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.bands);
  out.pixels.resize(kept * static_cast<std::size_t>(out.height) + stride);  // a whole row past the end to read into
  for (int y = 0; y < out.height; ++y) {
    JSAMPROW row = out.pixels.data() + kept * static_cast<std::size_t>(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return ScaledJpeg::Status::damaged;
  }
  out.pixels.resize(kept * static_cast<std::size_t>(out.height));
  return decode.truncated ? ScaledJpeg::Status::damaged : ScaledJpeg::Status::ok;
}

}  // namespace

ScaledJpeg decodeScaledJpeg(const std::filesystem::path& path, int shrink) {
  ScaledJpeg out;
  Decode decode;
  // The whole file in memory of the engine's own: the scans to drop are cut
  // out of it in place.
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  {
#ifdef _WIN32
    const std::unique_ptr<std::FILE, FileCloser> file(::_wfopen(path.c_str(), L"rb"));
#else
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return out;
    const long length = std::ftell(file.get());
    if (length <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return out;
    size = static_cast<std::size_t>(length);
    bytes = static_cast<unsigned char*>(decode.taken.take(size, false));
    if (bytes == nullptr) throw std::bad_alloc();
    size = std::fread(bytes, 1, size, file.get());
    if (size == 0) return out;
  }
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&decode.errors);
  decode.errors.error_exit = onError;
  decode.errors.emit_message = onMessage;
  decode.errors.output_message = withoutOutput;
  cinfo.client_data = &decode;
  if (setjmp(decode.failed) != 0) return out;  // jpeg_create_decompress failed: nothing to destroy
  jpeg_create_decompress(&cinfo);
  decode.libraryRealize = cinfo.mem->realize_virt_arrays;
  cinfo.mem->request_virt_barray = requestArray;
  cinfo.mem->realize_virt_arrays = realizeArrays;
  cinfo.mem->access_virt_barray = accessArray;
  try {
    out.status = run(cinfo, decode, bytes, size, shrink, out);
  } catch (...) {  // no memory for the pixels
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  jpeg_destroy_decompress(&cinfo);
  if (out.status != ScaledJpeg::Status::ok) out.pixels.clear();
  return out;
}

}  // namespace zandel::engine
