/*
 * Builds the input files of the medical image tests and works out the grey values they expect.
 * Byte images are put together in memory at fixed offsets, while DICOM files come from a Python
 * script run on pydicom, which takes its pixels from a raw file written just before. That script
 * does not reorder pixel bytes, so samples have to pass through SampleBytes in the file's byte
 * order first.
 */
#include "tests/formats/medical_fixtures.h"

#include <algorithm>
#include <cmath>

// Grows the image when needed and never shrinks it; a gap before `at` is filled with zeros, and
// bytes already there are overwritten. The number writers all go through here.
TByteImage& TByteImage::Text(size_t at, const std::string& text) {
  if (Bytes.size() < at + text.size()) Bytes.resize(at + text.size());
  std::copy(text.begin(), text.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return *this;
}

TByteImage& TByteImage::BE16(size_t at, uint16_t v) { return Text(at, std::string{char(v >> 8), char(v & 0xFF)}); }

TByteImage& TByteImage::BE32(size_t at, uint32_t v) {
  return Text(at, std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)});
}

TByteImage& TByteImage::LE16(size_t at, uint16_t v) { return Text(at, std::string{char(v & 0xFF), char(v >> 8)}); }

// `args` reaches the shell as it is, so the caller quotes its paths. Error output joins `log`, and
// an exit code other than 0 gives false.
bool RunPython(const TempDir& dir, const std::string& script, const std::string& args, std::string& log) {
  const std::string file = dir.File("script.py");
  WriteText(file, script);
  return RunCommand("/usr/bin/python3 '" + file + "' " + args + " 2>&1", &log) == 0;
}

namespace {

// Samples are marked signed at every width. JPEG and run-length syntaxes get the raw bytes wrapped
// as one fragment, without compressing them.
const char* const kDicomWriter = R"(
import sys
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
out, syntax, rows, cols, bits, stored, raw, acr = sys.argv[1:9]
data = open(raw, 'rb').read()
ds = Dataset()
ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
ds.SOPInstanceUID = '1.2.826.0.1.3680043.2.1125.1'
ds.Modality = 'OT'
ds.PatientName = 'Phantom^Test'
ds.Rows = int(rows)
ds.Columns = int(cols)
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated = int(bits)
ds.BitsStored = int(stored)
ds.HighBit = int(stored) - 1
ds.PixelRepresentation = 1
if '.4.' in syntax or syntax.endswith('.2.5'):
    ds.PixelData = encapsulate([data])
    ds['PixelData'].VR = 'OB'
    ds['PixelData'].is_undefined_length = True
else:
    ds.PixelData = data
    ds['PixelData'].VR = 'OW' if int(bits) > 8 else 'OB'
ds.is_little_endian = syntax != '1.2.840.10008.1.2.2'
ds.is_implicit_VR = syntax == '1.2.840.10008.1.2'
if acr == '1':
    pydicom.dcmwrite(out, ds, write_like_original=True)
else:
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = syntax
    ds.file_meta = meta
    ds.preamble = b'\0' * 128
    ds.save_as(out, write_like_original=False)
)";

}  // namespace

bool WriteDicom(const TempDir& dir, const std::string& file, const TDicomSpec& spec, std::string& log) {
  const std::string raw = dir.File("pixels.raw");
  WriteBytes(raw, spec.Pixels);
  // The order must match the sys.argv line of the script.
  return RunPython(dir, kDicomWriter,
                   "'" + file + "' " + spec.Syntax + " " + std::to_string(spec.Rows) + " " +
                       std::to_string(spec.Columns) + " " + std::to_string(spec.BitsAllocated) + " " +
                       std::to_string(spec.BitsStored) + " '" + raw + "' " + (spec.AcrNema ? "1" : "0"),
                   log);
}

std::vector<uint8_t> StretchedGrey(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> grey(samples.size(), 0);
  if (samples.empty()) return grey;
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  // A flat picture is all 0; going on would divide by zero.
  if (*lo == *hi) return grey;
  // Fractions are cut, not rounded: 0, 100, 200 become 0, 127, 255.
  for (size_t i = 0; i < samples.size(); ++i)
    grey[i] = static_cast<uint8_t>(std::trunc((double(samples[i]) - *lo) * 255.0 / (double(*hi) - *lo)));
  return grey;
}

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples, bool littleEndian) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    const auto u = static_cast<uint16_t>(s);
    out.push_back(static_cast<uint8_t>(littleEndian ? u & 0xFF : u >> 8));
    out.push_back(static_cast<uint8_t>(littleEndian ? u >> 8 : u & 0xFF));
  }
  return out;
}
