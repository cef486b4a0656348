/*
 * Reduces 32-bit pictures to at most 256 colours and draws the result back. A palette is built
 * first: a picture with few enough colours keeps them, otherwise a median cut or the merging of
 * nearest pairs picks the entries. ReduceToPalette then gives each pixel an entry through
 * NearestColorFinder, with error diffusion, an ordered pattern or no dithering. The median cut
 * works on cells, each a count with colour sums, so the coarse histogram and the exact colours
 * share one path. Alpha plays no part in choosing palette entries.
 */
#include "platform/quantize/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/quantize/full_precision_palette.h"

namespace {

// Must stay at 4096: the slot number in NearestColorFinder::Find has 12 bits.
constexpr int kCacheSize = 4096;

// One cell of the 5:5:5 colour histogram, with the exact sums of the colours that fell in it.
struct Cell {
  uint64_t count = 0;
  uint64_t sum[3] = {0, 0, 0};
  // Needs a count above zero, which is why empty histogram cells are dropped before the median
  // cut.
  double Mean(int channel) const { return static_cast<double>(sum[channel]) / static_cast<double>(count); }
};

// A range of cells of the median cut, with its summed squared error.
struct Box {
  size_t first = 0, last = 0;  // [first, last)
  double error = 0;
  int widestChannel = 0;
};

// Gets the squared error of each channel from running sums, as the sum of w*m*m less the square of
// the sum of w*m over n. Two cells of one pixel each with means 10 and 20 give 500 - 900 / 2 = 50,
// the same as 25 + 25 around the mean 15.
void MeasureBox(const std::vector<Cell>& cells, Box& box) {
  double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  for (size_t i = box.first; i < box.last; ++i) {
    const Cell& c = cells[i];
    double w = static_cast<double>(c.count);
    n += w;
    for (int ch = 0; ch < 3; ++ch) {
      double m = c.Mean(ch);
      s[ch] += w * m;
      q[ch] += w * m * m;
    }
  }
  box.error = 0;
  // Below any real error, so a channel is chosen even when the box has no spread at all.
  double widest = -1;
  for (int ch = 0; ch < 3; ++ch) {
    double e = n > 0 ? q[ch] - s[ch] * s[ch] / n : 0;
    box.error += e;
    if (e > widest) {
      widest = e;
      box.widestChannel = ch;
    }
  }
  // Rounding could leave a trace of error in a box of one cell, and MedianCutPalette would then
  // cut an empty box off it.
  if (box.last - box.first < 2) box.error = 0;  // nothing left to split
}

// Averages the exact channel sums rather than the cell means, so nothing is rounded twice. Adding
// n / 2 rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3. A range without pixels
// gives black.
PaletteEntry MeanEntry(const std::vector<Cell>& cells, size_t first, size_t last) {
  uint64_t n = 0, s[3] = {0, 0, 0};
  for (size_t i = first; i < last; ++i) {
    n += cells[i].count;
    for (int ch = 0; ch < 3; ++ch) s[ch] += cells[i].sum[ch];
  }
  if (n == 0) return {};
  auto avg = [&](int ch) { return static_cast<uint8_t>((s[ch] + n / 2) / n); };
  return {avg(0), avg(1), avg(2), 0};
}

// Colours of the pixels when there are at most `colors` of them, else empty.
bool CollectFewColors(const TColor32* pixels, size_t count, int colors, LogPalette& palette) {
  std::unordered_map<uint32_t, int> seen;
  seen.reserve(static_cast<size_t>(colors) * 2);
  // No 24-bit colour has this value, so the first pixel is always looked up. After that, runs of
  // one colour skip the hash table.
  uint32_t last = 0xFFFFFFFF;
  for (size_t i = 0; i < count; ++i) {
    uint32_t rgb = pixels[i] & 0xFFFFFF;
    if (rgb == last) continue;
    last = rgb;
    if (seen.count(rgb)) continue;
    // Tested before the colour is added, so the palette never gets more than the allowed entries.
    // The entries written so far stay behind on failure, and the caller clears them.
    if (static_cast<int>(seen.size()) >= colors) return false;
    seen.emplace(rgb, 0);
    palette.entries[palette.count++] = {RedOf(rgb), GreenOf(rgb), BlueOf(rgb), 0};
  }
  return true;
}

// The palette of a picture that needs no reduction: one entry for no pixels, or the picture's
// own colours when there are at most `colors` of them. Leaves `palette` empty otherwise.
bool PaletteWithoutReduction(const TColor32* pixels, size_t count, int colors, LogPalette& palette) {
  // One black entry instead of none, because NearestColorFinder throws on a palette without
  // colours.
  if (count == 0) {
    palette.count = 1;
    return true;
  }
  if (CollectFewColors(pixels, count, colors, palette)) return true;
  palette = LogPalette{};
  return false;
}

// Rounds to nearest after the range test, so 254.6 gives 255 and nothing can leave 0..255.
int ClampChannel(float v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v + 0.5f); }

