// Our own readers on real files made by other programs, on damaged files, and the other
// behaviours of the layer: animation, transparency, metafiles, the registry and atomic writes.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>

#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Checks picture readers and writers against decoders that share none of their code, and against
// byte streams built by hand. The comparison helpers flatten the first frame with ToRgba and hold
// it against what PIL or ImageMagick's convert gives for the same path. Tests over the corpus take
// their inputs from here by folder and skip themselves when no corpus is found; the others build a
// picture with TestPicture, encode it, sometimes spoil the bytes, and decode it again. Bad input
// has to surface as EInvalidImage, so another exception type fails a test as surely as a wrong
// pixel.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> files;
  if (!fs::is_directory(folder)) return files;
  // The x makes a file name out of the bare extension, so both sides of the comparison are names
  // of the same form.
  for (const auto& entry : fs::directory_iterator(folder))
    if (UpperExtension(entry.path().string()) == UpperExtension("x" + extension))
      files.push_back(entry.path().string());
  // A directory iterator gives its entries in no particular order; sorting makes the failures of
  // two runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// Compares our reading of a file with PIL's, pixel for pixel.
void ExpectSameAsPil(const std::string& path, bool withAlpha) {
  SCOPED_TRACE(path);
  RasterImage ours = ReadImageFile(path);
  PilReport pil = InspectWithPil(path);
  // A failed ASSERT returns from this helper only. The calling test goes on with its next file.
  ASSERT_TRUE(pil.ok) << pil.error;
  EXPECT_EQ(ours.Width(), pil.json["width"].toInt());
  EXPECT_EQ(ours.Height(), pil.json["height"].toInt());
  std::vector<uint8_t> theirs = pil.rgba;
  // PIL's bytes hold all frames of an animation one after the other, while ours is the first frame
  // alone, so the rest is cut off. If our picture is the larger one, the tail is filled with zeros
  // and the size checks above have already reported it.
  theirs.resize(static_cast<size_t>(ours.Width()) * ours.Height() * 4);
  if (!withAlpha)
    for (size_t i = 3; i < theirs.size(); i += 4) theirs[i] = 255;
  EXPECT_EQ(ToRgba(ours.First(), withAlpha), theirs);
}

// Compares our reading of a file with ImageMagick's.
void ExpectSameAsMagick(const std::string& path) {
  SCOPED_TRACE(path);
  RasterImage ours = ReadImageFile(path);
  std::string raw;
  // The rgba:- target writes bare 8-bit samples with no header, so the output compares directly
  // with ToRgba. The path stands in single quotes in the shell command and must not contain one.
  ASSERT_EQ(RunCommand("convert '" + path + "' -depth 8 rgba:-", &raw), 0);
  EXPECT_EQ(ToRgba(ours.First(), true), std::vector<uint8_t>(raw.begin(), raw.end()));
}

TEST(ImageReaders, GoodBitmapsOfTheSuiteAgreeWithImageMagick) {
  REQUIRE_PROGRAM("convert");
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  auto files = FilesIn(corpus + "/pillow/bmp/g", ".bmp");
  // Without this an empty or missing folder would let the loop run zero times and the test pass
  // with nothing checked.
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) ExpectSameAsMagick(file);
}

TEST(ImageReaders, BadBitmapsAreRefusedWithAnError) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  auto files = FilesIn(corpus + "/pillow/bmp/b", ".bmp");
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // EXPECT rather than ASSERT, so one bitmap that is wrongly accepted does not keep the
    // remaining ones from being tried.
    EXPECT_THROW(ReadImageFile(file), EInvalidImage);
  }
  // Questionable files may be read or refused, but only cleanly.
  for (const std::string& file : FilesIn(corpus + "/pillow/bmp/q", ".bmp")) {
    // Only EInvalidImage is swallowed; anything else thrown escapes and fails the test. The pixels
    // are not compared, since either outcome is accepted.
    try {
      ReadImageFile(file);
    } catch (const EInvalidImage&) {
    }
  }
}

