#pragma once
// The codecs behind the registry of file types, one source file each. Readers decode a whole
// file held in memory; writers give the bytes of the file. `extension` is the upper-cased
// extension with its dot, for codecs that serve several (".RLE" asks for RLE bitmaps, ".PGM"
// for grey levels).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imageio/raster_image.h"

class TByteSink;

RasterImage ReadBmp(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteBmp(const RasterImage& image, const std::string& extension);
// The device-independent bitmap of a BMP file without its 14-byte file header (header,
// colour table, pixels): what AVI frames and metafiles embed.
std::vector<uint8_t> EncodeDib(const ImageFrame& frame, int bits, const LogPalette& palette, bool bottomUp = true);

RasterImage ReadPcx(const uint8_t* data, size_t size);
std::vector<uint8_t> WritePcx(const RasterImage& image, const std::string& extension);

RasterImage ReadTga(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteTga(const RasterImage& image, const std::string& extension);

RasterImage ReadPnm(const uint8_t* data, size_t size);
std::vector<uint8_t> WritePnm(const RasterImage& image, const std::string& extension);

RasterImage ReadPng(const uint8_t* data, size_t size);
// False when a chunk before the end chunk claims more bytes than `data` holds: libpng would
// allocate the claimed length before finding out.
bool PngChunksFitTheData(const uint8_t* data, size_t size);
std::vector<uint8_t> WritePng(const RasterImage& image, const std::string& extension);
void WritePngTo(const RasterImage& image, TByteSink& out);
// The text chunks libpng kept for the last ReadPng on this thread: none, as a picture needs no
// text and reading it costs time (tests check it).
int PngTextChunksKeptByLastRead();

RasterImage ReadJpeg(const uint8_t* data, size_t size);
// The picture decoded at the smallest of 1/8, 1/4 and 1/2 of its size that is still at least
// minWidth x minHeight (full size when none is): for callers that only show or keep a much
// smaller picture, which then cost a fraction of a full decode. Checks and errors as ReadJpeg.
RasterImage ReadJpegReduced(const uint8_t* data, size_t size, int minWidth, int minHeight);
std::vector<uint8_t> WriteJpeg(const RasterImage& image, const std::string& extension);

// What a frame of an animation costs besides its pixels once it is read: its record, its
// colour table and the image it becomes in a document. ReadGif charges it against
// kMaxImageBytes with each frame's pixels, so that many tiny frames cost no more than a few
// large ones; and refuses a file of more than kMaxAnimationFrames frames. Both are counted
// before any frame is decoded.
inline constexpr int64_t kFrameRecordBytes = 4096;
inline constexpr int kMaxAnimationFrames = 10000;

// Every frame composed on the logical screen. LZW code sizes up to 11 are read (giflib stops
// at 8). A file that ends before its trailer, or breaks after a frame, keeps the frames read
// and reports the damage.
RasterImage ReadGif(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteGif(const RasterImage& image, const std::string& extension);

RasterImage ReadTiff(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteTiff(const RasterImage& image, const std::string& extension);
// A raw fax stream without any header: Group 3 lines, coded alone or two-dimensionally, of 1728
// pixels unless they code more; or a Group 4 page of a fax machine's width.
RasterImage ReadRawFax(const uint8_t* data, size_t size);
// ".FAX": a picture of any type this layer knows by its signature (a TIFF fax as a rule), else
// a raw fax stream.
RasterImage ReadFax(const uint8_t* data, size_t size);

// Read only: Photoshop's merged picture, and Photo-CD's base picture of 768 x 512.
RasterImage ReadPsd(const uint8_t* data, size_t size);
RasterImage ReadPcd(const uint8_t* data, size_t size);
// Dr. Halo: the colours come from the ".pal" file beside the picture (null: grey levels).
RasterImage ReadCut(const uint8_t* data, size_t size);
RasterImage ReadCutWithPalette(const uint8_t* data, size_t size, const uint8_t* palette, size_t paletteSize);
// Silicon Graphics pictures: verbatim or run-length, 1 to 4 channels of 8 or 16 bits.
RasterImage ReadSgi(const uint8_t* data, size_t size);
// GEM bit images: 1 to 8 planes in pattern, solid and bit-string runs with repeated lines.
RasterImage ReadGem(const uint8_t* data, size_t size);
// Encapsulated PostScript, drawn by Ghostscript at 72 dpi within a time limit (seconds of
// Ghostscript's work) and a cap on its address space (bytes, the program's own cap when not
// given); ReadEps uses the program's own limits. Written as 8-bit samples without Ghostscript.
RasterImage RenderEps(const uint8_t* data, size_t size, double timeLimitSeconds);
RasterImage RenderEps(const uint8_t* data, size_t size, double timeLimitSeconds, int64_t memoryLimitBytes);
// The PostScript Ghostscript would run (a DOS EPS file's PostScript section), its bounding box
// checked against the page cap; raises EInvalidImage as RenderEps does before it starts gs.
std::string_view CheckedEpsProgram(const uint8_t* data, size_t size);
RasterImage ReadEps(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteEps(const RasterImage& image, const std::string& extension);
// WordPerfect graphics as WPG 1: the picture as one run-length bitmap of 1, 4 or 8 bits.
std::vector<uint8_t> WriteWpg(const RasterImage& image, const std::string& extension);
// Wavefront run-length pictures: 8-bit grey or RGB channels and a matte.
RasterImage ReadRla(const uint8_t* data, size_t size);
// Paint Shop Pro pictures: the composite picture, or the raster layers laid over each other.
RasterImage ReadPsp(const uint8_t* data, size_t size);
// Animator pictures: 256 colours of 6-bit samples and a byte a pixel.
RasterImage ReadPic(const uint8_t* data, size_t size);

// Placeable Windows metafile and enhanced metafile, each one stretched device-independent
// bitmap of the image.
std::vector<uint8_t> WriteWmf(const RasterImage& image, const std::string& extension);
std::vector<uint8_t> WriteEmf(const RasterImage& image, const std::string& extension);