// One neighbour that receives a share of a pixel's error: weight over the divisor given to
// Diffuse. dy is 0 for the current row and 1 for the next, the only two rows kept.
struct Tap {
  int dx, dy, weight;
};

// Error diffusion from left to right, top to bottom. Each pixel is adjusted by the error its
// neighbours left for it, mapped to an entry, and its own remaining error is shared out by the
// taps. The result depends on this order, so rows cannot be done independently.
void Diffuse(const PixelView& image, NearestColorFinder& finder, const LogPalette& palette, const Tap* taps,
             int tapCount, int divisor, const HiddenPixel& hidden, IndexedPixels& out) {
  const int w = image.width;
  // As wide as the farthest tap reaches sideways, so the inner loop needs no edge tests. At x = 0
  // a dx of -2 lands on index 0; at the last pixel a dx of 2 lands on the last element. A tap that
  // reaches farther needs a larger margin.
  const int margin = 2;
  // Two rows of accumulated error per channel: the current row and the next.
  std::vector<float> rows[2][3];
  for (auto& row : rows)
    for (auto& ch : row) ch.assign(static_cast<size_t>(w + 2 * margin), 0.f);
  for (int y = 0; y < image.height; ++y) {
    const TColor32* src = image.Row(y);
    // The two buffers swap roles with each row: what was next becomes current with its errors in
    // place, and the older one is cleared for reuse.
    auto& cur = rows[y & 1];
    auto& next = rows[(y + 1) & 1];
    for (auto& ch : next) std::fill(ch.begin(), ch.end(), 0.f);
    uint8_t* dst = out.indices.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      // A hidden pixel still gets the entry nearest to its own colour, but the error that reached
      // it is dropped and it passes none on, so it cannot tint the pixels that show.
      if (hidden && hidden(src[x])) {
        dst[x] = static_cast<uint8_t>(finder.Find(RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x])));
        continue;
      }
      int r = ClampChannel(RedOf(src[x]) + cur[0][x + margin]);
      int g = ClampChannel(GreenOf(src[x]) + cur[1][x + margin]);
      int b = ClampChannel(BlueOf(src[x]) + cur[2][x + margin]);
      int index = finder.Find(r, g, b);
      dst[x] = static_cast<uint8_t>(index);
      const PaletteEntry& e = palette.entries[index];
      // Measured from the clamped colour, which keeps the error from building up without bound
      // where the palette cannot reach a colour. A red of 130 mapped to 120 leaves 10, of which a
      // tap of 7 in 16 passes on 4.375.
      float err[3] = {static_cast<float>(r - e.red), static_cast<float>(g - e.green), static_cast<float>(b - e.blue)};
      for (int t = 0; t < tapCount; ++t) {
        int tx = x + taps[t].dx + margin;
        float f = static_cast<float>(taps[t].weight) / static_cast<float>(divisor);
        auto& row = taps[t].dy == 0 ? cur : next;
        for (int ch = 0; ch < 3; ++ch) row[ch][tx] += err[ch] * f;
      }
    }
  }
}

