#!/usr/bin/env bash
# Writes the print queue description (PPD) of each sample model from its own files:
#   samples/<model>/ppd/<MODEL>.ppd
# Its page sizes are the built-in sizes of the model's paper table (custom label formats are the
# user's, not the driver's), each with the printable area of the model's imaging-area table; the
# default is the settings file's media size when that is a built-in size, else 29x90.
#
#   samples/make-ppd.sh            rewrite every model's PPD
#   samples/make-ppd.sh --check    fail when a committed PPD differs from what would be written
#
# Sizes in millimetres come back from the paper table's dots (width less 3 mm, length less 6 mm,
# at 300 dots per 25.43859649 mm; 590 width dots are the 54 mm label); a size named WxH must agree
# with its name. Points are mm x 72 / 25.4, written with a "." whatever the locale.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C

check=0
[ "${1:-}" = --check ] && check=1

write_ppd() {
  local model=$1 upper default
  upper=$(tr '[:lower:]' '[:upper:]' <<<"$model")
  default=$(sed -n 's/^MediaSize=//p' "$model/inf/cv${model}rc" | head -n 1)
  awk -v model="$model" -v upper="$upper" -v default="$default" '
    function fail(text) { print "make-ppd.sh: " model ": " text > "/dev/stderr"; failed = 1; exit 1 }
    function back_to_mm(dots, margin) { return int(dots * 25.43859649 / 300 + 0.5) + margin }
    function points(mm) { return sprintf("%.2f", mm * 72 / 25.4) }
    FNR == 1 { file++ }
    /^#/ || /^CvL/ || !/:/ { next }
    file == 1 {  # imaging-area table: name, left, lower, right, upper
      name = substr($1, 1, length($1) - 1)
      area[name] = $2 " " $3 " " $4 " " $5
      next
    }
    {  # paper table: name, width dots, length dots
      name = substr($1, 1, length($1) - 1)
      if (!(name in area)) fail("no imaging area for " name)
      width = $2 == 590 ? 54 : back_to_mm($2, 3)
      length_mm = back_to_mm($3, 6)
      if (name ~ /^[0-9]+x[0-9]+$/) {
        split(name, wh, "x")
        if (wh[1] != width || wh[2] != length_mm)
          fail(name " has " width " x " length_mm " mm in the paper table")
        text[++n] = width " x " length_mm " mm"
      } else {
        text[++n] = name " (" width " x " length_mm " mm)"
      }
      names[n] = name
      dims[n] = points(width) " " points(length_mm)
      if (name == default) chosen = name
      if (name == "29x90") fallback = name
    }
    END {
      if (failed) exit 1
      if (!n) fail("no sizes")
      if (!chosen) chosen = fallback
      if (!chosen) fail("neither the settings file media size nor 29x90 is a size")
      print "*PPD-Adobe: \"4.3\""
      print "*% Label printer " upper ": sizes from the model files (samples/make-ppd.sh)."
      print "*FormatVersion: \"4.3\""
      print "*FileVersion: \"1.0\""
      print "*LanguageVersion: English"
      print "*LanguageEncoding: ISOLatin1"
      print "*PCFileName: \"" upper ".PPD\""
      print "*Manufacturer: \"Corvane\""
      print "*Product: \"(" upper ")\""
      print "*ModelName: \"Corvane " upper "\""
      print "*ShortNickName: \"Corvane " upper "\""
      print "*NickName: \"Corvane " upper " label printer\""
      print "*PSVersion: \"(3010.000) 0\""
      print "*LanguageLevel: \"3\""
      print "*ColorDevice: False"
      print "*DefaultColorSpace: Gray"
      print "*FileSystem: False"
      print "*Throughput: \"1\""
      print "*LandscapeOrientation: Plus90"
      print "*TTRasterizer: Type42"
      print "*DefaultResolution: 300dpi"
      print ""
      # The two UI blocks differ only in their keyword.
      split("PageSize PageRegion", blocks, " ")
      for (b = 1; b <= 2; b++) {
        key = blocks[b]
        print "*OpenUI *" key "/Media Size: PickOne"
        print "*OrderDependency: 10 AnySetup *" key
        print "*Default" key ": " chosen
        for (i = 1; i <= n; i++)
          print "*" key " " names[i] "/" text[i] ": \"<</PageSize[" dims[i] "]/ImagingBBox null>>setpagedevice\""
        print "*CloseUI: *" key
        print ""
      }
      print "*DefaultImageableArea: " chosen
      for (i = 1; i <= n; i++) print "*ImageableArea " names[i] ": \"" area[names[i]] "\""
      print ""
      print "*DefaultPaperDimension: " chosen
      for (i = 1; i <= n; i++) print "*PaperDimension " names[i] ": \"" dims[i] "\""
      print ""
      print "*% End of " upper ".PPD"
    }
  ' "$model/inf/ImagingArea" "$model/inf/paperinf$model"
}

status=0
for dir in */inf; do
  model=${dir%/inf}
  upper=$(tr '[:lower:]' '[:upper:]' <<<"$model")
  target=$model/ppd/$upper.ppd
  new=$(write_ppd "$model")
  if ((check)); then
    if [ ! -f "$target" ] || [ "$(cat "$target")" != "$new" ]; then
      echo "make-ppd.sh: $target is not what samples/make-ppd.sh writes" >&2
      status=1
    fi
  else
    mkdir -p "$model/ppd"
    printf '%s\n' "$new" >"$target.new"
    mv "$target.new" "$target"
  fi
done
exit $status
