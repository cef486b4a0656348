#pragma once
// tess-roundtrip --convert [key=value...] TYPE DEST FILE...
//
// Runs the group conversion on FILEs into the folder DEST. TYPE: bmp gif jpg pcx png tif ico.
// Keys: colors=2|16|16win|256|24 (256), dither=none|bayer|burkes|floyd (none), size=N|WxH
// (ICO, 32), first-palette=0|1 (0), case=lower|upper|capitalized (the stored file-name case),
// replace=no|yes (the answer to the replace question, no), stop-after=N (Stop confirmed once
// N files are done). One line per file ("converted SRC -> OUT", "skipped SRC: reason",
// "failed SRC: reason"), then "converted n of m" or "stopped after n of m". Exit 0 when every
// file was converted, else 1; a usage error is one line on standard error.

int RunConvertCommand(int argc, char** argv);