// Whether every pixel that shows has its exact colour among the entries the finder may choose.
bool PaletteHoldsShownPixels(const PixelView& image, NearestColorFinder& finder, const LogPalette& palette,
                             const HiddenPixel& hidden) {
  // Goes through the finder, so an entry left out by skipIndex does not count as present. An exact
  // entry has distance 0 and is sure to be found, so a difference means the palette lacks the
  // colour.
  for (int y = 0; y < image.height; ++y) {
    const TColor32* src = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      if (hidden && hidden(src[x])) continue;
      const PaletteEntry& e =
          palette.entries[static_cast<size_t>(finder.Find(RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x])))];
      if (MakeColor32(e.red, e.green, e.blue, 0) != (src[x] & 0x00FFFFFFu)) return false;
    }
  }
  return true;
}

constexpr std::array<std::array<uint8_t, 8>, 8> kBayer8 = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

}  // namespace

// Copies the usable entries with their palette indexes and sorts them by green for the search in
// Find. Later changes to the palette are not seen, so a changed palette needs a new finder. A
// skipIndex outside the palette, such as -1, leaves nothing out.
NearestColorFinder::NearestColorFinder(const LogPalette& palette, int skipIndex)
    : cacheKey_(kCacheSize, 0), cacheValue_(kCacheSize, 0) {
  for (int i = 0; i < palette.count; ++i) {
    if (i == skipIndex) continue;
    const PaletteEntry& e = palette.entries[i];
    sorted_.push_back({e.red, e.green, e.blue, i});
  }
  if (sorted_.empty()) throw std::invalid_argument("colour reduction needs a palette with at least one colour");
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.green < b.green; });
}

// Gives the palette index of the nearest entry by squared RGB distance, the lowest index on a tie.
// Channels must be within 0..255 or the keys of different colours would collide. Each call may
// write to the cache, so threads must not share a finder without a lock.
int NearestColorFinder::Find(int red, int green, int blue) {
  // The added 1 keeps black from having key 0, which marks an empty slot.
  uint32_t key =
      (static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue)) + 1;
  // The product wraps at 32 bits and its top 12 bits give a slot from 0 to 4095. Colours that
  // share a slot replace each other; the full key is compared, so this costs time but never a
  // wrong answer.
  uint32_t slot = (key * 2654435761u) >> 20;  // 12 bits
  if (cacheKey_[slot] == key) return cacheValue_[slot];

  // The search walks outwards from here, up through greater greens and down through smaller ones.
  auto start =
      std::lower_bound(sorted_.begin(), sorted_.end(), green, [](const Entry& e, int g) { return e.green < g; });
  int best = -1, bestIndex = 0;
  auto consider = [&](const Entry& e) {
    int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
    int d = dr * dr + dg * dg + db * db;
    // Entries are visited in order of green, not of index, so a tie has to be settled here.
    if (best < 0 || d < best || (d == best && e.index < bestIndex)) {
      best = d;
      bestIndex = e.index;
    }
  };
  auto up = start, down = start;
  bool upOpen = up != sorted_.end(), downOpen = down != sorted_.begin();
  while (upOpen || downOpen) {
    if (upOpen) {
      int dg = up->green - green;
      // Once the green difference alone is worse than the best distance, all entries farther this
      // way are worse too. Equality does not stop the walk, since an equally near entry may have
      // the lower index.
      if (best >= 0 && dg * dg > best) {
        upOpen = false;
      } else {
        consider(*up);
        ++up;
        upOpen = up != sorted_.end();
      }
    }
    if (downOpen) {
      auto prev = down - 1;
      int dg = green - prev->green;
      if (best >= 0 && dg * dg > best) {
        downOpen = false;
      } else {
        consider(*prev);
        down = prev;
        downOpen = down != sorted_.begin();
      }
    }
  }
  cacheKey_[slot] = key;
  cacheValue_[slot] = static_cast<int16_t>(bestIndex);
  return bestIndex;
}

