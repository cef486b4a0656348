#pragma once
// How the linear gradient styles (1 and 8) find the pixels of their scratch surface: one by
// one where the fill reads few of them, otherwise line by line. Both give the same bytes;
// tests force one way or the other to compare them.

enum class TLinearGradientWay { Automatic, LineByLine, ByPixel };

// For the calling thread; Automatic is the default.
void SetLinearGradientWay(TLinearGradientWay way);