TEST(ImageReaders, TargaFilesMatchTheirReferencePictures) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  auto files = FilesIn(corpus + "/pillow/tga/common", ".tga");
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string name = fs::path(file).stem().string();        // 200x32_la_bl_rle
    std::string reference = name.substr(0, name.rfind('_'));  // 200x32_la_bl
    // Files that differ only in their last two name parts share one reference picture.
    reference = reference.substr(0, reference.rfind('_'));    // 200x32_la
    RasterImage image = ReadImageFile(file);
    RasterImage expected = ReadImageFile(corpus + "/pillow/tga/common/" + reference + ".png");
    ASSERT_EQ(image.Width(), expected.Width());
    ASSERT_EQ(image.Height(), expected.Height());
    EXPECT_EQ(ToRgba(image.First(), true), ToRgba(expected.First(), true));
    // The third byte of a Targa header is the image type, and the run-length types start at 9:
    // type 10 is compressed true colour, type 2 the same uncompressed.
    EXPECT_EQ(image.options.tgaRle, ReadBytes(file)[2] >= 9);
  }
}

TEST(ImageReaders, PcxTgaAndPortableMapsAgreeWithPilAndImageMagick) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("convert");
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::string dir = corpus + "/pillow/";
  // These formats carry no transparency, so the comparison leaves alpha out and sets PIL's fourth
  // bytes to 255.
  for (const char* name : {"pil184.pcx", "odd_stride.pcx", "hopper_8bit.ppm", "hopper_8bit.pgm", "hopper_1bit.pbm"})
    ExpectSameAsPil(dir + name, false);
  for (const char* name : {"la.tga", "p_16.tga", "rgb32rle.tga", "cross_scan_line.tga", "200x32_p_bl_raw_origin.tga"})
    ExpectSameAsPil(dir + name, true);
  // PIL reads these two differently from the format's definition (16-bit grey clipped, planes
  // of 16-colour PCX taken as unpadded).
  for (const char* name : {"p_4_planes.pcx", "hopper_16bit.pgm"}) ExpectSameAsMagick(dir + name);
}

TEST(ImageReaders, DamagedFilesOfTheCorpusAreRefused) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : {"ossfuzz-4836216264589312.pcx", "01r_00.pcx", "negative_size.ppm", "p_8.tga",
                           "cross_scan_line_truncated.tga"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ReadImageFile(corpus + "/pillow/" + name), EInvalidImage);
  }
}

// Every prefix of a valid file and a few corrupted bytes: an error or an image, never a crash
// (the sanitizer build watches the memory).
TEST(ImageReaders, TruncatedAndCorruptedFilesNeverCrash) {
  const char* extensions[] = {".bmp", ".rle", ".png", ".jpg", ".gif", ".tif", ".pcx", ".tga", ".ppm", ".pgm", ".pbm"};
  for (const char* ext : extensions) {
    SCOPED_TRACE(ext);
    // The odd width makes row padding matter: at 8 bits a row of 19 bytes is padded to 20 in a BMP
    // file.
    RasterImage image(TestPicture(19, 7, std::string(ext) == ".pbm" ? 2 : 16), 8);
    std::vector<uint8_t> bytes = EncodeImage(image, ext);
    // About a hundred prefixes are tried, starting with the empty one: 1000 bytes give a step of
    // 10 and lengths 0, 10, up to 990. Under 97 bytes the division gives 0, and without the lower
    // bound of 1 the loop would never advance.
    for (size_t n = 0; n < bytes.size(); n += std::max<size_t>(1, bytes.size() / 97)) {
      try {
        DecodeImage(bytes.data(), n, ext);
      } catch (const EInvalidImage&) {
      }
    }
    for (size_t i = 0; i < bytes.size(); i += 3) {
      // A fresh copy each round keeps the damage to a single byte. XOR with a nonzero value is
      // sure to change it: 0x00 becomes 0xA5.
      std::vector<uint8_t> bad = bytes;
      bad[i] ^= 0xA5;
      try {
        DecodeImage(bad.data(), bad.size(), ext);
      } catch (const EInvalidImage&) {
      }
    }
  }
}

TEST(ImageReaders, OversizedDimensionsAreRefusedBeforeAllocating) {
  // A PPM header announcing 60000 x 60000 pixels with no data behind it.
  std::string ppm = "P6\n60000 60000\n255\n";
  // At 4 bytes a pixel this header would ask for 14.4 GB, so the refusal has to come from the
  // header and the few bytes present.
  EXPECT_THROW(DecodeImage(reinterpret_cast<const uint8_t*>(ppm.data()), ppm.size(), ".ppm"), EInvalidImage);
  std::string pbm = "P4 70000 1\n";
  EXPECT_THROW(DecodeImage(reinterpret_cast<const uint8_t*>(pbm.data()), pbm.size(), ".pbm"), EInvalidImage);
}