namespace {
LogPalette MedianCutPalette(std::vector<Cell> cells, int colors);
}  // namespace

// Counts the pixels in 32 x 32 x 32 cells and hands the occupied ones to the median cut. The cells
// are coarse, but their sums keep the full 8-bit values, so the palette entries are true averages.
LogPalette BuildOptimizedPalette(const TColor32* pixels, size_t count, int colors) {
  colors = std::clamp(colors, 1, 256);
  LogPalette palette;
  if (PaletteWithoutReduction(pixels, count, colors, palette)) return palette;

  std::vector<Cell> histogram(32768);
  for (size_t i = 0; i < count; ++i) {
    TColor32 c = pixels[i];
    uint32_t r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    // The top five bits of each channel: red 255, green 128 and blue 7 fall in cell 31 * 1024 + 16
    // * 32 + 0 = 32256.
    Cell& cell = histogram[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
    ++cell.count;
    cell.sum[0] += r;
    cell.sum[1] += g;
    cell.sum[2] += b;
  }
  std::vector<Cell> cells;
  for (const Cell& c : histogram)
    if (c.count) cells.push_back(c);
  return MedianCutPalette(std::move(cells), colors);
}

namespace {

LogPalette MedianCutPalette(std::vector<Cell> cells, int colors) {
  LogPalette palette;
  // Median cut: keep splitting the box with the largest squared error at the weighted median
  // of its widest channel.
  std::vector<Box> boxes(1);
  boxes[0].last = cells.size();
  MeasureBox(cells, boxes[0]);
  while (static_cast<int>(boxes.size()) < colors) {
    auto worst =
        std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.error < b.error; });
    // No box has any spread left, so more entries would gain nothing; the palette may then have
    // fewer than `colors` entries.
    if (worst->error <= 0) break;
    // A copy, as the element is overwritten by its lower half further down.
    Box box = *worst;
    int ch = box.widestChannel;
    // Only the cells of this box are reordered, so the ranges of the other boxes stay valid.
    std::sort(cells.begin() + static_cast<ptrdiff_t>(box.first), cells.begin() + static_cast<ptrdiff_t>(box.last),
              [ch](const Cell& a, const Cell& b) { return a.Mean(ch) < b.Mean(ch); });
    uint64_t total = 0;
    for (size_t i = box.first; i < box.last; ++i) total += cells[i].count;
    uint64_t running = 0;
    size_t split = box.first + 1;
    // Stops before the last cell so that both halves get at least one. Counts of 5, 1, 1, 1 split
    // after the first cell, as 5 * 2 >= 8; counts of 1, 1, 1, 5 never reach half and split before
    // the last.
    for (size_t i = box.first; i < box.last - 1; ++i) {
      running += cells[i].count;
      split = i + 1;
      if (running * 2 >= total) break;
    }
    Box low{box.first, split}, high{split, box.last};
    MeasureBox(cells, low);
    MeasureBox(cells, high);
    *worst = low;
    // Must come after the lower half is stored, because growing the vector can invalidate worst.
    boxes.push_back(high);
  }
  palette.count = static_cast<int>(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) palette.entries[i] = MeanEntry(cells, boxes[i].first, boxes[i].last);

  // Two passes of nearest-mean refinement over the histogram cells move each entry to the
  // centre of the colours that actually map to it.
  for (int pass = 0; pass < 2; ++pass) {
    // Built anew in each pass, since the finder holds a copy of the entries and cached answers for
    // them.
    NearestColorFinder finder(palette);
    std::vector<std::array<uint64_t, 4>> sums(static_cast<size_t>(palette.count), {0, 0, 0, 0});
    for (const Cell& c : cells) {
      // A cell goes whole to the entry nearest its rounded mean, while its exact sums enter the
      // new average.
      int index = finder.Find(static_cast<int>(c.Mean(0) + 0.5), static_cast<int>(c.Mean(1) + 0.5),
                              static_cast<int>(c.Mean(2) + 0.5));
      auto& s = sums[static_cast<size_t>(index)];
      s[0] += c.sum[0];
      s[1] += c.sum[1];
      s[2] += c.sum[2];
      s[3] += c.count;
    }
    for (int i = 0; i < palette.count; ++i) {
      const auto& s = sums[static_cast<size_t>(i)];
      // An entry that attracted no cell keeps its colour; there is nothing to average and the
      // count would divide by zero.
      if (s[3] == 0) continue;
      palette.entries[i] = {static_cast<uint8_t>((s[0] + s[3] / 2) / s[3]),
                            static_cast<uint8_t>((s[1] + s[3] / 2) / s[3]),
                            static_cast<uint8_t>((s[2] + s[3] / 2) / s[3]), 0};
    }
  }
  return palette;
}

