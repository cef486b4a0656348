// DICOM and its headerless forerunner ACR-NEMA: a walk over the elements up to the pixel data,
// keeping the few values that describe the first slice.

#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/decoded_image.h"
#include "formats/medical_scanners.h"

namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
// The GE private syntax: 16-bit lengths and big-endian pixels.
const char* const kGeTransferSyntax = "1.2.840.113619.5.2";
// Explicit little-endian elements, the whole data set after the meta header deflated.
const char* const kDeflatedTransferSyntax = "1.2.840.10008.1.2.1.99";
// A palette colour lookup table of more entries cannot be described.
constexpr uint32_t kMaxPaletteEntries = 65536;

bool IsVr(char first, char second, const char* const* list) {
  for (; *list != nullptr; ++list)
    if ((*list)[0] == first && (*list)[1] == second) return true;
  return false;
}

const char* const kLongVrs[] = {"OB", "UN", "OW", "SQ", nullptr};
const char* const kShortVrs[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
                                 "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US", nullptr};

uint16_t Swapped(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
bool IsSampleWidth(uint32_t v) { return v == 8 || v == 12 || v == 16; }

class DicomWalk {
 public:
  DicomWalk(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages)
      : source_(source), read_(read), header_(read.Header), messages_(messages), size_(source.Size()) {}

  void Run() {
    header_.LittleEndian = true;
    int64_t start = 0;
    if (source_.Matches(128, "DICM")) {
      start = 132;
    } else if (source_.Matches(0, "DICM")) {
      start = 4;
    } else {
      uint16_t first = 0;
      if (!source_.U16(0, true, first)) return NotDicom();
      if (first > 8) first = Swapped(first);
      if (first > 4 && first != 8) return NotDicom();
    }
    Walk(start);
    if (!read_.MedicalImageFound) read_.MedicalHeaderValid = false;
  }

 private:
  void NotDicom() { read_.MedicalHeaderValid = false; }
  void Show(const std::string& text) { ShowMedicalMessage(messages_, text); }

  // One element's tag and length; false past the end of the file.
  struct Element {
    uint16_t group = 0, element = 0;
    uint32_t length = 0;
  };

  bool ReadElement(int64_t& pos, Element& e) {
    const int64_t p = pos;
    bool orderSwitched = false, lengthSwitched = false;
    for (;;) {
      int64_t at = p;
      uint32_t v = 0;
      if (!source_.U16(at, header_.LittleEndian, e.group)) return false;
      if (e.group == 0x0800 && !orderSwitched) {
        // Group 8 read the wrong way round: the file is in the other byte order.
        header_.LittleEndian = !header_.LittleEndian;
        orderSwitched = true;
        continue;
      }
      if (!source_.U16(at + 2, header_.LittleEndian, e.element) || !source_.U32(at + 4, header_.LittleEndian, v))
        return false;
      at += 8;
      e.length = v;
      if (explicitVr_ || firstElement_) {
        const char a = static_cast<char>(v & 0xFF), b = static_cast<char>((v >> 8) & 0xFF);
        const char c = static_cast<char>((v >> 16) & 0xFF), d = static_cast<char>(v >> 24);
        const uint32_t ua = v & 0xFF, ub = (v >> 8) & 0xFF, uc = (v >> 16) & 0xFF, ud = v >> 24;
        bool hasVr = true;
        if (IsVr(a, b, kLongVrs) || IsVr(d, c, kLongVrs)) {
          if (!source_.U32(at, header_.LittleEndian, e.length)) return false;
          at += 4;
        } else if (IsVr(a, b, kShortVrs)) {
          e.length = header_.LittleEndian ? uc + 256 * ud : 256 * uc + ud;
        } else if (IsVr(d, c, kShortVrs)) {
          e.length = header_.LittleEndian ? 256 * ua + ub : ua + 256 * ub;
        } else {
          hasVr = false;
          // Some writers of implicit data sets put 13 where the padded value holds 10 bytes.
          if (explicitVr_ && v == 13) e.length = 10;
        }
        if (firstElement_ && hasVr) explicitVr_ = true;
      }
      if (firstElement_ && e.length == 0x04000000u && !lengthSwitched) {
        Show("Switching to little endian");
        header_.LittleEndian = !header_.LittleEndian;
        lengthSwitched = true;
        continue;
      }
      firstElement_ = false;
      if (e.length == kUndefinedLength) e.length = 0;
      if (geSyntax_) e.length &= 0xFFFF;
      pos = at;
      return true;
    }
  }

  void Walk(int64_t pos) {
    Element e;
    while (ReadElement(pos, e)) {
      bool pixelsReached = false;
      const uint32_t tag = static_cast<uint32_t>(e.group) << 16 | e.element;
      switch (tag) {
        case 0x00020010:
          TransferSyntax(pos, e.length);
          if (deflated_) return;
          break;
        case 0x00280103: {
          uint16_t n = 0;
          if (!source_.U16(pos, header_.LittleEndian, n)) return ValueTooLong();
          header_.PixelRepresentation = n;
          header_.UnsignedSamples = n == 0;
          break;
        }
        case 0x00281101:
        case 0x00281102:
        case 0x00281103:
          PaletteDescriptor(pos, e.length, palettes_[e.element - 0x1101]);
          break;
        case 0x00281201:
        case 0x00281202:
        case 0x00281203:
          PaletteData(pos, e.length, palettes_[e.element - 0x1201]);
          break;
        case 0x00281221:
        case 0x00281222:
        case 0x00281223:
          segmentedPalette_ = true;
          break;
        case 0x00280010:
        case 0x00280011: {
          uint16_t n = 0;
          if (!source_.U16(pos, header_.LittleEndian, n)) return ValueTooLong();
          (tag == 0x00280010 ? header_.Rows : header_.Columns) = n;
          (tag == 0x00280010 ? rowsSeen_ : columnsSeen_) = true;
          break;
        }
        case 0x00280002:
        case 0x00280006: {
          uint16_t n = 0;
          if (!source_.U16(pos, header_.LittleEndian, n)) return ValueTooLong();
          (tag == 0x00280002 ? header_.SamplesPerPixel : header_.PlanarConfiguration) = n;
          (tag == 0x00280002 ? samplesSeen_ : planarSeen_) = true;
          break;
        }
        case 0x00280004:
          Photometric(pos, e.length);
          break;
        case 0x00280100:
          if (!BitsAllocated(pos)) return ValueTooLong();
          break;
        case 0x00280101:
          if (!BitsStored(pos)) return ValueTooLong();
          break;
        case 0x7FE00000:
          pixelsReached = !read_.MedicalHeaderValid;
          break;
        case 0x7FE00010:
          pixelsReached = read_.Coding != MedicalCoding::RunLength && !jpeg_;
          break;
        case 0xFFFEE000:
          // An item of undefined length is entered: its elements follow as any others.
          break;
        case 0xFFFEE0DD:
          pixelsReached = read_.Coding == MedicalCoding::RunLength;
          break;
        default:
          break;
      }
      if (pixelsReached) {
        if (!read_.MedicalHeaderValid) {
          read_.MedicalImageFound = true;
          return;
        }
        return PixelsAt(pos);
      }
      if (!Skip(pos, e.length)) return;
    }
  }

  // Moves past a value; false (the walk ends) when it runs past the end of the file.
  bool Skip(int64_t& pos, uint32_t length) {
    if (pos + static_cast<int64_t>(length) > size_) {
      // Writers that used 16-bit lengths leave garbage in the high half.
      const uint32_t cut = length & 0xFFFF;
      if (length > 65535 && pos + static_cast<int64_t>(cut) > size_) {
        Show("Very large DICOM header: is this really a DICOM file? " + std::to_string(pos));
        return false;
      }
      length = cut;
      if (pos + static_cast<int64_t>(length) > size_) {
        ValueTooLong();
        return false;
      }
    }
    pos += length;
    return true;
  }

  void ValueTooLong() {
    if (read_.Coding != MedicalCoding::Plain || jpeg_)
      read_.MedicalImageFound = true;
    else
      Show("Error: Dicom header exceeds file size.");
  }

  // A value that is not all there is left to the skip that follows, which reports it.
  void TransferSyntax(int64_t pos, uint32_t length) {
    std::string raw;
    if (length > 1024 || !source_.Bytes(pos, length, raw)) return;
    std::string text = raw;
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
    std::string trimmed = raw;
    while (!trimmed.empty() && (trimmed.back() == '\0' || trimmed.back() == ' ')) trimmed.pop_back();
    if (trimmed == kDeflatedTransferSyntax) {
      // What follows the meta header is one deflated stream: no element of it can be walked.
      deflated_ = true;
      read_.MedicalHeaderValid = false;
      read_.Problem = "a deflated DICOM data set (transfer syntax " + trimmed + ") cannot be shown";
    } else if (trimmed == kGeTransferSyntax) {
      geSyntax_ = true;
      syntaxKnown_ = true;
      syntaxLittleEndian_ = false;
    } else if (text.size() > 18) {
      switch (text[18]) {
        case '1':
          syntaxKnown_ = true;
          syntaxLittleEndian_ = true;
          break;
        case '2':
          syntaxKnown_ = true;
          syntaxLittleEndian_ = false;
          break;
        case '4':
          // JPEG: the open command says why nothing is shown.
          if (text.size() < 21) Show("Unknown Transfer Syntax: JPEG?");
          jpeg_ = true;
          read_.MedicalHeaderValid = false;
          read_.Problem = "JPEG compressed pixel data cannot be shown";
          break;
        case '5':
          read_.Coding = MedicalCoding::RunLength;
          break;
        default:
          Show(std::string("Unable to extract unknown data type: ") + text[16]);
          read_.MedicalHeaderValid = false;
          break;
      }
    }
  }

  void Photometric(int64_t pos, uint32_t length) {
    std::string raw;
    if (length > 64 || !source_.Bytes(pos, length, raw)) return;
    while (!raw.empty() && (raw.back() == '\0' || raw.back() == ' ')) raw.pop_back();
    header_.Photometric = raw;
  }

  // What the slice reader cannot show, said before anything is read: a picture without a
  // size, and colour other than 8-bit RGB or YBR_FULL.
  void CheckPicture() {
    if (!rowsSeen_ || !columnsSeen_) {
      read_.Problem = "there is no picture in this file (its header gives no rows and columns)";
      return;
    }
    const MedicalHeader& h = header_;
    if (h.SamplesPerPixel == 1) {
      if (h.Photometric == "PALETTE COLOR") MakePalette();
      return;
    }
    if (h.SamplesPerPixel != 3) {
      read_.Problem = "pictures of " + std::to_string(h.SamplesPerPixel) + " samples per pixel cannot be shown";
      return;
    }
    if (h.Photometric != "RGB" && h.Photometric != "YBR_FULL" && h.Photometric != "YBR_FULL_422")
      read_.Problem = "colour pixel data in " + QuotedFileText(h.Photometric) + " cannot be shown";
    else if (h.BitsAllocated != 8)
      read_.Problem = "colour samples of " + std::to_string(h.BitsAllocated) + " bits cannot be shown";
    else if (h.Photometric == "YBR_FULL_422" && h.PlanarConfiguration != 0)
      read_.Problem = "YBR_FULL_422 pixel data stored plane by plane cannot be shown";
  }

  bool BitsAllocated(int64_t pos) {
    uint16_t n = 0;
    if (!source_.U16(pos, header_.LittleEndian, n)) return false;
    if (IsSampleWidth(n)) {
      header_.BitsAllocated = n;
    } else if (IsSampleWidth(Swapped(n))) {
      header_.BitsAllocated = n;
      swapSmallValues_ = true;
    } else {
      if (read_.MedicalHeaderValid)
        Show("This software can only read 8, 12 and 16 bit DICOM files. This file allocates " + std::to_string(n) +
             " bits per voxel.");
      read_.MedicalHeaderValid = false;
      if (read_.Problem.empty())
        read_.Problem = "pixels of " + std::to_string(n) + (n == 1 ? " bit" : " bits") + " cannot be shown";
    }
    return true;
  }

  bool BitsStored(int64_t pos) {
    uint16_t n = 0;
    if (!source_.U16(pos, header_.LittleEndian, n)) return false;
    if (n <= 8) {
      header_.BitsStored = 8;
    } else if (n <= 16) {
      header_.BitsStored = 16;
    } else if (IsSampleWidth(Swapped(n))) {
      header_.BitsStored = n;
      swapSmallValues_ = true;
    } else {
      if (read_.MedicalHeaderValid)
        Show("This software can only read 8, 12 and 16 bit DICOM files. This file stores " + std::to_string(n) +
             " bits per voxel.");
      header_.BitsStored = n;
      read_.MedicalHeaderValid = false;
    }
    return true;
  }

  // One colour's lookup table: its descriptor (entries, first mapped value, bits per entry) and
  // its data as the file holds it, in the byte order of the elements around it.
  struct PaletteTable {
    bool described = false;
    uint16_t entries = 0, first = 0, bits = 0;
    std::string data;
    bool littleEndian = true;
  };

  void PaletteDescriptor(int64_t pos, uint32_t length, PaletteTable& table) {
    if (length < 6) return;
    table.described = source_.U16(pos, header_.LittleEndian, table.entries) &&
                      source_.U16(pos + 2, header_.LittleEndian, table.first) &&
                      source_.U16(pos + 4, header_.LittleEndian, table.bits);
  }

  // A value that is not all there is left to the skip that follows, which reports it.
  void PaletteData(int64_t pos, uint32_t length, PaletteTable& table) {
    if (length > 2 * kMaxPaletteEntries) return;
    table.littleEndian = header_.LittleEndian;
    if (!source_.Bytes(pos, length, table.data)) table.data.clear();
  }

  // The red, green and blue tables as one of 8-bit entries, or the problem that keeps the
  // picture from being shown. Entries of 16 bits keep their high byte; the data holds one byte
  // an entry (two to a word) or one word an entry, which then holds an 8-bit value when the
  // descriptor says 8 bits.
  void MakePalette() {
    if (header_.BitsAllocated != 8 && header_.BitsAllocated != 16) {
      read_.Problem = "palette colour pixels of " + std::to_string(header_.BitsAllocated) + " bits cannot be shown";
      return;
    }
    const PaletteTable& red = palettes_[0];
    if (!red.described || !palettes_[1].described || !palettes_[2].described) {
      read_.Problem = "the palette colour picture has no lookup table descriptors";
      return;
    }
    const uint32_t entries = red.entries == 0 ? kMaxPaletteEntries : red.entries;
    if (red.bits != 8 && red.bits != 16) {
      read_.Problem = "palette colour lookup tables of " + std::to_string(red.bits) + " bits cannot be shown";
      return;
    }
    const size_t size = red.data.size();
    const bool words = size == size_t{entries} * 2;
    const bool bytes = red.bits == 8 && (size == entries || size == entries + 1);
    if (size == 0 && segmentedPalette_) {
      read_.Problem = "segmented palette colour lookup tables cannot be shown";
      return;
    }
    if (!words && !bytes) {
      read_.Problem = "the palette colour lookup tables do not hold the entries their descriptor gives";
      return;
    }
    for (const PaletteTable& t : palettes_)
      if (t.data.size() != size) {
        read_.Problem = "the palette colour lookup tables differ in length";
        return;
      }
    std::vector<uint8_t> rgb(size_t{entries} * 3);
    for (size_t k = 0; k < 3; ++k) {
      const PaletteTable& t = palettes_[k];
      const auto* p = reinterpret_cast<const uint8_t*>(t.data.data());
      for (size_t i = 0; i < entries; ++i) {
        uint8_t v = 0;
        if (words) {
          const uint16_t w = t.littleEndian ? static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8)
                                            : static_cast<uint16_t>(p[2 * i] << 8 | p[2 * i + 1]);
          v = red.bits == 16 ? static_cast<uint8_t>(w >> 8) : static_cast<uint8_t>(std::min<uint16_t>(w, 255));
        } else {
          // Two entries to a word: a big-endian file holds each pair the other way round.
          const size_t at = t.littleEndian ? i : i ^ 1;
          v = at < size ? p[at] : 0;
        }
        rgb[i * 3 + k] = v;
      }
    }
    header_.PaletteFirst = header_.PixelRepresentation == 1 ? static_cast<int16_t>(red.first) : red.first;
    header_.PaletteRgb = std::move(rgb);
  }

  void PixelsAt(int64_t pos) {
    header_.ImageStart = pos;
    if (syntaxKnown_) header_.LittleEndian = syntaxLittleEndian_;
    read_.MedicalImageFound = true;
    if (swapSmallValues_) {
      for (int32_t* v : {&header_.Columns, &header_.Rows, &header_.BitsAllocated, &header_.BitsStored})
        *v = Swapped(static_cast<uint16_t>(*v));
      if (samplesSeen_) header_.SamplesPerPixel = Swapped(static_cast<uint16_t>(header_.SamplesPerPixel));
      if (planarSeen_) header_.PlanarConfiguration = Swapped(static_cast<uint16_t>(header_.PlanarConfiguration));
    }
    CheckPicture();
  }

  MedicalSource& source_;
  MedicalHeaderRead& read_;
  MedicalHeader& header_;
  MessageService& messages_;
  const int64_t size_;
  bool firstElement_ = true;
  bool explicitVr_ = false;
  bool geSyntax_ = false;
  bool syntaxKnown_ = false;
  bool syntaxLittleEndian_ = true;
  bool jpeg_ = false;
  bool swapSmallValues_ = false;
  bool rowsSeen_ = false;
  bool columnsSeen_ = false;
  bool samplesSeen_ = false;
  bool planarSeen_ = false;
  bool deflated_ = false;
  bool segmentedPalette_ = false;
  PaletteTable palettes_[3];
};

}  // namespace

void ReadDicomHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages) {
  DicomWalk(source, read, messages).Run();
}