// libpng sets aside (and clears) the length a chunk declares before reading it: a 62-byte
// file whose text chunk claims 1.2 GB cost that much memory and 19 s under the sanitizers.
TEST(ImageReaders, PngChunksClaimingMoreThanTheFileHoldsAreRefusedUpFront) {
  RasterImage image(TestPicture(8, 8, 16), 8);
  const std::vector<uint8_t> good = EncodeImage(image, ".png");
  // The IHDR chunk takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of checksum. New
  // chunks go in at offset 33, because IHDR must stay first.
  const size_t afterHeader = 8 + 25;  // signature, then the IHDR chunk
  // The claimed length and the bytes really put in are separate arguments, which is what lets a
  // chunk lie. No checksum is added, so these files are malformed in that way too.
  auto withChunk = [&](uint32_t length, const char* type, size_t bodyBytes) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + afterHeader);
    // PNG numbers are big-endian: 0x47000025 goes out as 47 00 00 25.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(length >> shift));
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), bodyBytes, 'x');
    bytes.insert(bytes.end(), good.begin() + afterHeader, good.end());
    return bytes;
  };
  // The third case probes the boundary: after the inserted length and type, good.size() - 33 bytes
  // remain, and the chunk claims one more than that.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool readable;
  } cases[] = {
      {"a text chunk claiming 1.2 GB", withChunk(0x47000025u, "tEXt", 8), false},
      {"an unknown chunk claiming 2 GB", withChunk(0x7FFFFFF0u, "zzZz", 0), false},
      {"a chunk one byte longer than the rest of the file",
       withChunk(uint32_t(good.size() - afterHeader + 1), "tEXt", 0), false},
      {"the good file", good, true},
  };
  // Read as a chunk length, the first four bytes give 0x7FFFFFFF, so a length check that walked on
  // past the end chunk would refuse this file.
  std::vector<uint8_t> trailing = good;  // bytes after the end chunk are never looked at
  trailing.insert(trailing.end(), {0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b'});
  EXPECT_NO_THROW(DecodeImage(trailing.data(), trailing.size(), ".png"));
  for (const Case& c : cases) {
    if (c.readable) {
      EXPECT_EQ(DecodeImage(c.bytes.data(), c.bytes.size(), ".png").First().width, 8) << c.what;
      continue;
    }
    try {
      DecodeImage(c.bytes.data(), c.bytes.size(), ".png");
      ADD_FAILURE() << c.what << " was read";
    } catch (const EInvalidImage& e) {
      // The message matters, not just the type: a checksum error would also end in a refusal, but
      // only after the claimed length had been acted on.
      EXPECT_NE(std::string(e.what()).find("runs past the end of the file"), std::string::npos) << c.what;
    }
  }
}

namespace {

// Builds a well-formed chunk from a four-character type and its data. The length counts the data
// alone, while the checksum covers type and data.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(data.size() >> shift));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // Starting 4 bytes in leaves the length field out of the checksum, and 4 + data.size() takes the
  // type in.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size())));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
  return out;
}

// Gives a complete zlib stream, the form PNG's compressed text uses. The buffer starts at the
// worst-case size, so compress2 cannot run out of room; it then overwrites size with the real
// length, to which the buffer is cut.
std::vector<uint8_t> Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::vector<uint8_t> out(size);
  compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
  out.resize(size);
  return out;
}

// A compressed text chunk: zTXt (keyword, method, text) or iTXt (keyword, flag, method,
// language, translated keyword, text), its text 16 KB that deflates to a few dozen bytes.
std::vector<uint8_t> CompressedText(bool international, int number) {
  std::vector<uint8_t> body = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  // The six bytes for iTXt are the compressed flag 1, method 0, the language "en" with its zero,
  // and an empty translated keyword that is only its zero. zTXt has just the method byte.
  if (international)
    body.insert(body.end(), {1, 0, 'e', 'n', 0, 0});
  else
    body.push_back(0);
  // The letter changes with the number, so neighbouring chunks differ: 0 gives a, 1 gives b, and
  // 26 gives a again.
  const std::vector<uint8_t> text = Deflated(std::string(16384, static_cast<char>('a' + number % 26)));
  body.insert(body.end(), text.begin(), text.end());
  return PngChunk(international ? "iTXt" : "zTXt", body);
}

