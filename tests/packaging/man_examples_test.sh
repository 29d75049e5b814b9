#!/usr/bin/env bash
# Runs the command lines of a man page's EXAMPLES against the installed tools and the kx230
# sample files, and compares what they print with what the page shows.
#
# The page's examples are the ".EX" blocks: a line "$ command" is run (in one shell, in order,
# so that "echo $?" reports the command before it), the lines after it are its output. The page
# names the real install root and "/home/user"; the run uses the build's sandbox root and a
# scratch home. The five clock digits that end a new label identifier differ from run to run.
# No print scheduler runs here: the model's companion program is a recording double, which has
# the installed mediareg check each argument list it gets (mediareg accepts it, then finds no
# scheduler: status 4; a list it refuses gives 2) and then succeeds.
#   man_examples_test.sh PAGE STAGED-PREFIX INSTALL-ROOT SAMPLES-DIR SCRATCH
source "$(dirname "$0")/lib.sh"
page=$1 prefix=$2 root=$3 samples=$4 scratch=$5
page_root=/opt/corvane/Dorvel
page_home=/home/user

rm -rf "$scratch"
mkdir -p "$scratch/home"

# The example lines of the page, with the roff escapes it uses turned into the characters shown.
sed -n '/^\.EX$/,/^\.EE$/p' "$page" | sed -e '/^\.E[XE]$/d' \
    -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\&//g' -e 's/\\(aq/'\''/g' -e 's/\\(dq/"/g' \
    -e 's/\\e/\\/g' >"$scratch/page-examples"
commands=$(grep -c '^\$ ' "$scratch/page-examples")
((commands > 0)) || fail "$page has no examples to run"

# The script that runs them.
{
    echo 'status=0'
    while IFS= read -r line; do
        [[ $line == '$ '* ]] || continue
        command=${line#'$ '}
        command=${command//"$page_root"/"$root"}
        printf 'printf %%s\\\\n %q\n' "$line"
        printf '(exit $status); eval %q 2>&1; status=$?\n' "$command"
    done <"$scratch/page-examples"
} >"$scratch/run.sh"

# A fresh kx230 from the samples with the companion double; kx150 without any files. The
# sandbox root is shared with other tests: leave no model folder behind.
trap 'rm -rf "${root:?}/kx230" "${root:?}/kx150"' EXIT
rm -rf "${root:?}/kx230" "${root:?}/kx150"
mkdir -p "$root/kx230/inf" "$root/kx230/lpd"
cp "$samples/kx230/inf/"* "$root/kx230/inf/"
calls=$scratch/companion-calls
: >"$calls"
cat >"$root/kx230/lpd/mediareg" <<EOF
#!/bin/sh
CUPS_SERVER=$scratch/no-scheduler.sock "$prefix/libexec/$package/mediareg" "\$@" 2>/dev/null
printf '%s\\n' "\$? \$*" >>"$calls"
exit 0
EOF
chmod 755 "$root/kx230/lpd/mediareg"

(cd "$scratch/home" && HOME=$scratch/home PATH=$prefix/bin:$PATH bash "$scratch/run.sh") \
    >"$scratch/actual-raw"

normalise() {
    sed -e "s|$root|$page_root|g" -e "s|$scratch/home|$page_home|g" \
        -e 's/\(CvL[0-9A-F]\{7\}\)[0-9A-F]\{5\}/\1...../g' -e 's/[[:blank:]]*$//'
}
normalise <"$scratch/page-examples" >"$scratch/expected"
normalise <"$scratch/actual-raw" >"$scratch/actual"
check_same "$(basename "$page") examples ($commands commands)" "$scratch/expected" "$scratch/actual"
if grep -v '^4 ' "$calls" >"$scratch/refused-calls"; then
    fail "mediareg did not accept these argument lists (status, arguments): $(cat "$scratch/refused-calls")"
fi
if grep -q '^\.B mediareg$' "$page"; then
    [[ -s $calls ]] || fail "the examples never started the companion program"
fi

finish