// Distinct colours up to this many are merged pair by pair (the search for the nearest pair
// grows with the square of the count); more go to the median cut.
constexpr size_t kPairMergeLimit = 4096;
// Distinct colours up to this many are counted one by one.
constexpr size_t kExactColourLimit = size_t{1} << 20;

// A group of merged colours, weighted by pixel count. nearest and nearestDistance describe the
// closest other living cluster and must be kept current after each merge; a dead cluster keeps its
// place in the vector so that indexes stay valid.
struct PaletteCluster {
  double sum[3] = {0, 0, 0};
  double count = 0;
  double mean[3] = {0, 0, 0};
  size_t nearest = 0;
  double nearestDistance = 0;
  bool alive = true;
};

// The square root is left out because distances are only compared with one another.
double ClusterDistance(const PaletteCluster& a, const PaletteCluster& b) {
  double d = 0;
  for (int ch = 0; ch < 3; ++ch) d += (a.mean[ch] - b.mean[ch]) * (a.mean[ch] - b.mean[ch]);
  return d;
}

// Scans all living clusters. With no other one left the distance stays -1, which does no harm as
// merging stops at one colour or earlier.
void FindNearestCluster(std::vector<PaletteCluster>& clusters, size_t i) {
  PaletteCluster& c = clusters[i];
  c.nearestDistance = -1;
  for (size_t j = 0; j < clusters.size(); ++j) {
    if (j == i || !clusters[j].alive) continue;
    const double d = ClusterDistance(c, clusters[j]);
    if (c.nearestDistance < 0 || d < c.nearestDistance) {
      c.nearestDistance = d;
      c.nearest = j;
    }
  }
}