// The text chunks libpng keeps of the file when nothing limits it, to show the fixture is text
// libpng reads.
int TextChunksLibpngKeepsByDefault(const std::vector<uint8_t>& bytes) {
  struct Input {
    const std::vector<uint8_t>* bytes;
    // Reading starts behind the 8-byte signature. This must agree with the count given to
    // png_set_sig_bytes, or libpng would look for the signature in the wrong place. The input
    // therefore needs at least 8 bytes.
    size_t pos = 8;
  } input{&bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Volatile because it is changed after setjmp: an ordinary local would have no defined value
  // after a longjmp. It stays -1 when libpng reports an error.
  volatile int count = -1;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &input, [](png_structp p, png_bytep out, png_size_t n) {
      auto* in = static_cast<Input*>(png_get_io_ptr(p));
      // png_error does not return: it jumps back to the setjmp above, so the copy below runs only
      // when enough bytes are left.
      if (n > in->bytes->size() - in->pos) png_error(p, "short");
      std::memcpy(out, in->bytes->data() + in->pos, n);
      in->pos += n;
    });
    png_set_sig_bytes(png, 8);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    // Null pointers ask for the number of text chunks alone. It has to be read before the
    // structures are destroyed.
    count = png_get_text(png, info, nullptr, nullptr);
  }
  // Both the normal path and the error jump arrive here, so the structures are released either
  // way.
  png_destroy_read_struct(&png, &info, nullptr);
  return count;
}

}  // namespace

// Thousands of compressed text chunks before and after the pixels: inflating and gathering
// them took seconds a megabyte. The picture reader needs no text: it keeps none, and the
// pixels come out as from the same file without the chunks.
TEST(ImageReaders, PngTextChunksAreSkippedUnread) {
  RasterImage image(TestPicture(8, 8, 16), 24);
  const std::vector<uint8_t> plain = EncodeImage(image, ".png");
  const RasterImage expected = DecodeImage(plain.data(), plain.size(), ".png");
  const size_t afterHeader = 8 + 25;  // signature, then the IHDR chunk
  std::vector<uint8_t> before, after;
  // Of the 600 compressed chunks 400 go before the pixels and 200 after; even numbers are zTXt and
  // odd ones iTXt, so both kinds stand on both sides.
  for (int i = 0; i < 600; ++i) {
    const std::vector<uint8_t> chunk = CompressedText(i % 2 == 1, i);
    (i < 400 ? before : after).insert((i < 400 ? before : after).end(), chunk.begin(), chunk.end());
  }
  const std::vector<uint8_t> plainText = PngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
  before.insert(before.end(), plainText.begin(), plainText.end());
  std::vector<uint8_t> png(plain.begin(), plain.begin() + afterHeader);
  png.insert(png.end(), before.begin(), before.end());
  png.insert(png.end(), plain.begin() + afterHeader, plain.end() - 12);  // up to the end chunk
  png.insert(png.end(), after.begin(), after.end());
  // The end chunk is 12 bytes: length, type and checksum of 4 each, with no data. It is put back
  // last, behind the trailing text.
  png.insert(png.end(), plain.end() - 12, plain.end());
  // Proves the fixture first: if libpng could not read these chunks as text, finding none kept
  // below would show nothing.
  ASSERT_GE(TextChunksLibpngKeepsByDefault(png), 64);

  const RasterImage read = DecodeImage(png.data(), png.size(), ".png");
  // The count belongs to the latest read, so it is asked for before any other PNG is decoded.
  EXPECT_EQ(PngTextChunksKeptByLastRead(), 0);
  ASSERT_EQ(read.Width(), 8);
  ASSERT_EQ(read.Height(), 8);
  EXPECT_EQ(read.First().pixels, expected.First().pixels);
}

TEST(AnimatedGif, FramesDelaysAndLoopCountReachPil) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  // In a GIF file a loop count of 0 means repeat without end, so both the endless and the counted
  // form are covered.
  for (int loop : {0, 2}) {
    SCOPED_TRACE(loop);
    RasterImage animation;
    animation.bitsPerPixel = 8;
    for (int i = 0; i < 3; ++i) {
      ImageFrame frame = TestPicture(24, 16, 20 + i * 40);
      // Delays are in hundredths of a second here and in milliseconds in PIL's report: 10, 20 and
      // 30 must come out as 100, 200 and 300.
      frame.delay = 10 * (i + 1);
      animation.frames.push_back(frame);
    }
    animation.options.gifLoop = true;
    animation.options.gifLoopCount = loop;
    std::string path = dir.File("anim" + std::to_string(loop) + ".gif");
    WriteImageFile(path, animation);
    PilReport pil = InspectWithPil(path);
    ASSERT_TRUE(pil.ok);
    EXPECT_EQ(pil.json["frames"].toInt(), 3);
    const JsonValue& durations = pil.json["durations"];
    ASSERT_EQ(durations.size(), 3u);
    EXPECT_EQ(durations[0].toInt(), 100);
    EXPECT_EQ(durations[1].toInt(), 200);
    EXPECT_EQ(durations[2].toInt(), 300);
    EXPECT_EQ(pil.json["info"]["loop"].toInt(), loop);
    std::vector<uint8_t> all;
    for (const ImageFrame& f : animation.frames) {
      auto rgba = ToRgba(f, false);
      all.insert(all.end(), rgba.begin(), rgba.end());
    }
    // Exact equality over all frames, in order, also shows that no colour was shifted on the way
    // into the file's colour tables.
    EXPECT_EQ(pil.rgba, all);

    RasterImage back = ReadImageFile(path);
    ASSERT_EQ(back.frames.size(), 3u);
    EXPECT_EQ(back.frames[2].delay, 30);
    EXPECT_TRUE(back.options.gifLoop);
    EXPECT_EQ(back.options.gifLoopCount, loop);
  }
}

TEST(Transparency, KeyColourBecomesTransparentInGifAndPng) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const TColor32 paper = 0xFFC0C0C0;
  ImageFrame frame = TestPicture(20, 10, 0);
  // Row 4 alone is painted in the key colour. The checks below rely on TestPicture not using that
  // colour elsewhere.
  for (int x = 0; x < 20; ++x) frame.At(x, 4) = paper;
  struct Case {
    const char* file;
    int bits;
  } cases[] = {{"t.gif", 8}, {"t4.gif", 4}, {"t.png", 24}, {"t8.png", 8}, {"t32.png", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RasterImage image(frame, c.bits);
    image.options.transparent = true;
    image.options.transparentColor = paper;
    std::string path = dir.File(c.file);
    WriteImageFile(path, image);
    PilReport pil = InspectWithPil(path);
    ASSERT_TRUE(pil.ok);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        // The alpha is the fourth byte of each pixel: for x = 3, y = 4 it lies at (4 * 20 + 3) * 4
        // + 3 = 335.
        uint8_t alpha = pil.rgba[static_cast<size_t>(y * 20 + x) * 4 + 3];
        ASSERT_EQ(alpha, y == 4 ? 0 : 255) << x << "," << y;
      }
    RasterImage back = ReadImageFile(path);
    EXPECT_EQ(AlphaOf(back.First().At(3, 4)), 0);
    // Up to 8 bits the key colour itself must survive the round trip. It is compared without its
    // top byte, so the alpha stored with it does not matter. At 24 and 32 bits only the pixel's
    // alpha is checked.
    if (c.bits <= 8) {
      EXPECT_TRUE(back.options.transparent);
      EXPECT_EQ(back.options.transparentColor & 0xFFFFFF, paper & 0xFFFFFF);
    }
  }
}

TEST(Metafiles, PlaceableWmfAndEmfCarryTheBitmap) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  RasterImage image(TestPicture(30, 20, 0), 24);
  image.dpiX = image.dpiY = 96;
  for (const char* name : {"m.wmf", "m.emf"}) {
    SCOPED_TRACE(name);
    std::string path = dir.File(name);
    WriteImageFile(path, image);
    PilReport pil = InspectWithPil(path);
    ASSERT_TRUE(pil.ok) << pil.error;
    // PIL uses the name WMF for enhanced metafiles too, so one expectation serves both files.
    EXPECT_EQ(pil.json["format"].toString(), "WMF");
    std::vector<uint8_t> bytes = ReadBytes(path);
    // The embedded bitmap starts with its 40-byte header and holds the pixels bottom-up.
    auto find = [&](uint32_t value) {
      for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if ((bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t(bytes[i + 3]) << 24) == value &&
            bytes[i + 4] == 30 && bytes[i + 8] == 20)
          return i;
      return std::string::npos;
    };
    // A lone 40 could turn up anywhere, so the search also wants the width 30 and the height 20 in
    // the two fields that follow it.
    size_t dib = find(40);
    ASSERT_NE(dib, std::string::npos);
    // A 24-bit bitmap has no colour table, so the pixels follow the header directly. The first
    // three bytes are blue, green and red of the leftmost pixel of row 19, the picture's last.
    size_t bottomRow = dib + 40;
    TColor32 c = image.First().At(0, 19);
    EXPECT_EQ(bytes[bottomRow], BlueOf(c));
    EXPECT_EQ(bytes[bottomRow + 2], RedOf(c));
  }
  auto wmf = ReadBytes(dir.File("m.wmf"));
  EXPECT_EQ(wmf[0], 0xD7);  // placeable key
  auto emf = ReadBytes(dir.File("m.emf"));
  // An enhanced metafile gives its total size in bytes as a little-endian number at offset 48 of
  // its header; it must match what was really written.
  EXPECT_EQ(emf.size(), static_cast<size_t>(emf[48] | emf[49] << 8 | emf[50] << 16 | emf[51] << 24));
}