// Merges the nearest pair of colours until `colors` are left; the survivors keep the order of
// the colours' first appearance.
LogPalette MergeNearestPairs(const std::vector<uint32_t>& order, const std::unordered_map<uint32_t, uint64_t>& counts,
                             int colors) {
  std::vector<PaletteCluster> clusters(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    PaletteCluster& c = clusters[i];
    c.count = static_cast<double>(counts.at(order[i]));
    const int rgb[3] = {RedOf(order[i]), GreenOf(order[i]), BlueOf(order[i])};
    for (int ch = 0; ch < 3; ++ch) {
      c.mean[ch] = rgb[ch];
      c.sum[ch] = rgb[ch] * c.count;
    }
  }
  // Every pair is compared once from each side before the first merge, which is the quadratic cost
  // that kPairMergeLimit bounds.
  for (size_t i = 0; i < clusters.size(); ++i) FindNearestCluster(clusters, i);
  for (size_t left = clusters.size(); left > static_cast<size_t>(colors); --left) {
    // The size stands for "none chosen yet". At least two clusters are alive here, so a real index
    // always replaces it.
    size_t a = clusters.size();
    for (size_t i = 0; i < clusters.size(); ++i)
      if (clusters[i].alive && (a == clusters.size() || clusters[i].nearestDistance < clusters[a].nearestDistance))
        a = i;
    size_t b = clusters[a].nearest;
    // The lower index survives, which keeps the palette in order of first appearance.
    if (b < a) std::swap(a, b);
    PaletteCluster& kept = clusters[a];
    PaletteCluster& gone = clusters[b];
    for (int ch = 0; ch < 3; ++ch) kept.sum[ch] += gone.sum[ch];
    kept.count += gone.count;
    // Weighted by pixels: three with red 10 and one with red 30 give 60 / 4 = 15.
    for (int ch = 0; ch < 3; ++ch) kept.mean[ch] = kept.sum[ch] / kept.count;
    gone.alive = false;
    // Only colours whose nearest was one of the pair must look again; the others may find the
    // merged colour nearer than what they had.
    for (size_t i = 0; i < clusters.size(); ++i) {
      PaletteCluster& c = clusters[i];
      if (!c.alive || i == a) continue;
      // Cluster b is gone and a has moved, so a distance stored for either no longer holds.
      if (c.nearest == a || c.nearest == b) {
        FindNearestCluster(clusters, i);
      } else {
        const double d = ClusterDistance(c, kept);
        if (d < c.nearestDistance) {
          c.nearestDistance = d;
          c.nearest = a;
        }
      }
    }
    // The merged cluster looks again for itself, as its mean has moved and its old neighbour may
    // be the one just absorbed.
    FindNearestCluster(clusters, a);
  }
  LogPalette palette;
  for (const PaletteCluster& c : clusters) {
    if (!c.alive) continue;
    auto channel = [&](int ch) { return static_cast<uint8_t>(std::clamp(std::lround(c.mean[ch]), 0L, 255L)); };
    palette.entries[static_cast<size_t>(palette.count++)] = {channel(0), channel(1), channel(2), 0};
  }
  return palette;
}

}  // namespace

LogPalette BuildFullPrecisionPalette(const TColor32* pixels, size_t count, int colors) {
  colors = std::clamp(colors, 1, 256);
  LogPalette palette;
  // Past this point the picture has more distinct colours than `colors`, so at least one merge or
  // cut is needed.
  if (PaletteWithoutReduction(pixels, count, colors, palette)) return palette;
  std::unordered_map<uint32_t, uint64_t> counts;
  std::vector<uint32_t> order;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t rgb = pixels[i] & 0xFFFFFF;
    // Adds the colour with a count of 0 when it is new, so the increment below serves both cases;
    // order records each colour once.
    auto [at, added] = counts.try_emplace(rgb, 0);
    ++at->second;
    if (!added) continue;
    order.push_back(rgb);
    // A table of every colour of a photograph would take more memory than its pixels; there
    // the 5-bit histogram serves.
    if (order.size() > kExactColourLimit) return BuildOptimizedPalette(pixels, count, colors);
  }
  if (order.size() <= kPairMergeLimit) return MergeNearestPairs(order, counts, colors);
  // One cell per exact colour: the median cut and its refinement then work at full precision.
  std::vector<Cell> cells;
  cells.reserve(order.size());
  for (uint32_t rgb : order) {
    Cell c;
    c.count = counts[rgb];
    // Every pixel counted in this cell has the same colour, so the sum is exact and the mean gives
    // that colour back.
    c.sum[0] = c.count * RedOf(rgb);
    c.sum[1] = c.count * GreenOf(rgb);
    c.sum[2] = c.count * BlueOf(rgb);
    cells.push_back(c);
  }
  return MedianCutPalette(std::move(cells), colors);
}