TEST(ImageFileRegistry, ExtensionsMatchWithoutRegardToCase) {
  ASSERT_NE(FindImageFileType("photo.JpG"), nullptr);
  EXPECT_EQ(FindImageFileType("photo.JpG")->name, "JPEG");
  EXPECT_EQ(FindImageFileType(".tiff")->name, "TIFF");
  EXPECT_EQ(FindImageFileType("PBM")->name, "PNM");
  EXPECT_EQ(FindImageFileType("x.rle")->name, "BMP");
  // The dot belongs to the folder, so the name has no extension.
  EXPECT_EQ(FindImageFileType("dir.png/noext"), nullptr);
  EXPECT_EQ(FindImageFileType("x.dicom"), nullptr);
  EXPECT_TRUE(CanWriteImageFile("a.EMF"));
  EXPECT_FALSE(CanReadImageFile("a.EMF"));
  EXPECT_TRUE(CanReadImageFile("/tmp/A.Gif"));
}

TEST(ImageFileRegistry, FailedWritesLeaveThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("keep.png");
  WriteText(path, "old contents");
  RasterImage image(TestPicture(8, 8, 0), 24);
  // Unknown type: nothing is written.
  EXPECT_THROW(WriteImageFile(dir.File("keep.xyz"), image), EInvalidImage);
  EXPECT_FALSE(fs::exists(dir.File("keep.xyz")));
  // An encoder failing midway (no frames to write) leaves the old file as it was.
  RasterImage empty;
  // The type is known and the picture has no frames, so the failure comes from the contents and
  // not from the name.
  EXPECT_THROW(WriteImageFile(path, empty), EInvalidImage);
  auto bytes = ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old contents");
  // A folder that is a plain file: an I/O error, and no stray temporary file beside it.
  WriteText(dir.File("plain"), "x");
  EXPECT_THROW(WriteImageFile(dir.File("plain/inside.png"), image), EInOutError);
  // The two files are keep.png and plain. A temporary file left by one of the failed writes would
  // make it three.
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) count += e.is_regular_file();
  EXPECT_EQ(count, 2u);
  // A successful write replaces it.
  WriteImageFile(path, image);
  EXPECT_EQ(ReadImageFile(path).Width(), 8);
}

TEST(ImageFileRegistry, DepthsAboveEightBitsNeedNoPaletteAndBelowGetAnOptimisedOne) {
  // 300 colours written at 8 bits: reduced to 256, close to the original.
  RasterImage image(TestPicture(30, 30, 0), 8);
  RasterImage back;
  auto bytes = EncodeImage(image, ".bmp");
  back = DecodeImage(bytes.data(), bytes.size(), ".bmp");
  EXPECT_EQ(back.bitsPerPixel, 8);
  EXPECT_EQ(back.palette.count, 256);
  EXPECT_LT(MeanDifference(ToRgba(back.First(), false), ToRgba(image.First(), false)), 4.0);
  // A given palette is used as it is.
  image.palette.count = 2;
  image.palette.entries[0] = {255, 0, 0, 0};
  image.palette.entries[1] = {0, 0, 255, 0};
  bytes = EncodeImage(image, ".pcx");
  back = DecodeImage(bytes.data(), bytes.size(), ".pcx");
  // One value is pure red and the other pure blue, both opaque. Each pixel must have been mapped
  // to one of them.
  for (TColor32 c : back.First().pixels) EXPECT_TRUE(c == 0xFFFF0000u || c == 0xFF0000FFu);
}

}  // namespace