// Maps the picture to the given palette, which is copied into the result unchanged. The finder is
// made before the test for an empty picture, so a palette with no usable entry throws in either
// case.
IndexedPixels ReduceToPalette(const PixelView& image, const LogPalette& palette, DitherMethod dither, int skipIndex,
                              const HiddenPixel& hidden) {
  IndexedPixels out;
  out.width = std::max(image.width, 0);
  out.height = std::max(image.height, 0);
  out.palette = palette;
  out.indices.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  NearestColorFinder finder(palette, skipIndex);
  if (image.Empty()) return out;
  // Dithering gains nothing when the shown colours are all there, and the ordered pattern would
  // even push pixels off their exact entries.
  if (dither != DitherMethod::None && PaletteHoldsShownPixels(image, finder, palette, hidden))
    dither = DitherMethod::None;

  switch (dither) {
    case DitherMethod::FloydSteinberg: {
      // The weights add up to the divisor 16, as those of Burkes add up to 32, so the whole error
      // is passed on.
      static constexpr Tap taps[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
      Diffuse(image, finder, palette, taps, 4, 16, hidden, out);
      break;
    }
    case DitherMethod::Burkes: {
      static constexpr Tap taps[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
      Diffuse(image, finder, palette, taps, 7, 32, hidden, out);
      break;
    }
    case DitherMethod::Bayer: {
      // The threshold spread follows the spacing of the palette's colours: wide for few colours.
      int usable = palette.count - (skipIndex >= 0 && skipIndex < palette.count ? 1 : 0);
      // Treats the palette as an even colour cube and takes its steps per channel: 27 colours give
      // 3 levels and a spread of 255 / 2 = 127.5. The lower bound of 2 keeps the division away
      // from zero.
      double levels = std::max(2.0, std::cbrt(static_cast<double>(std::max(usable, 1))));
      double spread = std::min(255.0, 255.0 / (levels - 1.0));
      for (int y = 0; y < image.height; ++y) {
        const TColor32* src = image.Row(y);
        uint8_t* dst = out.indices.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < image.width; ++x) {
          // The matrix values 0 to 63 become offsets centred on zero, so the average brightness
          // holds. With a spread of 127.5 they run from -62.75 to 62.75. Hidden pixels are not
          // shifted.
          const float offset =
              hidden && hidden(src[x])
                  ? 0.f
                  : static_cast<float>((kBayer8[y & 7][x & 7] + 0.5) / 64.0 - 0.5) * static_cast<float>(spread);
          dst[x] = static_cast<uint8_t>(finder.Find(ClampChannel(RedOf(src[x]) + offset),
                                                    ClampChannel(GreenOf(src[x]) + offset),
                                                    ClampChannel(BlueOf(src[x]) + offset)));
        }
      }
      break;
    }
    // MedianCut names no dithering of its own here, so both cases take the plain nearest entry.
    case DitherMethod::None:
    case DitherMethod::MedianCut:
      for (int y = 0; y < image.height; ++y) {
        const TColor32* src = image.Row(y);
        uint8_t* dst = out.indices.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < image.width; ++x)
          dst[x] = static_cast<uint8_t>(finder.Find(RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x])));
      }
      break;
  }
  return out;
}

IndexedPixels ReduceColors(const PixelView& image, int colors, DitherMethod dither, const HiddenPixel& hidden) {
  // An empty view counts as no pixels, so its bits are never read and the palette gets its single
  // black entry.
  size_t count = image.Empty() ? 0 : static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  LogPalette palette = BuildOptimizedPalette(image.bits, count, colors);
  return ReduceToPalette(image, palette, dither, -1, hidden);
}

void DrawIndexed(const IndexedPixels& indexed, PixelView target) {
  // Only the area common to both is drawn, from the top left corner; a size of zero or less draws
  // nothing.
  int w = std::min(indexed.width, target.width), h = std::min(indexed.height, target.height);
  for (int y = 0; y < h; ++y) {
    TColor32* row = target.Row(y);
    for (int x = 0; x < w; ++x) {
      const PaletteEntry& e = indexed.palette.entries[indexed.At(x, y)];
      // The target keeps its own alpha and only the colour is replaced.
      row[x] = (row[x] & 0xFF000000u) | MakeColor32(e.red, e.green, e.blue, 0);
    }
  }
}
